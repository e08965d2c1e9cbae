// The document's file stream on real files: locking and the read-only fallback, Save As that
// never replaces the open document, 64-bit positions, files that change under us, and the
// errors of failing reads, writes and flushes.
#include "files/TFileStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Builds the complete text an EFOpenError must carry, so that tests compare the whole message and
// notice a change in the quoting, the path or the reason. AReason is either the system's text for
// an errno, such as "Is a directory", or a phrase of the stream's own, such as "Not a regular
// file".
std::string OpenMessage(const std::string& APath, const char* AReason)
{
    return "Cannot open file \"" + APath + "\". " + AReason;
}

// The counterpart for EFCreateError. The reasons are shared with opening, and the first word tells
// a failed Save As from a failed open.
std::string CreateMessage(const std::string& APath, const char* AReason)
{
    return "Cannot create file \"" + APath + "\". " + AReason;
}

// The test framework builds a new fixture object for each test, so tests never see each other's
// files and may all reuse the name sample.bin.
class TFileStreamTest : public ::testing::Test
{
protected:
    // The tests lean on the pattern: the byte at offset n holds n, at least below 100, so a value
    // read back tells which offset it came from. Calling this again in one test rewrites the same
    // file.
    std::string Sample(size_t ASize = 100) { return Dir.Write("sample.bin", PatternBytes(ASize)); }

    ScratchDir Dir;
};

TEST_F(TFileStreamTest, ReadWriteOpenReadsAndWritesAtItsOwnPosition)
{
    std::string path = Sample();
    TFileStream f(path, TFileOpenMode::fmOpenReadWriteOrRead);
    EXPECT_FALSE(f.ReadOnly());
    EXPECT_EQ(f.FileName(), path);
    EXPECT_EQ(f.Size(), 100);

    uint8_t buf[4] = {};
    // Reads and writes share one position: 10 plus 4 bytes read gives 14, the patch lands on
    // offsets 14 and 15, and the position ends at 16.
    EXPECT_EQ(f.Seek(10, TSeekOrigin::soBeginning), 10);
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(f.Position(), 14);
    const uint8_t patch[] = { 0xAA, 0xBB };
    EXPECT_EQ(f.Write(patch, 2), 2);
    EXPECT_EQ(f.Position(), 16);
    f.Flush();

    std::vector<uint8_t> expected = PatternBytes(100);
    expected[14] = 0xAA;
    expected[15] = 0xBB;
    EXPECT_EQ(ScratchDir::ReadAll(path), expected);
    // The patch lay inside the file, so the size is still 100: one before the end is 99, and nine
    // back from there is 90.
    EXPECT_EQ(f.Seek(-1, TSeekOrigin::soEnd), 99);
    EXPECT_EQ(f.Seek(-9, TSeekOrigin::soCurrent), 90);
}

TEST_F(TFileStreamTest, SecondOpenOfALockedFileFallsBackToReadOnly)
{
    std::string path = Sample();
    // Held by pointer so that the test can close this stream, and with it the lock, while the
    // second one is still open.
    auto first = std::make_unique<TFileStream>(path, TFileOpenMode::fmOpenReadWriteOrRead);
    ASSERT_FALSE(first->ReadOnly());

    // Both streams live in one process, so the lock has to belong to the open file and not to the
    // process. A classic POSIX record lock never conflicts with its own process and would let both
    // open for writing.
    TFileStream second(path, TFileOpenMode::fmOpenReadWriteOrRead);
    EXPECT_TRUE(second.ReadOnly());
    EXPECT_EQ(second.WriteDenial(), TWriteDenial::wdLockHeld);
    uint8_t b = 0;
    second.Seek(42, TSeekOrigin::soBeginning);
    EXPECT_EQ(second.Read(&b, 1), 1);
    EXPECT_EQ(b, 42) << "a read-only page still reads the file";

    // This mode has no read-only fallback, so the lock that merely downgraded the second stream is
    // an error here.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream(path, TFileOpenMode::fmOpenReadWrite); }),
        OpenMessage(path, "Device or resource busy"));

    first.reset(); // closing the first page releases its lock
    TFileStream third(path, TFileOpenMode::fmOpenReadWriteOrRead);
    EXPECT_FALSE(third.ReadOnly());
    EXPECT_TRUE(third.Locked());
    EXPECT_EQ(third.WriteDenial(), TWriteDenial::wdNone);
}

