// The document's file: opening with an exclusive lock or read-only, creating for Save As,
// and positioned reads and writes that never map the file into memory; block devices too.
#include "files/TFileStream.h"

#include "files/TPrivateFiles.h"

#include <linux/fs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::string AbsolutePath(const std::string& AFileName)
{
    if (AFileName.empty() || AFileName[0] == '/')
        return AFileName;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return AFileName;
    std::string dir(cwd);
    return dir == "/" ? dir + AFileName : dir + "/" + AFileName;
}

// Opens are done non-blocking so a FIFO without a writer cannot hang us; regular files ignore
// the flag, and it is cleared once the file is known to be one.
int OpenNoHang(const std::string& AFileName, int AFlags, mode_t AMode = 0)
{
    int fd;
    do
        fd = open(AFileName.c_str(), AFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, AMode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// An exclusive lock on the whole file, owned by this open file description: a second open
// of the same file (by us or by another program that asks) cannot take it.
int OfdLock(int AHandle)
{
    struct flock fl {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(AHandle, F_OFD_SETLK, &fl);
}

// Errors that say the file system offers no locks at all, rather than that someone holds one.
bool LocksUnsupported(int AErrno)
{
    return AErrno == ENOLCK || AErrno == EOPNOTSUPP || AErrno == EINVAL;
}

// "Resource temporarily unavailable" would suggest waiting helps; a file held by someone else
// is better described as busy.
const char* LockErrorText(int AErrno)
{
    return std::strerror(AErrno == EAGAIN || AErrno == EACCES ? EBUSY : AErrno);
}

bool SystemBlockDevice(const std::string& APath, int AHandle, TBlockDevice& ADevice)
{
    struct stat st {
    };
    const int rc = AHandle < 0 ? stat(APath.c_str(), &st) : fstat(AHandle, &st);
    if (rc != 0 || !S_ISBLK(st.st_mode))
        return false;
    if (AHandle < 0)
        return true;
    uint64_t size = 0;
    int block = 0;
    if (ioctl(AHandle, BLKGETSIZE64, &size) != 0 || ioctl(AHandle, BLKSSZGET, &block) != 0)
        return false;
    ADevice.Size = int64_t(size);
    ADevice.LogicalBlock = block > 0 ? block : 512;
    return true;
}

// O_EXCL on a device fails while it is mounted or another program holds it the same way; the
// system's "busy" does not tell the user which.
const char* DeviceBusyText = "The device is mounted or in use by another page or program";

} // namespace

int (*TFileStream::SysLock)(int AHandle) = nullptr;
bool (*TFileStream::SysBlockDevice)(const std::string& APath, int AHandle, TBlockDevice& ADevice) = nullptr;

bool TFileStream::IsBlockDevice(const std::string& APath)
{
    TBlockDevice ignored;
    return (SysBlockDevice ? SysBlockDevice : SystemBlockDevice)(APath, -1, ignored);
}

TFileStream::TFileStream(const std::string& AFileName, TFileOpenMode AMode, const TFileStream* ADoNotReplace)
    : FFileName(AbsolutePath(AFileName))
{
    if (AMode == TFileOpenMode::fmCreate || AMode == TFileOpenMode::fmCreateNew)
        Create(ADoNotReplace, AMode == TFileOpenMode::fmCreateNew);
    else if (AMode == TFileOpenMode::fmOpenPrivate)
        OpenPrivate();
    else
        OpenExisting(AMode);
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        close(FHandle); // also releases the lock
}

void TFileStream::OpenExisting(TFileOpenMode AMode)
{
    FDeviceExpected = IsBlockDevice(FFileName);
    if (FDeviceExpected && AMode == TFileOpenMode::fmOpenReadWriteOrRead) {
        // A disk is written on purpose only: a stray keystroke must not reach a partition table.
        OpenRead();
        FWriteDenial = TWriteDenial::wdDevice;
        return;
    }
    switch (AMode) {
    case TFileOpenMode::fmOpenReadWrite:
        OpenReadWrite();
        break;
    case TFileOpenMode::fmOpenRead:
        OpenRead();
        break;
    default:
        try {
            OpenReadWrite();
        } catch (const EFOpenError&) {
            OpenRead();
        }
        break;
    }
}

void TFileStream::OpenReadWrite()
{
    // A device is kept to ourselves by O_EXCL, which also refuses one that is mounted; file
    // locks mean nothing to the kernel's own users of a disk.
    FHandle = OpenNoHang(FFileName, FDeviceExpected ? O_RDWR | O_EXCL : O_RDWR);
    if (FHandle < 0)
        FailReadWrite(errno, FDeviceExpected && errno == EBUSY);
    CheckRegularFile(false);
    if (BlockDevice())
        FLocked = true;
    else
        Lock(false);
    FReadOnly = false;
}

void TFileStream::FailReadWrite(int AErrno, bool ALock)
{
    if (ALock)
        FWriteDenial = TWriteDenial::wdLockHeld;
    else if (AErrno == EACCES || AErrno == EPERM)
        FWriteDenial = TWriteDenial::wdNoPermission;
    else if (AErrno == EROFS)
        FWriteDenial = TWriteDenial::wdReadOnlyFileSystem;
    else
        FWriteDenial = TWriteDenial::wdOther;
    if (ALock && FDeviceExpected)
        Fail(false, DeviceBusyText);
    Fail(false, ALock ? LockErrorText(AErrno) : std::strerror(AErrno));
}

// A file system without locks gets the file unlocked rather than read-only: refusing would
// open every document there read-only and fail every Save As.
void TFileStream::Lock(bool ACreate)
{
    int rc;
    do
        rc = SysLock ? SysLock(FHandle) : OfdLock(FHandle);
    while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        FLocked = true;
        return;
    }
    const int error = errno;
    if (LocksUnsupported(error)) {
        FLocked = false;
        return;
    }
    if (ACreate)
        Fail(true, LockErrorText(error));
    FailReadWrite(error, true);
}

void TFileStream::OpenRead()
{
    FHandle = OpenNoHang(FFileName, O_RDONLY);
    if (FHandle < 0)
        Fail(false, std::strerror(errno));
    CheckRegularFile(false);
    FReadOnly = true;
}

void TFileStream::OpenPrivate()
{
    FHandle = OpenNoHang(FFileName, O_RDONLY | O_NOFOLLOW);
    if (FHandle < 0)
        Fail(false, errno == ELOOP ? "It is a symbolic link" : std::strerror(errno));
    struct stat st {
    };
    if (fstat(FHandle, &st) != 0)
        Fail(false, std::strerror(errno));
    if (const char* reason = UntrustedReason(st))
        Fail(false, reason);
    CheckRegularFile(false);
    FReadOnly = true;
}

void TFileStream::Create(const TFileStream* ADoNotReplace, bool AMustBeNew)
{
    // O_TRUNC is never used: the target may turn out to be a file we must not touch, and that
    // is only known once it is open. Neither open follows a link planted at the name: the
    // truncation would land on whatever file it points to.
    bool createdHere = true;
    FHandle = OpenNoHang(FFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, AMustBeNew ? 0600 : 0666);
    if (FHandle < 0 && errno == EEXIST && !AMustBeNew) {
        createdHere = false;
        FHandle = OpenNoHang(FFileName, O_RDWR | O_NOFOLLOW);
    }
    if (FHandle < 0)
        Fail(true, errno == ELOOP ? "It is a symbolic link" : std::strerror(errno));
    try {
        CheckRegularFile(true);
        if (ADoNotReplace && ADoNotReplace->FDevice == FDevice && ADoNotReplace->FInode == FInode)
            Fail(true, std::strerror(EBUSY));
        Lock(true);
        if (ftruncate(FHandle, 0) != 0)
            Fail(true, std::strerror(errno));
    } catch (const EFCreateError&) {
        if (createdHere)
            unlink(FFileName.c_str());
        throw;
    }
    FReadOnly = false;
}

void TFileStream::CheckRegularFile(bool ACreate)
{
    struct stat st {
    };
    if (fstat(FHandle, &st) != 0)
        Fail(ACreate, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        Fail(ACreate, std::strerror(EISDIR));
    FDevice = st.st_dev;
    FInode = st.st_ino;
    if (FDeviceExpected && !ACreate)
        CheckDevice();
    // Pipes, sockets and character devices have no size to show and may block or never end.
    else if (!S_ISREG(st.st_mode))
        Fail(ACreate, "Not a regular file");
    int flags = fcntl(FHandle, F_GETFL);
    if (flags >= 0)
        fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK);
}

void TFileStream::CheckDevice()
{
    TBlockDevice device;
    errno = 0;
    if (!(SysBlockDevice ? SysBlockDevice : SystemBlockDevice)(FFileName, FHandle, device)) {
        // Replaced by something else between the look and the open.
        Fail(false, errno ? std::strerror(errno) : "Not a regular file");
    }
    if (device.LogicalBlock <= 0)
        device.LogicalBlock = 512;
    FBlock = device;
}

void TFileStream::Fail(bool ACreate, const char* AReason)
{
    std::string reason(AReason); // strerror's buffer may not outlive close
    if (FHandle >= 0) {
        close(FHandle);
        FHandle = -1;
    }
    if (ACreate)
        throw EFCreateError(Format("Cannot create file \"%s\". %s", FFileName.c_str(), reason.c_str()));
    throw EFOpenError(Format("Cannot open file \"%s\". %s", FFileName.c_str(), reason.c_str()));
}

int32_t TFileStream::Read(void* ABuffer, int32_t ACount)
{
    if (ACount <= 0 || FPosition < 0)
        return 0;
    int64_t count = std::min<int64_t>(ACount, std::numeric_limits<int64_t>::max() - FPosition);
    auto* p = static_cast<uint8_t*>(ABuffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = SysPRead(p + done, size_t(count - done), FPosition + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError("Stream read error");
        if (n == 0)
            break; // end of file, perhaps one that another program just cut short
        done += n;
    }
    FPosition += done;
    return int32_t(done);
}

int32_t TFileStream::Write(const void* ABuffer, int32_t ACount)
{
    if (ACount <= 0)
        return 0;
    FFailedWriteEnd = FPosition;
    if (FPosition < 0)
        FailWrite(EINVAL);
    const auto* p = static_cast<const uint8_t*>(ABuffer);
    if (BlockDevice())
        WriteBlocks(p, ACount, FPosition);
    else
        WriteExactly(p, ACount, FPosition);
    FPosition += ACount;
    return ACount;
}

void TFileStream::WriteExactly(const uint8_t* ABuffer, int64_t ACount, int64_t AOffset)
{
    int64_t done = 0;
    while (done < ACount) {
        ssize_t n = SysPWrite(ABuffer + done, size_t(ACount - done), AOffset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // a full disk, a read-only handle, or a write that makes no progress
            FFailedWriteEnd = std::max(FFailedWriteEnd, AOffset + done);
            FailWrite(n < 0 ? errno : ENOSPC);
        }
        done += n;
    }
}

void TFileStream::FailWrite(int AErrno)
{
    FLastError = AErrno;
    throw EFileWriteError(AErrno);
}

// Every one of ACount bytes at AOffset, an interrupted read tried again: 0 when they all came, else
// the error, EIO when the file ended first. Shares nothing with the stream's position or state.
int TFileStream::PReadAll(uint8_t* ABuffer, int64_t ACount, int64_t AOffset)
{
    for (int64_t done = 0; done < ACount;) {
        const ssize_t n = SysPRead(ABuffer + done, size_t(ACount - done), AOffset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

bool TFileStream::ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount)
{
    return PReadAll(static_cast<uint8_t*>(ABuffer), ACount, AOffset) == 0;
}

// The bytes a partial block keeps; a device that ends early is as broken as one that fails.
void TFileStream::ReadExactly(uint8_t* ABuffer, int64_t ACount, int64_t AOffset)
{
    if (const int error = PReadAll(ABuffer, ACount, AOffset)) {
        FailWrite(error);
    }
}

// A device is written in whole logical blocks: the first and last block of a write that starts
// or ends inside one are read first, so the write puts back the bytes around the new ones. The
// device's size never changes; a write past its end is refused like a full disk.
void TFileStream::WriteBlocks(const uint8_t* ABuffer, int64_t ACount, int64_t AOffset)
{
    const int64_t block = FBlock.LogicalBlock;
    const int64_t end = AOffset + ACount;
    if (end > FBlock.Size) {
        FailWrite(ENOSPC);
    }
    const int64_t first = AOffset / block * block;
    const int64_t last = std::min((end + block - 1) / block * block, FBlock.Size);
    std::vector<uint8_t> blocks(size_t(last - first));
    const int64_t headEnd = std::min(first + block, last);
    if (AOffset > first)
        ReadExactly(blocks.data(), headEnd - first, first);
    const int64_t tail = (end - 1) / block * block;
    if (end < last && !(AOffset > first && tail == first))
        ReadExactly(blocks.data() + (tail - first), last - tail, tail);
    std::memcpy(blocks.data() + (AOffset - first), ABuffer, size_t(ACount));
    WriteExactly(blocks.data(), last - first, first);
}

int64_t TFileStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = SeekTarget(FPosition, AOffset, AOrigin);
    return FPosition;
}

int64_t TFileStream::GetSize()
{
    if (BlockDevice())
        return FBlock.Size;
    struct stat st {
    };
    if (fstat(FHandle, &st) != 0)
        throw EStreamError(std::strerror(errno));
    return int64_t(st.st_size);
}

void TFileStream::Flush()
{
    int rc;
    do
        rc = SysFDataSync();
    while (rc < 0 && errno == EINTR);
    if (rc != 0)
        FailWrite(errno);
}

namespace
{

TFileStamp StampOf(const struct stat& ASt)
{
    TFileStamp s;
    s.Device = ASt.st_dev;
    s.Inode = ASt.st_ino;
    s.RDevice = S_ISBLK(ASt.st_mode) || S_ISCHR(ASt.st_mode) ? ASt.st_rdev : 0;
    s.Size = int64_t(ASt.st_size);
    s.ModifiedNs = int64_t(ASt.st_mtim.tv_sec) * 1000000000 + ASt.st_mtim.tv_nsec;
    s.ChangedNs = int64_t(ASt.st_ctim.tv_sec) * 1000000000 + ASt.st_ctim.tv_nsec;
    return s;
}

} // namespace

TFileStamp StampOfPath(const std::string& APath)
{
    struct stat st {
    };
    return stat(APath.c_str(), &st) == 0 ? StampOf(st) : TFileStamp {};
}

std::string FolderOf(const std::string& APath)
{
    const size_t slash = APath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : APath.substr(0, slash);
}

bool SyncFolderOf(const std::string& APath)
{
    int fd = open(FolderOf(APath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

void TFileStream::SetMode(mode_t AMode) const
{
    if (FHandle >= 0)
        fchmod(FHandle, AMode);
}

void TFileStream::AdviseReads(bool ASequential) const
{
    if (FHandle >= 0)
        ::posix_fadvise(FHandle, 0, 0, ASequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
}

TFileStamp TFileStream::Stamp() const
{
    struct stat st {
    };
    if (fstat(FHandle, &st) != 0)
        return {};
    TFileStamp stamp = StampOf(st);
    // A device node's own size is 0; the device holds the bytes.
    if (BlockDevice())
        stamp.Size = FBlock.Size;
    return stamp;
}

void TFileStream::CheckReplaceable(const std::string& AFileName, const TFileStream* AOwn)
{
    const std::string path = AbsolutePath(AFileName);
    auto refuse = [&](const char* AReason) {
        throw EFCreateError(Format("Cannot create file \"%s\". %s", path.c_str(), AReason));
    };
    int fd = OpenNoHang(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        refuse(std::strerror(errno));
    }
    struct stat st {
    };
    struct flock fl {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool statted = fstat(fd, &st) == 0;
    const int err = errno;
    // Asking whether a write lock could be taken works on a read-only handle too.
    const bool lockKnown = statted && S_ISREG(st.st_mode) && fcntl(fd, F_OFD_GETLK, &fl) == 0;
    close(fd);
    if (!statted)
        refuse(std::strerror(err));
    if (S_ISDIR(st.st_mode))
        refuse(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        refuse("Not a regular file");
    if (AOwn && AOwn->FDevice == st.st_dev && AOwn->FInode == st.st_ino)
        refuse(std::strerror(EBUSY));
    if (lockKnown && fl.l_type != F_UNLCK)
        refuse(std::strerror(EBUSY));
}

bool TFileStream::IsSameFile(const std::string& AFileName) const
{
    struct stat st {
    };
    return stat(AFileName.c_str(), &st) == 0 && st.st_dev == FDevice && st.st_ino == FInode;
}

ssize_t TFileStream::SysPRead(void* ABuffer, size_t ACount, int64_t AOffset)
{
    return pread(FHandle, ABuffer, ACount, off_t(AOffset));
}

ssize_t TFileStream::SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset)
{
    return pwrite(FHandle, ABuffer, ACount, off_t(AOffset));
}

int TFileStream::SysFDataSync()
{
    return fdatasync(FHandle);
}
