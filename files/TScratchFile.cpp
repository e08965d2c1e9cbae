// Scratch files are made without a name where the filesystem can (O_TMPFILE), so there is no
// moment at which another process could open or replace them; elsewhere under a random name
// created exclusively and unlinked at once.
#include "files/TScratchFile.h"

#include "files/TPrivateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

int OpenUnnamed(const std::string& AFolder)
{
    // O_EXCL: the file can never be given a name by linkat through /proc.
    int fd = open(AFolder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    const std::string path = AFolder + "/scratch-" + RandomName(16);
    fd = open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

// Repeats ACall(offset, done, left) until ACount bytes moved; false at an error or an end.
template <typename TCall> bool Whole(int64_t AAt, int64_t ACount, TCall ACall)
{
    for (int64_t done = 0; done < ACount;) {
        const ssize_t n = ACall(AAt + done, done, ACount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

std::unique_ptr<TScratchFile> TScratchFile::Create(const std::string& AFolder, std::string& AProblem)
{
    const int fd = OpenUnnamed(AFolder);
    if (fd < 0) {
        AProblem = "\"" + AFolder + "\": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TScratchFile>(new TScratchFile(fd));
}

TScratchFile::~TScratchFile()
{
    close(FHandle);
}

bool TScratchFile::Write(int64_t AAt, const uint8_t* ABytes, int64_t ACount)
{
    return Whole(AAt, ACount, [&](int64_t AOffset, int64_t ADone, int64_t ALeft) {
        return pwrite(FHandle, ABytes + ADone, size_t(ALeft), off_t(AOffset));
    });
}

bool TScratchFile::Read(int64_t AAt, uint8_t* ABytes, int64_t ACount) const
{
    return Whole(AAt, ACount, [&](int64_t AOffset, int64_t ADone, int64_t ALeft) {
        return pread(FHandle, ABytes + ADone, size_t(ALeft), off_t(AOffset));
    });
}