// The lock call fails with this error while a test runs; 0 lets it through to the system.
int InjectedLockErrno = 0;

int InjectedLock(int)
{
    errno = InjectedLockErrno;
    return -1;
}

// SysLock is static, so the replacement affects all streams opened while a test of this fixture
// runs. TearDown also runs after a failed assertion and puts null back, which keeps the injection
// out of later tests. InjectedLockErrno is not reset, so a test has to set it before it opens a
// stream.
class TInjectedLockTest : public TFileStreamTest
{
protected:
    void SetUp() override { TFileStream::SysLock = InjectedLock; }
    void TearDown() override { TFileStream::SysLock = nullptr; }
};

// NFS without a lock daemon, FUSE and some mounts refuse every lock. The file then opens for
// writing without one; only a lock that someone holds makes a document read-only.
TEST_F(TInjectedLockTest, FileSystemWithoutLocksOpensAndCreatesWritableUnlocked)
{
    const std::string path = Sample();
    // The first three errors mean that no lock can be had here, and the file stays writable.
    // EAGAIN is what a conflicting lock gives, and it alone leads to read-only with wdLockHeld.
    // Locked() is false in all four rows, since no lock was ever obtained.
    struct {
        int Errno;
        bool ReadOnly;
    } const cases[] = {
        { ENOLCK, false },
        { EOPNOTSUPP, false },
        { EINVAL, false },
        { EAGAIN, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.Errno));
        InjectedLockErrno = c.Errno;
        TFileStream f(path, TFileOpenMode::fmOpenReadWriteOrRead);
        EXPECT_EQ(f.ReadOnly(), c.ReadOnly);
        EXPECT_FALSE(f.Locked());
        EXPECT_EQ(f.WriteDenial(), c.ReadOnly ? TWriteDenial::wdLockHeld : TWriteDenial::wdNone);
        if (!c.ReadOnly) {
            const uint8_t b = 0x5A;
            EXPECT_EQ(f.Write(&b, 1), 1);
            // The open document is passed as the third argument, as in a Save As. The copy is a
            // different file, so the creation goes through, and from the second round on it
            // replaces the copy of the round before.
            TFileStream copy(Dir.File("copy.bin"), TFileOpenMode::fmCreate, &f);
            EXPECT_FALSE(copy.Locked());
        }
    }
    // A creation cannot fall back to read-only, so a held lock makes it fail. The reason reads as
    // busy although the lock call reported EAGAIN.
    InjectedLockErrno = EAGAIN;
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(Dir.File("held.bin"), TFileOpenMode::fmCreate); }),
        CreateMessage(Dir.File("held.bin"), "Device or resource busy"));
}

