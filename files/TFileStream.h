// TFileStream: a file or block device opened the way a document needs it (read-write under an
// exclusive lock, read-only as a fallback, or created for Save As), read and written by position.
#pragma once

#include "view/TStream.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

enum class TFileOpenMode : uint8_t {
    // Read and write, holding an exclusive lock on the whole file; raises when either fails.
    fmOpenReadWrite,
    // Read only, without a lock, so it works while another program holds the file.
    fmOpenRead,
    // fmOpenReadWrite, and when the open or the lock fails, fmOpenRead. Check ReadOnly().
    // A block device always opens read-only this way: writing to one is asked for on purpose.
    fmOpenReadWriteOrRead,
    // Create or truncate for writing. The lock is taken before anything is truncated; a
    // symbolic link at the name is refused, never followed.
    fmCreate,
    // Create a file that must not exist yet (a temporary file, a journal, undo data), under the
    // lock, readable and writable by the user alone; a name already taken (a link included) fails.
    fmCreateNew,
    // Read a file of the user's own that holds a document's bytes (a journal): a link, a file
    // of another user, one others may read or change or that is not a regular file is refused.
    fmOpenPrivate,
};

// Why a file meant for writing was opened read-only.
enum class TWriteDenial : uint8_t {
    wdNone,
    // Another page or program holds the file's lock.
    wdLockHeld,
    // The user may not write the file.
    wdNoPermission,
    // The file lies on a file system mounted read-only.
    wdReadOnlyFileSystem,
    // A block device, read-only until the user allows writing.
    wdDevice,
    wdOther,
};

// A block device as the file layer sees it: its size and the logical block its writes are made of.
struct TBlockDevice {
    int64_t Size = 0;
    int32_t LogicalBlock = 0;
};

// What identifies a file on disk and tells whether another program changed it.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    // For a device node, the device it stands for (the disk); 0 for other files.
    dev_t RDevice = 0;
    int64_t Size = -1;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;

    bool Exists() const { return Size >= 0; }
    bool SameFile(const TFileStamp& AOther) const { return Device == AOther.Device && Inode == AOther.Inode; }
    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at APath, following links; Size is -1 when there is none.
TFileStamp StampOfPath(const std::string& APath);
// Makes a rename or creation of a file inside APath's folder durable; false when that fails.
bool SyncFolderOf(const std::string& APath);
// The folder part of APath ("." for a bare name).
std::string FolderOf(const std::string& APath);

// A write or flush of a file failed: the stream's own "Stream write error", with the system's
// error number, so whoever tells the user can say why in words.
class EFileWriteError : public EWriteError
{
public:
    explicit EFileWriteError(int AError)
        : EWriteError("Stream write error")
        , FError(AError)
    {
    }
    int Error() const { return FError; }

private:
    int FError;
};

class TFileStream : public TStream
{
public:
    // AFileName is a path in the file system's encoding (UTF-8 here). For fmCreate,
    // ADoNotReplace names a file that must never be the target (the document's own file).
    // Raises EFOpenError "Cannot open file "%s". %s" or, for fmCreate, EFCreateError
    // "Cannot create file "%s". %s", with the full path and the system's error text.
    TFileStream(const std::string& AFileName, TFileOpenMode AMode, const TFileStream* ADoNotReplace = nullptr);
    ~TFileStream() override;

