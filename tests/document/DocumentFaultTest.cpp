// A document's file when the disk or the file system goes wrong: writes that fail part-way,
// a really full file system, a read-only mount, files changed or removed under an open
// document, things that are not files, empty files and names that are not UTF-8.
#include "document/TDocumentFile.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;

// A small tmpfs of our own, so a test can fill it up or make it read-only. Mounting needs
// root; without it the tests that need one skip.
class TSmallFileSystem
{
public:
    explicit TSmallFileSystem(const char* AOptions)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-mnt-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            return;
        FPath = tmpl;
        FMounted = mount("tmpfs", FPath.c_str(), "tmpfs", 0, AOptions) == 0;
    }
    ~TSmallFileSystem()
    {
        if (FMounted)
            umount2(FPath.c_str(), MNT_DETACH);
        if (!FPath.empty())
            rmdir(FPath.c_str());
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    std::string File(const std::string& AName) const { return FPath + "/" + AName; }
    bool RemountReadOnly() { return mount("tmpfs", FPath.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    // Writes zeros into AName until the file system is full.
    void Fill(const std::string& AName)
    {
        int fd = open(File(AName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> block(4096, 0);
        while (write(fd, block.data(), block.size()) > 0) { }
        close(fd);
    }

private:
    std::string FPath;
    bool FMounted = false;
};

TBytes WithBytes(TBytes ABase, int64_t AAddr, const TBytes& ABytes)
{
    std::copy(ABytes.begin(), ABytes.end(), ABase.begin() + AAddr);
    return ABase;
}

class DocumentFaultTest : public ::testing::Test
{
protected:
    void Open(const std::string& APath, bool AFaulty = false)
    {
        if (AFaulty) {
            Doc.StreamFactory = [this](const std::string& n, TFileOpenMode m, const TFileStream* own) {
                return std::make_unique<TFaultyFileStream>(n, m, own, &Disk);
            };
        }
        Shown = Doc.Attach(Doc.OpenStream(APath), APath);
    }
    TBytes ShownBytes()
    {
        TBytes out(size_t(Doc.HighAddress()));
        Doc.Buffer()->SetPosition(0);
        out.resize(size_t(Doc.Buffer()->Read(out.data(), int32_t(out.size()))));
        return out;
    }
    // Records an edit as the page records a typed value.
    void Edit(int64_t AAddr, TBytes ANew)
    {
        TUndoRec r;
        r.AddrVA = AAddr;
        r.Buff = std::move(ANew);
        Doc.History().PushUndo(std::move(r));
        Doc.Refresh();
    }
    void Undo()
    {
        Doc.History().Undo();
        Doc.Refresh();
    }

    ScratchDir Dir;
    TDisk Disk;
    TDocumentFile Doc;
    std::unique_ptr<TBufferedStream> Shown;
};

// Every way a save can stop half-way: after no write, after one of two, or after both writes
// with the flush failing. The history stays where it was, the screen keeps showing the edits,
// and once they are undone the screen and the next save go back to the bytes the file held:
// the bytes that did reach the disk before the failure must not pass for stored ones.
TEST_F(DocumentFaultTest, SaveThatFailsPartWayLeavesHistoryScreenAndNextSaveRight)
{
    struct Case {
        const char* Name;
        int WritesUntilFailure;
        bool FailFlush;
        const char* Reason;
    };
    for (const Case& c : { Case { "first write", 0, false, "No space left on device" },
             Case { "second write", 1, false, "No space left on device" },
             Case { "flush", -1, true, "Input/output error" } }) {
        SCOPED_TRACE(c.Name);
        const TBytes stored = PatternBytes(64);
        const std::string path = Dir.Write(std::string("doc-") + c.Name, stored);
        Open(path, true);
        Edit(10, { 0xA1 });
        Edit(20, { 0xB2, 0xB3 });
        const TBytes edited = WithBytes(WithBytes(stored, 10, { 0xA1 }), 20, { 0xB2, 0xB3 });
        Disk.WritesUntilFailure = c.WritesUntilFailure;
        Disk.FailFlush = c.FailFlush;

        EXPECT_EQ(MessageOf<EWriteError>([&] { Doc.Save(); }),
            "Cannot save file \"" + path + "\". " + c.Reason + ". The file is as it was before the save.");
        EXPECT_EQ(ScratchDir::ReadAll(path), stored);
        EXPECT_EQ(Doc.History().TopIndex(), 2);
        EXPECT_EQ(Doc.History().SavedIndex(), 0);
        EXPECT_TRUE(Doc.Modified());
        EXPECT_EQ(ShownBytes(), edited);

        Disk = {};
        Undo();
        Undo();
        EXPECT_EQ(ShownBytes(), stored);
        Doc.Save();
        EXPECT_EQ(ScratchDir::ReadAll(path), stored);
        EXPECT_FALSE(Doc.Modified());
    }
}

// The disk comes back: the same edits saved again reach the file whole.
TEST_F(DocumentFaultTest, SaveAfterAFailedOneWritesEveryEdit)
{
    const std::string path = Dir.Write("doc.bin", PatternBytes(64));
    Open(path, true);
    Edit(3, { 0x33 });
    Edit(40, { 0x44, 0x45, 0x46 });
    Disk.WritesUntilFailure = 1;
    EXPECT_THROW(Doc.Save(), EWriteError);
    Disk = {};
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(path), WithBytes(WithBytes(PatternBytes(64), 3, { 0x33 }), 40, { 0x44, 0x45, 0x46 }));
    EXPECT_FALSE(Doc.Modified());
}

// Three changed spans far apart: after the journal (one write and a flush), the save writes
// each span once, in address order.
class FailedSaveTest : public DocumentFaultTest
{
protected:
    // The file anew, open with the three edits.
    void Prepare()
    {
        Doc.Close();
        Disk = {};
        Path = Dir.Write("doc.bin", Stored);
        Open(Path, true);
        for (int64_t at : { 100, 1000, 3000 })
            Edit(at, { 0xE1, 0xE2, 0xE3, 0xE4 });
        Edited = ShownBytes();
    }
    bool JournalThere() const
    {
        TFileStream file(Path, TFileOpenMode::fmOpenRead);
        return std::filesystem::exists(TSaveJournal::PathFor(file, Path));
    }
    std::string Message(const std::string& AState) const { return "Cannot save file \"" + Path + "\". " + AState; }

    const TBytes Stored = PatternBytes(4096);
    TBytes Edited;
    std::string Path;
};

// A save stopped after it wrote the first span puts back that span and nothing else: not the
// span whose write failed, which it never changed (a transient error, or a full disk that
// took only part of a write: bytes already on the disk can be overwritten, new ones not).
TEST_F(FailedSaveTest, FailedSavePutsBackExactlyWhatItWrote)
{
    struct Case {
        const char* Name;
        int WritesUntilFailure;
        int64_t FullFrom;
        const char* Events;
    };
    // The journal and its flush, the first span, [the part of the second that fit], then the
    // put-back of the first span [and that part] and a flush.
    for (const Case& c : { Case { "second span's write fails once", 2, -1, "WFWWF" },
             Case { "disk full in the middle of the second span", -1, 1002, "WFWWWWF" } }) {
        SCOPED_TRACE(c.Name);
        Prepare();
        Disk.WritesUntilFailure = c.WritesUntilFailure;
        Disk.FailsOnce = true;
        Disk.FullFrom = c.FullFrom;
        EXPECT_EQ(MessageOf<ESaveFailed>([&] { Doc.Save(); }),
            Message("No space left on device. The file is as it was before the save."));
        EXPECT_EQ(Disk.Events, c.Events);
        EXPECT_EQ(ScratchDir::ReadAll(Path), Stored);
        EXPECT_FALSE(Doc.SaveUnfinished());
        EXPECT_FALSE(JournalThere());
        EXPECT_EQ(ShownBytes(), Edited);
        Disk = {};
        Doc.Save();
        EXPECT_EQ(ScratchDir::ReadAll(Path), Edited);
        Doc.Close();
    }
}

// The disk stops for good after the first span went out: the old bytes cannot be put back, the
// file holds part of the new bytes and the journal stays. Once the disk works again, each way
// of settling it leaves a whole file: put back (also what closing does) gives exactly the old
// file, the journal left behind finishes the save at the next opening, and a retry saves.
TEST_F(FailedSaveTest, SaveThatCannotPutBackStaysUnfinishedUntilSettled)
{
    enum class TSettle { PutBack, Close, LeaveJournal, Retry };
    for (TSettle settle : { TSettle::PutBack, TSettle::Close, TSettle::LeaveJournal, TSettle::Retry }) {
        SCOPED_TRACE(int(settle));
        Prepare();
        Disk.WritesUntilFailure = 2;
        Disk.DiesOnFailure = true;
        const std::string unfinished = Message("No space left on device. The file now holds part of the new bytes; "
                                               "the save will be completed from its journal when it is opened with "
                                               "room on the disk.");
        EXPECT_EQ(MessageOf<ESaveFailed>([&] { Doc.Save(); }), unfinished);
        EXPECT_TRUE(Doc.SaveUnfinished());
        EXPECT_TRUE(JournalThere());
        EXPECT_EQ(ScratchDir::ReadAll(Path), WithBytes(Stored, 100, { 0xE1, 0xE2, 0xE3, 0xE4 }));
        EXPECT_EQ(ShownBytes(), Edited);
        EXPECT_TRUE(Doc.Modified());
        // Our own writes are no other program's change.
        EXPECT_EQ(Doc.DiskChange(), TDiskChange::dcNone);
        // While the disk still fails, putting back fails the same way and changes nothing.
        EXPECT_EQ(MessageOf<ESaveFailed>([&] { Doc.PutBackOldBytes(); }), unfinished);
        EXPECT_TRUE(Doc.SaveUnfinished());

        Disk = {};
        TBytes expected = Stored;
        switch (settle) {
        case TSettle::PutBack:
            Doc.PutBackOldBytes();
            EXPECT_FALSE(Doc.SaveUnfinished());
            EXPECT_EQ(ShownBytes(), Edited);
            break;
        case TSettle::Close:
            break;
        case TSettle::LeaveJournal:
            Doc.LeaveJournal();
            expected = Edited;
            break;
        case TSettle::Retry:
            Doc.Save();
            EXPECT_FALSE(Doc.Modified());
            expected = Edited;
            break;
        }
        Doc.Close();
        EXPECT_EQ(JournalThere(), settle == TSettle::LeaveJournal);
        Open(Path, true);
        EXPECT_EQ(Doc.Recovery().Kind,
            settle == TSettle::LeaveJournal ? TSaveJournal::TRecovery::Finished : TSaveJournal::TRecovery::None);
        EXPECT_EQ(ScratchDir::ReadAll(Path), expected);
        EXPECT_FALSE(JournalThere());
        Doc.Close();
    }
}

// A save is not done until its bytes are on the disk: in place, the journal is written and
// flushed before the file's first write, and the file is flushed after its last; under another
// name, the new file is flushed after its last write.
TEST_F(DocumentFaultTest, SaveFlushesAfterItsLastWrite)
{
    Open(Dir.Write("doc.bin", PatternBytes(64)), true);
    Edit(5, { 0x55 });
    Doc.Save();
    EXPECT_EQ(Disk.Events, "WFWF");
    Disk.Events.clear();
    Edit(6, { 0x66 });
    Doc.Save(Dir.File("copy.bin"));
    ASSERT_FALSE(Disk.Events.empty());
    EXPECT_EQ(Disk.Events.back(), 'F');
    EXPECT_EQ(Disk.Events.find('F'), Disk.Events.size() - 1) << Disk.Events;
}

// A sparse document on a file system that has no room left: writing into a hole needs a new
// block, so the save fails like a full disk does, and works once there is room again.
TEST_F(DocumentFaultTest, SaveOnAFullFileSystemFailsAndWorksOnceThereIsRoom)
{
    TSmallFileSystem fs("size=256k");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = fs.File("sparse.bin");
    // The journal goes to the full disk too, so the save stops before it touches the file.
    const ScopedEnv state("XDG_STATE_HOME", fs.File("state").c_str());
    TJournalSeal::UserKey(); // made while there is room
    {
        std::ofstream(path).close();
        std::filesystem::resize_file(path, 128 * 1024);
    }
    Open(path);
    fs.Fill("filler");
    Edit(100 * 1024, { 0x77 });
    EXPECT_EQ(MessageOf<EWriteError>([&] { Doc.Save(); }),
        "Cannot save file \"" + path + "\". No space left on device. The file is as it was before the save.");
    EXPECT_TRUE(Doc.Modified());
    EXPECT_EQ(Doc.History().SavedIndex(), 0);
    EXPECT_EQ(ShownBytes()[100 * 1024], 0x77);

    std::filesystem::remove(fs.File("filler"));
    Doc.Save();
    EXPECT_FALSE(Doc.Modified());
    EXPECT_EQ(ScratchDir::ReadAll(path), WithBytes(TBytes(128 * 1024, 0), 100 * 1024, { 0x77 }));
}

// Save As onto a full file system, to a new name and over an existing file: the error names
// the target and the reason, the document stays on its file, whose bytes are untouched, an
// existing target keeps every byte, and no temporary file is left behind.
TEST_F(DocumentFaultTest, SaveAsOntoAFullFileSystemLeavesTheTargetAsItWas)
{
    TSmallFileSystem fs("size=64k");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const TBytes stored = PatternBytes(200 * 1024);
    const TBytes existing = TBytes(8 * 1024, 0xE5);
    const std::string path = Dir.Write("doc.bin", stored);
    for (bool targetExists : { false, true }) {
        SCOPED_TRACE(targetExists);
        const std::string target = fs.File("copy.bin");
        std::filesystem::remove(target);
        std::filesystem::remove(fs.File("filler"));
        if (targetExists) {
            std::ofstream(target, std::ios::binary)
                .write(reinterpret_cast<const char*>(existing.data()), std::streamsize(existing.size()));
            fs.Fill("filler");
        }
        Open(path);
        Edit(7, { 0x07 });
        EXPECT_EQ(MessageOf<EFCreateError>([&] { Doc.Save(target); }),
            "Cannot create file \"" + target + "\". No space left on device");
        EXPECT_EQ(std::filesystem::exists(target), targetExists);
        if (targetExists) {
            EXPECT_EQ(ScratchDir::ReadAll(target), existing);
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(fs.File("")))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected
            = targetExists ? std::vector<std::string> { "copy.bin", "filler" } : std::vector<std::string> {};
        EXPECT_EQ(left, expected);
        EXPECT_EQ(ScratchDir::ReadAll(path), stored);
        EXPECT_EQ(Doc.FilePath(), path);
        EXPECT_TRUE(Doc.Modified());
    }
    const std::string roomy = Dir.File("copy.bin");
    Doc.Save(roomy);
    EXPECT_EQ(ScratchDir::ReadAll(roomy), WithBytes(stored, 7, { 0x07 }));
}

// A file on a read-only mount opens read-only (even for root), cannot be saved in place once
// it has edits, and cannot be the target of Save As; saving it elsewhere works.
TEST_F(DocumentFaultTest, FileOnAReadOnlyMountOpensReadOnlyAndSavesOnlyElsewhere)
{
    TSmallFileSystem fs("size=64k");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = fs.File("doc.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out.write("0123456789", 10);
    }
    ASSERT_TRUE(fs.RemountReadOnly());
    Open(path);
    EXPECT_TRUE(Doc.ReadOnly());
    Edit(0, { 0, 0 });
    EXPECT_EQ(MessageOf<EWriteError>([&] { Doc.Save(); }),
        "Cannot save file \"" + path + "\". It is open read-only. The file is as it was before the save.");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Doc.Save(fs.File("new.bin")); }),
        "Cannot create file \"" + fs.File("new.bin") + "\". Read-only file system");
    const std::string rescue = Dir.File("rescue.bin");
    Doc.Save(rescue);
    EXPECT_EQ(ScratchDir::ReadAll(rescue), TBytes({ 0, 0, '2', '3', '4', '5', '6', '7', '8', '9' }));
}