TEST_F(TFileStreamTest, FileLockedByAnotherProgramOpensReadOnly)
{
    std::string path = Sample();
    // The first pipe brings the child's verdict to the parent. The second keeps the child alive,
    // and its lock held, until the parent has tried to open the file.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program: it takes the same whole-file lock a second editor would.
        int fd = open(path.c_str(), O_RDWR);
        // Zeroed on purpose: a start and length of 0 cover the whole file however long it grows,
        // and the F_OFD_ commands require l_pid to be 0.
        struct flock fl {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // A failed open or lock is sent as 'n', so the parent stops at its assertion instead of
        // testing against a lock that was never taken.
        char c = fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // Leaves without returning into the test framework, where the child would carry on running
        // the remaining tests as a second copy.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the open below cannot run ahead of the lock.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // The result is stored and checked later, so that a wrong value does not stop the test before
    // the child is released and reaped.
    bool readOnlyWhileHeld = TFileStream(path, TFileOpenMode::fmOpenReadWriteOrRead).ReadOnly();
    (void)!write(release[1], &c, 1);
    int status = 0;
    // The child's lock goes when its descriptor closes at exit. Without this wait the last open in
    // the test could still meet the lock.
    waitpid(child, &status, 0);
    for (int fd : { ready[0], ready[1], release[0], release[1] })
        close(fd);
    EXPECT_TRUE(readOnlyWhileHeld);
    EXPECT_FALSE(TFileStream(path, TFileOpenMode::fmOpenReadWriteOrRead).ReadOnly());
}

// Opens APath as an unprivileged user (in a child process, since the tests may run as root,
// whom file permissions do not stop). Returns 1 read-only, 0 writable, 2 failed, 77 no way
// to drop privileges, 3 read-only for another reason than permissions.
int OpenAsNobody(const std::string& APath)
{
    pid_t child = fork();
    if (child == 0) {
        // The group is dropped first, because after setuid the process no longer has the right to
        // change its group. A process that is not root skips both calls and runs as it is.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(77);
        // An exception must not travel up into the child's copy of the test framework, so it is
        // turned into an exit code.
        try {
            TFileStream f(APath, TFileOpenMode::fmOpenReadWriteOrRead);
            if (f.ReadOnly())
                _exit(f.WriteDenial() == TWriteDenial::wdNoPermission ? 1 : 3);
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed by a signal gives -1, which none of the expected results equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TFileStreamTest, FileWithoutWritePermissionOpensReadOnly)
{
    std::string path = Sample();
    // The other user needs search permission on the folder to reach the file at all. Without it
    // the open would fail with result 2 instead of falling back to read-only.
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    int result = OpenAsNobody(path);
    if (result == 77)
        GTEST_SKIP() << "cannot drop privileges to test file permissions";
    EXPECT_EQ(result, 1);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(OpenAsNobody(path), 1) << "owned by root, so still not writable for another user";
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(OpenAsNobody(path), 0);
}

TEST_F(TFileStreamTest, WriteToAReadOnlyStreamFailsAndChangesNothing)
{
    std::string path = Sample();
    TFileStream f(path, TFileOpenMode::fmOpenRead);
    ASSERT_TRUE(f.ReadOnly());
    const uint8_t b = 0xFF;
    // A position other than 0 lets the check below tell an untouched position from one that was
    // reset.
    f.Seek(3, TSeekOrigin::soBeginning);
    EXPECT_EQ(MessageOf<EWriteError>([&] { f.WriteBuffer(&b, 1); }), "Stream write error");
    EXPECT_EQ(f.Position(), 3);
    EXPECT_EQ(ScratchDir::ReadAll(path), PatternBytes(100));
}

TEST_F(TFileStreamTest, MissingFileRaisesOpenErrorWithFullPathAndReason)
{
    std::string path = Dir.File("missing.bin");
    // The read-only fallback covers locks and permissions. A missing file has to raise the same
    // error in the fallback mode as in the other two.
    for (TFileOpenMode mode :
        { TFileOpenMode::fmOpenReadWriteOrRead, TFileOpenMode::fmOpenRead, TFileOpenMode::fmOpenReadWrite }) {
        EXPECT_EQ(
            MessageOf<EFOpenError>([&] { TFileStream(path, mode); }), OpenMessage(path, "No such file or directory"));
    }
}

TEST_F(TFileStreamTest, RelativeNamesAreReportedWithTheirFullPath)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(Dir.Path().c_str()), 0);
    // The message is kept in a variable so that the working directory, which the whole process
    // shares, is restored before anything is compared. A mismatch then cannot leave later tests
    // running in the scratch folder.
    std::string message = MessageOf<EFOpenError>([] { TFileStream("nothing-here.bin", TFileOpenMode::fmOpenRead); });
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(message, OpenMessage(Dir.File("nothing-here.bin"), "No such file or directory"));
}

TEST_F(TFileStreamTest, NonRegularFilesAreRefusedWithoutHanging)
{
    std::string fifo = Dir.File("pipe");
    // A plain open of a pipe for reading blocks until a writer appears, so a stream that opened it
    // that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0); // nobody ever writes to it
    struct Case {
        std::string Path;
        const char* Reason;
    };
    // The folder is refused with the system's own reason, the pipe and the device with the
    // stream's phrase. The creation below must give the same reasons under its own error type.
    for (const Case& c : { Case { Dir.Path(), "Is a directory" }, Case { fifo, "Not a regular file" },
             Case { "/dev/null", "Not a regular file" } }) {
        for (TFileOpenMode mode : { TFileOpenMode::fmOpenReadWriteOrRead, TFileOpenMode::fmOpenRead }) {
            SCOPED_TRACE(c.Path);
            EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream(c.Path, mode); }), OpenMessage(c.Path, c.Reason));
        }
        EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(c.Path, TFileOpenMode::fmCreate); }),
            CreateMessage(c.Path, c.Reason));
    }
}

