// Looking at a Save As target: its links are followed one at a time, so each can be judged in
// the folder it lies in, as the system judges them when it follows them.
#include "files/TSaveTarget.h"

#include "files/TFileStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The system gives up on a name after this many links too.
constexpr int MaxLinks = 40;

const char* const PlantedLink
    = "It is a link that another user owns in a folder others can write to, so it is not followed";

// The system's rule for protected links: in a sticky folder anyone can write to, a link is
// followed only by its owner or when the folder's owner made it. Anything else there may have
// been planted to send our writes to a file of the attacker's choosing.
bool Planted(const std::string& ALink, const struct stat& ALinkStat)
{
    struct stat folder {
    };
    if (stat(FolderOf(ALink).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && ALinkStat.st_uid != geteuid() && ALinkStat.st_uid != folder.st_uid;
}

// Where a link at ALink whose text is AText leads: a relative text counts from the link's folder.
std::string LinkDestination(const std::string& ALink, const std::string& AText)
{
    return !AText.empty() && AText[0] == '/' ? AText : FolderOf(ALink) + "/" + AText;
}

bool InGroup(gid_t AGroup)
{
    if (AGroup == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    const int got = getgroups(int(groups.size()), groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, AGroup) != groups.begin() + got;
}

// By the file's mode, the way a user reads it: root may override it, but it still asks not to
// be written.
bool ModeLetsUsWrite(const struct stat& ASt)
{
    if (ASt.st_uid == geteuid())
        return ASt.st_mode & S_IWUSR;
    if (InGroup(ASt.st_gid))
        return ASt.st_mode & S_IWGRP;
    return ASt.st_mode & S_IWOTH;
}

} // namespace

TSaveTarget InspectSaveTarget(const std::string& AFileName)
{
    TSaveTarget target;
    std::string path = AFileName;
    struct stat st {
    };
    for (int hop = 0;; ++hop) {
        if (lstat(path.c_str(), &st) != 0) {
            target.Dangling = target.Link;
            if (target.Link)
                target.LinkTarget = path;
            return target;
        }
        target.Exists = true;
        if (!S_ISLNK(st.st_mode))
            break;
        target.Link = true;
        if (Planted(path, st)) {
            target.Planted = true;
            target.Refusal = PlantedLink;
            return target;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t n = hop < MaxLinks ? readlink(path.c_str(), text.data(), text.size()) : -1;
        if (n < 0) {
            target.Refusal = std::strerror(hop < MaxLinks ? errno : ELOOP);
            return target;
        }
        text.resize(size_t(n));
        path = LinkDestination(path, text);
    }
    if (target.Link) {
        char resolved[PATH_MAX];
        target.LinkTarget = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    }
    target.WriteProtected = !ModeLetsUsWrite(st);
    return target;
}

void CheckLinkFollowable(const std::string& AFileName)
{
    const TSaveTarget target = InspectSaveTarget(AFileName);
    if (!target.Refusal.empty())
        throw EFCreateError(Format("Cannot create file \"%s\". %s", AFileName.c_str(), target.Refusal.c_str()));
}