// Another program cuts the file short, removes it or puts a new file under its name while it
// is open: reading on never fails or crashes and a shrunk file is noticed.
TEST_F(DocumentFaultTest, FileChangedUnderAnOpenDocumentReadsOn)
{
    enum class TChange { Truncated, Deleted, Replaced };
    for (TChange change : { TChange::Truncated, TChange::Deleted, TChange::Replaced }) {
        SCOPED_TRACE(int(change));
        const std::string path = Dir.Write("doc.bin", PatternBytes(300));
        Open(path);
        Edit(250, { 0xEE });
        if (change == TChange::Truncated) {
            ASSERT_EQ(truncate(path.c_str(), 100), 0);
        } else {
            ASSERT_EQ(unlink(path.c_str()), 0);
            if (change == TChange::Replaced)
                Dir.Write("doc.bin", TBytes(300, 0x11));
        }
        Doc.Buffer()->Invalidate();
        TBytes row(16);
        Doc.Buffer()->SetPosition(280);
        const int32_t got = Doc.Buffer()->Read(row.data(), 16);
        // The document keeps the size it was opened with: bytes cut off read as zeros, and
        // the document knows its file shrank.
        EXPECT_EQ(got, 16);
        EXPECT_EQ(Doc.ShrankOnDisk(), change == TChange::Truncated);
        if (change == TChange::Truncated) {
            EXPECT_EQ(row, TBytes(16, 0));
        }
        Doc.Close();
        std::filesystem::remove(path);
    }
}