TEST_F(TFileStreamTest, SparseFileBeyondFourGibibytesUsesSixtyFourBitPositions)
{
    // 5 GiB is 5368709120 bytes, above the 4294967296 that 32 bits can count.
    const int64_t size = 5LL << 30;
    std::string path = Dir.File("sparse.bin");
    {
        int fd = open(path.c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(fd, 0);
        // Extending the file this way leaves a hole, which reads as zeros and takes almost no disk
        // space.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    TFileStream f(path, TFileOpenMode::fmOpenReadWrite);
    EXPECT_EQ(f.Size(), size);
    const uint8_t marks[] = { 0x31, 0x32, 0x33 };
    // The offsets cover three limits. 3 GiB - 1 is negative as a signed 32-bit number, 4 GiB
    // becomes 0 when cut to 32 bits, and at size - 3 the three marks end exactly at the end of the
    // file.
    for (int64_t at : { int64_t(3LL << 30) - 1, int64_t(1LL << 32), size - 3 }) {
        SCOPED_TRACE(at);
        f.Seek(at, TSeekOrigin::soBeginning);
        f.WriteBuffer(marks, 3);
        EXPECT_EQ(f.Position(), at + 3);
        uint8_t back[4] = {};
        // Reading starts one byte early, so the result should be a zero from the hole and then the
        // three marks. A write that landed one byte off would show.
        f.Seek(at - 1, TSeekOrigin::soBeginning);
        EXPECT_EQ(f.Read(back, 4), 4);
        EXPECT_EQ(back[0], 0);
        EXPECT_EQ(back[1], 0x31);
        EXPECT_EQ(back[3], 0x33);
    }
    EXPECT_EQ(f.Size(), size) << "writes inside the file never change its size";
    uint8_t tail[8];
    // Two bytes are left before the end, so a request for eight returns 2.
    f.Seek(size - 2, TSeekOrigin::soBeginning);
    EXPECT_EQ(f.Read(tail, 8), 2);
}

TEST_F(TFileStreamTest, FileCutShortByAnotherProgramGivesShortReadsAndTheNewSize)
{
    std::string path = Sample(100);
    TFileStream f(path, TFileOpenMode::fmOpenReadWriteOrRead);
    // The file is cut through its name while the stream stays open. Size() and soEnd must then
    // give 50, so a size remembered from the open would fail here.
    ASSERT_EQ(truncate(path.c_str(), 50), 0);
    EXPECT_EQ(f.Size(), 50);
    EXPECT_EQ(f.Seek(0, TSeekOrigin::soEnd), 50);
    uint8_t buf[20];
    f.Seek(40, TSeekOrigin::soBeginning);
    // From 40 to the new end at 50 there are 10 of the 20 bytes, and the last of them is the one
    // at offset 49.
    EXPECT_EQ(f.Read(buf, 20), 10);
    EXPECT_EQ(buf[9], 49);
    // Seeking past the end is allowed, and the read there returns 0 instead of raising an error.
    f.Seek(60, TSeekOrigin::soBeginning);
    EXPECT_EQ(f.Read(buf, 20), 0);
    f.Seek(-5, TSeekOrigin::soBeginning);
    EXPECT_EQ(f.Read(buf, 20), 0) << "nothing lies before the start";
}

TEST_F(TFileStreamTest, CreateMakesANewEmptyWritableLockedFile)
{
    std::string path = Dir.File("new.bin");
    TFileStream f(path, TFileOpenMode::fmCreate);
    EXPECT_FALSE(f.ReadOnly());
    EXPECT_EQ(f.Size(), 0);
    f.WriteBuffer(PatternBytes(10).data(), 10);
    // The bytes are visible through the file's name while the stream is open and before any Flush,
    // so Write may not hold them back in a buffer.
    EXPECT_EQ(ScratchDir::ReadAll(path), PatternBytes(10));
    EXPECT_TRUE(TFileStream(path, TFileOpenMode::fmOpenReadWriteOrRead).ReadOnly()) << "the new file is locked";
}

TEST_F(TFileStreamTest, CreateTruncatesAnExistingFile)
{
    std::string path = Sample();
    TFileStream f(path, TFileOpenMode::fmCreate);
    EXPECT_EQ(f.Size(), 0);
    EXPECT_TRUE(ScratchDir::ReadAll(path).empty());
}

TEST_F(TFileStreamTest, CreateNeverReplacesTheDocumentsOwnFile)
{
    std::string path = Sample();
    std::string hard = Dir.File("hard.bin");
    std::string soft = Dir.File("soft.bin");
    // The hard link is a second name for the same file and the symbolic link leads to it, so
    // comparing names would miss both.
    ASSERT_EQ(link(path.c_str(), hard.c_str()), 0);
    ASSERT_EQ(symlink(path.c_str(), soft.c_str()), 0);
    // A read-only document holds no lock, so only the identity check can stop this.
    TFileStream own(path, TFileOpenMode::fmOpenRead);
    for (const std::string& target : { path, hard, soft }) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(own.IsSameFile(target));
        // A link at the name is never followed by a creation.
        EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(target, TFileOpenMode::fmCreate, &own); }),
            CreateMessage(target, target == soft ? "It is a symbolic link" : "Device or resource busy"));
        // Checked after each refusal, because a creation that truncated first and compared
        // afterwards would already have emptied the document.
        EXPECT_EQ(ScratchDir::ReadAll(path), PatternBytes(100));
    }
    EXPECT_TRUE(std::filesystem::exists(hard)) << "a refused target is left in place";
    // A name that does not exist gives false rather than an error, so a caller can ask before the
    // target is made.
    EXPECT_FALSE(own.IsSameFile(Dir.File("other.bin")));
}

