// The journals' folder: names by file identity, the search by path, setting aside and expiry.
#include "document/TJournalFolder.h"

#include "files/TPrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace
{

constexpr const char* Suffix = ".quillon-journal";

bool EndsWith(const std::string& AText, const std::string& AEnd)
{
    return AText.size() >= AEnd.size() && AText.compare(AText.size() - AEnd.size(), AEnd.size(), AEnd) == 0;
}

std::string ResolvedPath(const std::string& AFileName)
{
    char resolved[PATH_MAX];
    return realpath(AFileName.c_str(), resolved) ? std::string(resolved) : AFileName;
}

// The seconds since 1970 at the end of a set-aside name ("NAME.SECONDS"), or -1.
int64_t SetAsideTime(const std::string& AName)
{
    const size_t dot = AName.rfind('.');
    if (dot == std::string::npos || dot + 1 == AName.size())
        return -1;
    char* end = nullptr;
    const long long seconds = std::strtoll(AName.c_str() + dot + 1, &end, 10);
    return *end == 0 && seconds >= 0 ? int64_t(seconds) : -1;
}

} // namespace

TJournalIdentity TJournalIdentity::Of(const TFileStream& AFile, const std::string& AFileName)
{
    const TFileStamp stamp = AFile.Stamp();
    TJournalIdentity id;
    if (AFile.BlockDevice()) {
        id.Kind = Device;
        id.DeviceNumber = uint64_t(stamp.RDevice);
    } else {
        id.DeviceNumber = uint64_t(stamp.Device);
        id.Inode = uint64_t(stamp.Inode);
    }
    id.Size = stamp.Size;
    // A disk is best named as it was opened: a name under /dev/disk/by-id stays with the disk
    // when it comes up under another number, which the name it leads to does not.
    id.Path = AFile.BlockDevice() ? AFile.FileName() : ResolvedPath(AFileName);
    return id;
}

bool TJournalIdentity::SameFile(const TJournalIdentity& AOther) const
{
    if (Kind != AOther.Kind)
        return false;
    if (DeviceNumber == AOther.DeviceNumber && Inode == AOther.Inode)
        return true;
    // The device number changed: the same path still names it (a file also keeps its inode).
    return !Path.empty() && Path == AOther.Path && (Kind == Device || Inode == AOther.Inode);
}

TJournalFolder::TJournalFolder()
{
    const TPrivateFolder folder = UserStateFolder();
    FPath = folder.Path;
    FProblem = folder.Problem;
}

std::string TJournalFolder::PathFor(const TJournalIdentity& AIdentity) const
{
    if (AIdentity.Kind == TJournalIdentity::Device)
        return FPath + "/block-" + std::to_string(major(dev_t(AIdentity.DeviceNumber))) + "-"
            + std::to_string(minor(dev_t(AIdentity.DeviceNumber))) + Suffix;
    return FPath + "/" + std::to_string(AIdentity.DeviceNumber) + "-" + std::to_string(AIdentity.Inode) + Suffix;
}

std::string TJournalFolder::Find(
    const TJournalIdentity& AIdentity, const std::function<bool(const std::string&)>& AIsFor) const
{
    if (!Usable())
        return {};
    const std::string own = PathFor(AIdentity);
    struct stat st {
    };
    if (lstat(own.c_str(), &st) == 0)
        return own;
    DIR* dir = opendir(FPath.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (EndsWith(name, Suffix) && AIsFor(FPath + "/" + name)) {
            found = FPath + "/" + name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string TJournalFolder::SetAside(const std::string& APath) const
{
    if (!MakePrivateFolder(SetAsideFolder()).empty())
        return APath;
    const std::string base = SetAsideFolder() + "/" + APath.substr(APath.rfind('/') + 1);
    const std::string when = "." + std::to_string(int64_t(std::time(nullptr)));
    std::string aside = base + when;
    // A second journal set aside in the same second gets a name of its own; rename never
    // follows a link, at either end.
    struct stat st {
    };
    for (int i = 2; lstat(aside.c_str(), &st) == 0; ++i)
        aside = base + "-" + std::to_string(i) + when;
    if (rename(APath.c_str(), aside.c_str()) != 0)
        return APath;
    // A journal of ours that others could read no longer shows them anything.
    const int fd = open(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            fchmod(fd, 0600);
        close(fd);
    }
    return aside;
}

void TJournalFolder::RemoveExpired() const
{
    if (!Usable())
        return;
    DIR* dir = opendir(SetAsideFolder().c_str());
    if (!dir)
        return;
    const int64_t now = int64_t(std::time(nullptr));
    while (const dirent* entry = readdir(dir)) {
        const int64_t when = SetAsideTime(entry->d_name);
        if (when >= 0 && now - when > int64_t(SetAsideDays) * 24 * 3600)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

std::string TJournalFolder::BesidePath(const std::string& AFileName)
{
    const size_t slash = AFileName.rfind('/');
    const std::string base = slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
    return FolderOf(AFileName) + "/." + base + Suffix;
}