// A scan (a search, a checksum) reads runs ahead on other threads: those past the end of a file
// cut short are read again the usual way, so the cut-off bytes read as zeros there as well, the
// edits lie over them and the document knows its file shrank.
TEST_F(DocumentFaultTest, AScanOfAFileCutShortReadsZerosPastTheCut)
{
    constexpr int64_t size = 8 << 20, cut = 5 << 20;
    for (const bool backward : { false, true }) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        const std::string path = Dir.Write("doc.bin", PatternBytes(size_t(size)));
        Open(path);
        Edit(cut + 1000, { 0xAB });
        ASSERT_EQ(truncate(path.c_str(), cut), 0);
        TBytes all(size_t(size), 0xEE);
        constexpr int32_t piece = 100000;
        for (int64_t done = 0; done < size;) {
            const auto n = int32_t(std::min<int64_t>(piece, size - done));
            const int64_t at = backward ? size - done - n : done;
            Doc.Buffer()->SetPosition(at);
            ASSERT_EQ(Doc.Buffer()->Read(all.data() + at, n), n);
            done += n;
        }
        TBytes expected = PatternBytes(size_t(cut));
        expected.resize(size_t(size), 0);
        expected[size_t(cut + 1000)] = 0xAB;
        EXPECT_EQ(all, expected);
        EXPECT_TRUE(Doc.ShrankOnDisk());
        Doc.Close();
        std::filesystem::remove(path);
    }
}