TEST_F(TFileStreamTest, CreateRefusesATargetLockedByAnotherPage)
{
    std::string path = Sample();
    // No document is passed to the creation below, so here it is the lock that refuses. Truncating
    // as part of the open would empty the other page's file before the lock could be tried.
    TFileStream other(path, TFileOpenMode::fmOpenReadWrite);
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(path, TFileOpenMode::fmCreate); }),
        CreateMessage(path, "Device or resource busy"));
    EXPECT_EQ(ScratchDir::ReadAll(path), PatternBytes(100)) << "not truncated before the lock was held";
}

TEST_F(TFileStreamTest, CreateInAMissingFolderRaisesCreateError)
{
    // Creating a file does not make its missing parent folders.
    std::string path = Dir.File("no/such/folder.bin");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(path, TFileOpenMode::fmCreate); }),
        CreateMessage(path, "No such file or directory"));
}

// A file on a disk that fails the way the test asks: each call pops the next errno (0 means
// let the real call through).
class FlakyFileStream : public TFileStream
{
public:
    using TFileStream::TFileStream;
    // One queue for each kind of call. An empty queue lets calls through, so a new stream works
    // normally until a test fills one.
    std::vector<int> ReadErrors, WriteErrors, SyncErrors;
    bool ShortWriteFirst = false;

protected:
    ssize_t SysPRead(void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        // An injected failure looks like a failed system call, -1 with errno set, so the stream's
        // own retry and error handling runs unchanged.
        return Inject(ReadErrors) ? -1 : TFileStream::SysPRead(ABuffer, ACount, AOffset);
    }
    ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        // A real disk filling up writes part of the data first, then fails.
        if (ShortWriteFirst && ACount > 1) {
            ShortWriteFirst = false;
            return TFileStream::SysPWrite(ABuffer, 1, AOffset);
        }
        return Inject(WriteErrors) ? -1 : TFileStream::SysPWrite(ABuffer, ACount, AOffset);
    }
    int SysFDataSync() override { return Inject(SyncErrors) ? -1 : TFileStream::SysFDataSync(); }

private:
    // Takes one entry per call. With { EINTR, 0, EIO } the first call fails, the second reaches
    // the disk, the third fails, and later calls go through.
    static bool Inject(std::vector<int>& AErrors)
    {
        if (AErrors.empty())
            return false;
        int e = AErrors.front();
        AErrors.erase(AErrors.begin());
        if (e == 0)
            return false;
        // Set last, so that nothing done to the queue can overwrite it before the caller looks.
        errno = e;
        return true;
    }
};

