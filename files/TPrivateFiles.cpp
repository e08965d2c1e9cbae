// Private folders and files: made with the narrowest access from the start, and checked after
// opening (never before), so nobody can swap something in between the look and the use.
#include "files/TPrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

std::string Quoted(const std::string& APath)
{
    return "\"" + APath + "\"";
}

TPrivateFolder MadeFolder(const char* AXdg, const char* AHomeRelative)
{
    TPrivateFolder folder;
    folder.Path = UserFolderPath(AXdg, AHomeRelative);
    if (folder.Path.empty())
        folder.Problem = std::string("neither ") + AXdg + " nor HOME names a folder of yours";
    else
        folder.Problem = MakePrivateFolder(folder.Path);
    return folder;
}

// Reads the whole of a small file; false when it is not exactly ASize bytes.
bool ReadExactly(int AHandle, uint8_t* ABuffer, size_t ASize)
{
    size_t done = 0;
    while (done < ASize) {
        const ssize_t n = read(AHandle, ABuffer + done, ASize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    uint8_t more = 0;
    return read(AHandle, &more, 1) == 0;
}

bool ReadSecret(const std::string& APath, std::vector<uint8_t>& ASecret)
{
    const int fd = open(APath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {
    };
    const bool ok = fstat(fd, &st) == 0 && !UntrustedReason(st) && st.st_size == off_t(ASecret.size())
        && ReadExactly(fd, ASecret.data(), ASecret.size());
    close(fd);
    return ok;
}

// Writes a new secret under a random name and links it into place: a second editor making one at
// the same moment either wins or finds this one, never half of one.
std::string MakeSecret(const std::string& AFolder, const std::string& AName, std::vector<uint8_t>& ASecret)
{
    if (!RandomBytes(ASecret.data(), ASecret.size()))
        return std::string("the system's random source failed: ") + std::strerror(errno);
    const std::string temp = AFolder + "/." + AName + "." + RandomName(12);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Quoted(temp) + ": " + std::strerror(errno);
    const bool written = write(fd, ASecret.data(), ASecret.size()) == ssize_t(ASecret.size()) && fsync(fd) == 0;
    const int error = errno;
    close(fd);
    const std::string path = AFolder + "/" + AName;
    const bool linked = written && link(temp.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    unlink(temp.c_str());
    if (!written)
        return Quoted(temp) + ": " + std::strerror(error);
    if (!linked && !(linkError == EEXIST && ReadSecret(path, ASecret)))
        return Quoted(path) + ": " + std::strerror(linkError);
    return {};
}

} // namespace

std::string UserFolderPath(const char* AXdg, const char* AHomeRelative)
{
    // A relative path in either variable would make the place depend on the working folder.
    const char* xdg = std::getenv(AXdg);
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/quillon";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/" + AHomeRelative + "/quillon";
    return {};
}

TPrivateFolder UserStateFolder()
{
    return MadeFolder("XDG_STATE_HOME", ".local/state");
}

TPrivateFolder UserCacheFolder()
{
    return MadeFolder("XDG_CACHE_HOME", ".cache");
}

std::string MakePrivateFolder(const std::string& APath)
{
    // The parents are the user's (home, .cache, .local/state) and may be shared with other
    // programs: they are made when missing but left as they are.
    for (size_t slash = APath.find('/', 1); slash != std::string::npos; slash = APath.find('/', slash + 1))
        mkdir(APath.substr(0, slash).c_str(), 0700);
    if (mkdir(APath.c_str(), 0700) != 0 && errno != EEXIST)
        return Quoted(APath) + ": " + std::strerror(errno);
    const int fd = open(APath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {
    };
    if (fd < 0) {
        const int error = errno;
        if (lstat(APath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return Quoted(APath) + " is a symbolic link";
        return Quoted(APath) + ": " + std::strerror(error);
    }
    std::string problem;
    if (fstat(fd, &st) != 0)
        problem = Quoted(APath) + ": " + std::strerror(errno);
    else if (st.st_uid != geteuid())
        problem = Quoted(APath) + " belongs to another user";
    else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
        problem = Quoted(APath) + " may be entered by other users: " + std::strerror(errno);
    close(fd);
    return problem;
}

const char* UntrustedReason(const struct stat& ASt)
{
    if (S_ISLNK(ASt.st_mode))
        return "It is a symbolic link";
    if (!S_ISREG(ASt.st_mode))
        return "Not a regular file";
    if (ASt.st_uid != geteuid())
        return "It belongs to another user";
    if ((ASt.st_mode & 077) != 0)
        return "Other users may read or change it";
    return nullptr;
}

bool RandomBytes(uint8_t* ABuffer, size_t ALen)
{
    for (size_t done = 0; done < ALen;) {
        const ssize_t n = getrandom(ABuffer + done, ALen - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string RandomName(size_t ALen)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<uint8_t> bytes(ALen);
    if (!RandomBytes(bytes.data(), ALen)) {
        // Not secret then, but still unlikely to be taken; a planted name is skipped anyway.
        for (size_t i = 0; i < ALen; ++i)
            bytes[i] = uint8_t(std::rand());
    }
    std::string name(ALen, 'x');
    for (size_t i = 0; i < ALen; ++i)
        name[i] = Letters[bytes[i] % (sizeof Letters - 1)];
    return name;
}

std::string ReadOrMakeSecret(const std::string& AFolder, const std::string& AName, std::vector<uint8_t>& ASecret)
{
    const std::string path = AFolder + "/" + AName;
    if (ReadSecret(path, ASecret))
        return {};
    // What is there cannot be trusted to be secret: journals sealed with it are set aside.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return Quoted(path) + ": " + std::strerror(errno);
    return MakeSecret(AFolder, AName, ASecret);
}

mode_t NewFileMode()
{
    // umask() cannot be read without setting it, which races with other threads creating files.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                mask = mode_t(value);
        std::fclose(status);
    }
    return 0666 & ~mask;
}

void RemoveLeftovers(const std::string& AFolder, const std::function<pid_t(const std::string& AName)>& AOwnerPid)
{
    DIR* dir = opendir(AFolder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const pid_t pid = AOwnerPid(entry->d_name);
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {
        };
        // Only files this user made: another user's file of the same name is not ours to remove.
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == geteuid())
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}