// Reads go through positioned reads, never a memory map: a map of a file that another program
// cuts short kills the reader with SIGBUS.
TEST_F(DocumentFaultTest, OpenDocumentIsNeverMappedIntoMemory)
{
    const std::string path = Dir.Write("mapped.bin", PatternBytes(1 << 16));
    Open(path);
    ShownBytes();
    TBytes row(16);
    Doc.OrigBuffer()->SetPosition(4096);
    Doc.OrigBuffer()->ReadBuffer(row.data(), 16);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find(path), std::string::npos) << line;
}

// Things that are not regular files are refused with a clear error at once: none of them may
// block the open (a FIFO without a writer) or be read without end (a device).
TEST_F(DocumentFaultTest, ThingsThatAreNotFilesAreRefusedWithoutHanging)
{
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string linkToFifo = Dir.File("link-to-pipe");
    ASSERT_EQ(symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    for (const std::string& path : { Dir.Path(), fifo, linkToFifo, std::string("/dev/zero"), std::string("/dev/full"),
             std::string("/dev/null") }) {
        SCOPED_TRACE(path);
        auto opening = std::async(std::launch::async, [&] {
            TDocumentFile doc;
            return MessageOf<EFOpenError>([&] { doc.OpenStream(path); });
        });
        ASSERT_EQ(opening.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the open hangs";
        const std::string message = opening.get();
        EXPECT_EQ(message.rfind("Cannot open file \"" + path + "\". ", 0), 0u) << message;
    }
}

// An empty file is a document like any other: nothing to show, nothing to save, and Save As
// makes another empty file.
TEST_F(DocumentFaultTest, EmptyFileOpensShowsNothingAndSaves)
{
    const std::string path = Dir.Write("empty.bin", {});
    Open(path);
    EXPECT_TRUE(Doc.Active());
    EXPECT_FALSE(Doc.ReadOnly());
    EXPECT_EQ(Doc.HighAddress(), 0);
    uint8_t byte = 0;
    Doc.Buffer()->SetPosition(0);
    EXPECT_EQ(Doc.Buffer()->Read(&byte, 1), 0);
    TRowChangeFlags flags;
    EXPECT_FALSE(flags.CalcRowHighlight(*Doc.Buffer(), *Doc.OrigBuffer(), 0, 16, 1));
    Doc.Save();
    const std::string copy = Dir.File("empty-copy.bin");
    Doc.Save(copy);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), 0u);
    EXPECT_EQ(Doc.FilePath(), copy);
}

// File names are bytes: a name that is not UTF-8 opens, saves, is a Save As target, and
// appears byte for byte in the error of a failed open.
TEST_F(DocumentFaultTest, NamesThatAreNotUtf8WorkAndAppearInErrors)
{
    const std::string latin1 = Dir.Write("caf\xE9.bin", PatternBytes(32));
    Open(latin1);
    Edit(1, { 0x01 });
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(latin1), WithBytes(PatternBytes(32), 1, { 0x01 }));
    const std::string target = Dir.File("\xFF\xFE-copy.bin");
    Edit(2, { 0x02 });
    Doc.Save(target);
    EXPECT_EQ(Doc.FilePath(), target);
    EXPECT_EQ(ScratchDir::ReadAll(target), WithBytes(WithBytes(PatternBytes(32), 1, { 0x01 }), 2, { 0x02 }));
    EXPECT_EQ(ScratchDir::ReadAll(latin1), WithBytes(PatternBytes(32), 1, { 0x01 }));

    const std::string missing = Dir.File("\x80missing.bin");
    TDocumentFile other;
    EXPECT_EQ(MessageOf<EFOpenError>([&] { other.OpenStream(missing); }),
        "Cannot open file \"" + missing + "\". No such file or directory");
}

} // namespace