TEST_F(TFileStreamTest, FailingWriteRaisesWriteErrorAndKeepsThePosition)
{
    FlakyFileStream f(Sample(), TFileOpenMode::fmOpenReadWrite);
    f.Seek(10, TSeekOrigin::soBeginning);
    // Two errors are queued, so a second attempt at the write would fail as well.
    f.WriteErrors = { ENOSPC, ENOSPC };
    const uint8_t data[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(MessageOf<EWriteError>([&] { f.Write(data, 4); }), "Stream write error");
    EXPECT_EQ(f.Position(), 10);
}

TEST_F(TFileStreamTest, FailingFlushRaisesWriteError)
{
    FlakyFileStream f(Sample(), TFileOpenMode::fmOpenReadWrite);
    // One error only: the first Flush uses it up, and the second must succeed, so a failed flush
    // may not leave the stream unusable.
    f.SyncErrors = { EIO };
    EXPECT_EQ(MessageOf<EWriteError>([&] { f.Flush(); }), "Stream write error");
    f.Flush(); // the disk recovered
}

TEST_F(TFileStreamTest, FailingReadRaisesReadError)
{
    FlakyFileStream f(Sample(), TFileOpenMode::fmOpenRead);
    f.ReadErrors = { EIO };
    uint8_t buf[4];
    EXPECT_EQ(MessageOf<EReadError>([&] { f.Read(buf, 4); }), "Stream read error");
    EXPECT_EQ(f.Position(), 0);
}

// The read another thread makes while the stream goes on: all the bytes asked for or none, and
// the stream's own position never moves.
TEST_F(TFileStreamTest, ConcurrentReadsTakeWholeRangesOnlyAndLeaveThePosition)
{
    struct Case {
        const char* What;
        int64_t Offset;
        int32_t Count;
        std::vector<int> Errors;
        bool Whole;
    };
    // 60 + 40 ends exactly at 100 and counts as whole, while 90 + 20 reaches 110 and is refused
    // although ten bytes exist. Two interruptions are retried until the third call succeeds. EIO
    // gives false, where Read would raise EReadError.
    for (const Case& c : { Case { "inside", 10, 50, {}, true }, Case { "to the end", 60, 40, {}, true },
             Case { "past the end", 90, 20, {}, false }, Case { "interrupted", 0, 8, { EINTR, EINTR }, true },
             Case { "failing", 0, 8, { EIO }, false } }) {
        SCOPED_TRACE(c.What);
        FlakyFileStream f(Sample(), TFileOpenMode::fmOpenRead);
        // None of the offsets below is 7, so a read that moved the stream's position would be
        // noticed.
        f.Seek(7, TSeekOrigin::soBeginning);
        f.ReadErrors = c.Errors;
        // The filler does not occur in the first 100 pattern bytes, so bytes that a read reported
        // as whole but never filled would show.
        std::vector<uint8_t> buf(size_t(c.Count), 0xEE);
        EXPECT_TRUE(f.ReadsConcurrently());
        EXPECT_EQ(f.ReadWholeConcurrently(c.Offset, buf.data(), c.Count), c.Whole);
        if (c.Whole) {
            const std::vector<uint8_t> all = PatternBytes(100);
            EXPECT_EQ(buf, std::vector<uint8_t>(all.begin() + c.Offset, all.begin() + c.Offset + c.Count));
        }
        EXPECT_EQ(f.Position(), 7);
    }
}

TEST_F(TFileStreamTest, InterruptedCallsAreRetried)
{
    std::string path = Sample();
    FlakyFileStream f(path, TFileOpenMode::fmOpenReadWrite);
    // Both interruptions fall within one Read, which has to try three times and still return all 4
    // bytes.
    f.ReadErrors = { EINTR, EINTR };
    f.WriteErrors = { EINTR };
    f.SyncErrors = { EINTR };
    uint8_t buf[4];
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(buf[3], 3);
    const uint8_t b = 0x77;
    EXPECT_EQ(f.Write(&b, 1), 1);
    f.Flush();
    // The read moved the position from 0 to 4, so the single written byte belongs at offset 4. An
    // interrupted attempt that advanced the position would put it further on.
    EXPECT_EQ(ScratchDir::ReadAll(path)[4], 0x77);
}

} // namespace