    // Reads at the stream's own position; fewer bytes only at the end of the file. Raises
    // EReadError "Stream read error" when the system read fails.
    int32_t Read(void* ABuffer, int32_t ACount) override;
    // Positioned reads of the system, which share nothing with the stream's own position.
    bool ReadsConcurrently() const override { return true; }
    bool ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount) override;
    // Writes all bytes at the stream's own position or raises EFileWriteError "Stream write error"
    // (also on a read-only stream); the position then stays where it was, and FailedWriteEnd
    // tells how far its bytes reached before the failure.
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    // The file's current size, asked of the system each time: a file that another program
    // shrinks shows its new size.
    int64_t GetSize() override;

    // Forces written data to the disk; raises EFileWriteError "Stream write error" when that fails.
    void Flush();
    // Tells the system how the file is about to be read: page after page (it reads further ahead)
    // or here and there (it reads only what is asked). Only a hint; nothing fails.
    void AdviseReads(bool ASequential) const;

    bool ReadOnly() const { return FReadOnly; }
    // The stream is on a block device: its size is fixed, and writes go out in whole logical
    // blocks (a write inside a block reads that block first and writes it back whole).
    bool BlockDevice() const { return FBlock.LogicalBlock > 0; }
    const TBlockDevice& Device() const { return FBlock; }
    // Why fmOpenReadWriteOrRead fell back to reading; wdNone when the file is open for writing.
    TWriteDenial WriteDenial() const { return FWriteDenial; }
    // False for a file open for writing without its lock because the file system has no locks
    // (NFS without a lock daemon, FUSE, some mounts): other programs are not kept out.
    bool Locked() const { return FLocked; }
    // Full path the file was opened under.
    const std::string& FileName() const { return FFileName; }
    // True when AFileName names this same file (same device and inode), through any link.
    bool IsSameFile(const std::string& AFileName) const;
    // The open file's identity, size and times as the system sees them now.
    TFileStamp Stamp() const;
    // The system's error number of the last failed write or flush (0 when none failed).
    int LastError() const { return FLastError; }
    // Gives the open file the access mode AMode (a finished temporary file takes its target's).
    void SetMode(mode_t AMode) const;
    // Where the bytes of the last failed write ended: the file holds them up to here, and none
    // past it. Its start position when it wrote none.
    int64_t FailedWriteEnd() const { return FFailedWriteEnd; }
    // The file was renamed to ANewName (a finished Save As): later messages name that.
    void Renamed(const std::string& ANewName) { FFileName = ANewName; }

    // Raises EFCreateError "Cannot create file "%s". %s" when AFileName is a file that must not
    // be replaced: AOwn's file through any link, a file another document holds under its lock,
    // or something that is not a regular file. A name that does not exist yet is fine.
    static void CheckReplaceable(const std::string& AFileName, const TFileStream* AOwn);

    // The call that takes the whole-file lock, returning 0, or -1 with errno set; tests put in a
    // file system without locks. Null means the system's open-file-description lock.
    static int (*SysLock)(int AHandle);
    // Tells whether APath names a block device (following links) and, when AHandle is open on it,
    // fills in its size and logical block; false with errno set when asking the device fails.
    // Null means the system's: stat and the BLKGETSIZE64 and BLKSSZGET ioctls. Tests put in a
    // regular file that passes for a device, so no root is needed.
    static bool (*SysBlockDevice)(const std::string& APath, int AHandle, TBlockDevice& ADevice);
    // True when APath names a block device, through the seam above.
    static bool IsBlockDevice(const std::string& APath);

protected:
    // The system calls that move data, as seams for tests that need a failing disk. They
    // return what pread, pwrite and fdatasync return and leave errno set on failure.
    virtual ssize_t SysPRead(void* ABuffer, size_t ACount, int64_t AOffset);
    virtual ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset);
    virtual int SysFDataSync();

private:
    void OpenExisting(TFileOpenMode AMode);
    void OpenReadWrite();
    void OpenRead();
    void OpenPrivate();
    void Create(const TFileStream* ADoNotReplace, bool AMustBeNew);
    [[noreturn]] void Fail(bool ACreate, const char* AReason);
    void CheckRegularFile(bool ACreate);
    void CheckDevice();
    int PReadAll(uint8_t* ABuffer, int64_t ACount, int64_t AOffset);
    void ReadExactly(uint8_t* ABuffer, int64_t ACount, int64_t AOffset);
    void WriteExactly(const uint8_t* ABuffer, int64_t ACount, int64_t AOffset);
    void WriteBlocks(const uint8_t* ABuffer, int64_t ACount, int64_t AOffset);
    void Lock(bool ACreate);
    [[noreturn]] void FailReadWrite(int AErrno, bool ALock);
    [[noreturn]] void FailWrite(int AErrno);

    std::string FFileName;
    int FHandle = -1;
    bool FReadOnly = false;
    bool FLocked = false;
    TWriteDenial FWriteDenial = TWriteDenial::wdNone;
    int64_t FPosition = 0;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    int FLastError = 0;
    int64_t FFailedWriteEnd = 0;
    bool FDeviceExpected = false;
    TBlockDevice FBlock;
};
