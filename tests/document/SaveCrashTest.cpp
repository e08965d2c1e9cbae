// Saves killed with SIGKILL part-way: a child process edits and saves a real file and kills
// itself at a chosen write (half-way through it, or right after it); the parent then opens the
// file through the document layer, which finishes an interrupted save, and finds exactly the
// content before the save or exactly the saved content.
#include "document/TDocumentFile.h"
#include "document/TJournalFolder.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;

std::uintmax_t FileSizeOf(const std::string& APath)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(APath, ec);
    return ec ? 0 : size;
}

constexpr size_t FileSize = 10 << 20;

// Where the killing stream stops its process, and what it counted on the way.
struct TKillPoint {
    int64_t Write = -1; // the write (0 = the first) at which to die; -1 = never
    bool HalfWritten = true; // die with half of it written, else with all of it written
    int64_t Writes = 0;
    // Writes up to and including the journal's last one: the journal is complete after them.
    int64_t JournalEnd = 0;
};
TKillPoint GKill;

// Reads a whole file in one go (the tests compare several MiB many times).
TBytes ReadAll(const std::string& APath)
{
    TBytes bytes(size_t(std::max<int64_t>(int64_t(FileSizeOf(APath)), 0)));
    FILE* f = std::fopen(APath.c_str(), "rb");
    if (f) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    return bytes;
}

bool IsJournal(const std::string& AName)
{
    return AName.size() > 16 && AName.compare(AName.size() - 16, 16, ".quillon-journal") == 0;
}

class TKillingFileStream : public TFileStream
{
public:
    using TFileStream::TFileStream;

protected:
    ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        const bool dies = GKill.Writes == GKill.Write;
        if (dies && GKill.HalfWritten) {
            TFileStream::SysPWrite(ABuffer, ACount / 2, AOffset);
            kill(getpid(), SIGKILL);
        }
        ++GKill.Writes;
        if (IsJournal(FileName()))
            GKill.JournalEnd = GKill.Writes;
        const ssize_t done = TFileStream::SysPWrite(ABuffer, ACount, AOffset);
        if (dies)
            kill(getpid(), SIGKILL);
        return done;
    }
};

// Records an edit as the page does; AShown is what the page shows (no window is read here:
// each read after an edit would refill the whole window).
void Edit(TDocumentFile& ADoc, TBytes& AShown, int64_t AAddr, TBytes ANew)
{
    TUndoRec r;
    r.AddrVA = AAddr;
    std::copy(ANew.begin(), ANew.end(), AShown.begin() + AAddr);
    r.Buff = std::move(ANew);
    ADoc.History().PushUndo(std::move(r));
}

// Typed digits at scattered places (two nibbles, two records each), a fill of 2 MiB, and an
// edit that is undone and redone; then the save, in place or under ASaveAs.
void EditAndSave(const std::string& APath, const std::string& ASaveAs)
{
    TDocumentFile doc;
    doc.StreamFactory = [](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        return std::make_unique<TKillingFileStream>(n, m, own);
    };
    auto shown = doc.Attach(doc.OpenStream(APath), APath);
    TBytes model = ReadAll(APath);
    for (int64_t i = 0; i < 40; ++i) {
        const int64_t addr = 4096 + i * 150001;
        Edit(doc, model, addr, { uint8_t(0xA0 | (i & 0xF)) });
        Edit(doc, model, addr, { uint8_t(0xAB + i) });
    }
    Edit(doc, model, 6 << 20, TBytes(2 << 20, 0));
    TBytes undone = model;
    Edit(doc, undone, 100, { 1, 2, 3, 4 });
    doc.History().Undo();
    doc.History().Redo();
    doc.Save(ASaveAs);
}

class SaveCrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A memory file system where there is one: every save flushes several times.
        if (std::filesystem::is_directory("/dev/shm"))
            setenv("TMPDIR", "/dev/shm", 1);
        Dir = std::make_unique<ScratchDir>();
        unsetenv("TMPDIR");
        Path = Dir->File("doc.bin");
        Target = Dir->File("target.bin");
    }

    // Runs the edits and the save here, without dying, and keeps what they wrote and counted.
    void DryRun(const std::string& ASaveAs)
    {
        Reset();
        GKill = {};
        EditAndSave(Path, ASaveAs);
        Writes = GKill.Writes;
        JournalEnd = GKill.JournalEnd;
        Saved = ReadAll(ASaveAs.empty() ? Path : ASaveAs);
        Reset();
    }

    // Journals in the user's state folder.
    static size_t JournalsLeft()
    {
        size_t n = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(TJournalFolder().Path(), ignored))
            n += IsJournal(entry.path().filename().string()) ? 1 : 0;
        return n;
    }

    std::set<std::string> FilesLeft() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir->Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    void Reset()
    {
        for (const auto& entry : std::filesystem::directory_iterator(Dir->Path()))
            std::filesystem::remove(entry.path());
        Dir->Write("doc.bin", Old);
        Dir->Write("target.bin", OldTarget);
    }

    // The kill points: every write of the save, each half-way and after it, thinned out evenly
    // to at most AMax of them.
    std::vector<TKillPoint> Points(size_t AMax) const
    {
        std::vector<TKillPoint> all;
        for (int64_t w = 0; w < Writes; ++w)
            for (bool half : { true, false })
                all.push_back({ w, half });
        std::vector<TKillPoint> some;
        for (size_t i = 0; i < std::min(AMax, all.size()); ++i)
            some.push_back(all[i * all.size() / std::min(AMax, all.size())]);
        return some;
    }

    // Forks a child that edits, saves and dies at APoint, having opened the file as AOpenAs
    // (by default its path); true when it died by SIGKILL.
    bool KilledAt(const TKillPoint& APoint, const std::string& ASaveAs, const std::string& AOpenAs = {})
    {
        const pid_t child = fork();
        if (child == 0) {
            GKill = {};
            GKill.Write = APoint.Write;
            GKill.HalfWritten = APoint.HalfWritten;
            EditAndSave(AOpenAs.empty() ? Path : AOpenAs, ASaveAs);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::unique_ptr<ScratchDir> Dir;
    std::string Path, Target;
    const TBytes Old = PatternBytes(FileSize);
    const TBytes OldTarget = TBytes(1000, 0x5A);
    TBytes Saved;
    int64_t Writes = 0, JournalEnd = 0;
};

TEST_F(SaveCrashTest, SaveInPlaceKilledAnywhereLeavesTheOldOrTheSavedContentOnReopen)
{
    DryRun({});
    ASSERT_NE(Saved, Old);
    ASSERT_GT(JournalEnd, 0);
    const std::vector<TKillPoint> points = Points(30);
    ASSERT_GE(points.size(), 20u);
    std::set<TSaveJournal::TRecovery> seen;
    for (const TKillPoint& p : points) {
        SCOPED_TRACE("write " + std::to_string(p.Write) + (p.HalfWritten ? " half-way" : " done"));
        ASSERT_TRUE(KilledAt(p, {})) << "the child was not killed";
        const TBytes left = ReadAll(Path);
        TDocumentFile doc;
        auto shown = doc.Attach(doc.OpenStream(Path), Path);
        seen.insert(doc.Recovery().Kind);
        doc.Close();
        // Until the journal is whole and flushed the file is untouched; from then on the save
        // is finished on the next open.
        const bool journalComplete = p.Write >= JournalEnd || (p.Write == JournalEnd - 1 && !p.HalfWritten);
        EXPECT_TRUE(ReadAll(Path) == (journalComplete ? Saved : Old))
            << (journalComplete ? "expected the saved content" : "expected the old content") << "; left "
            << (left == Old            ? "old"
                       : left == Saved ? "saved"
                                       : "mixed")
            << "; journal complete after write " << JournalEnd;
        EXPECT_EQ(
            doc.Recovery().Kind, journalComplete ? TSaveJournal::TRecovery::Finished : TSaveJournal::TRecovery::Torn);
        EXPECT_EQ(FilesLeft(), (std::set<std::string> { "doc.bin", "target.bin" }));
        EXPECT_EQ(JournalsLeft(), 0u) << "a journal was left behind";
        Reset();
    }
    EXPECT_EQ(seen.size(), 2u);
}

// A save killed once its journal is out is finished whichever name of the file opens it next:
// the one it was saved under, a symbolic link to it, its real path or a hard link.
TEST_F(SaveCrashTest, KilledSaveIsFinishedWhicheverNameOpensTheFileNext)
{
    DryRun({});
    const std::string soft = Dir->File("soft.bin"), hard = Dir->File("hard.bin");
    const std::pair<std::string, std::string> cases[]
        = { { soft, Path }, { soft, hard }, { hard, soft }, { Path, soft } };
    for (const auto& [savedAs, openedAs] : cases) {
        SCOPED_TRACE(savedAs + " then " + openedAs);
        Reset();
        ASSERT_EQ(symlink(Path.c_str(), soft.c_str()), 0);
        ASSERT_EQ(link(Path.c_str(), hard.c_str()), 0);
        ASSERT_TRUE(KilledAt({ JournalEnd, true }, {}, savedAs)) << "the child was not killed";
        ASSERT_NE(ReadAll(Path), Saved) << "the kill came too late to leave anything to finish";
        TDocumentFile doc;
        auto shown = doc.Attach(doc.OpenStream(openedAs), openedAs);
        EXPECT_EQ(doc.Recovery().Kind, TSaveJournal::TRecovery::Finished);
        doc.Close();
        EXPECT_TRUE(ReadAll(Path) == Saved);
        EXPECT_EQ(JournalsLeft(), 0u);
    }
}

TEST_F(SaveCrashTest, SaveAsKilledAnywhereLeavesTheTargetAsItWasOrComplete)
{
    DryRun(Target);
    ASSERT_EQ(Saved.size(), FileSize);
    const std::vector<TKillPoint> points = Points(30);
    ASSERT_GE(points.size(), 20u);
    for (const TKillPoint& p : points) {
        SCOPED_TRACE("write " + std::to_string(p.Write) + (p.HalfWritten ? " half-way" : " done"));
        ASSERT_TRUE(KilledAt(p, Target)) << "the child was not killed";
        const TBytes target = ReadAll(Target);
        EXPECT_TRUE(target == OldTarget || target == Saved) << "the target holds " << target.size() << " bytes";
        EXPECT_EQ(ReadAll(Path), Old);
        Reset();
    }
    // What a killed Save As leaves goes with the next Save As into that folder.
    ASSERT_TRUE(KilledAt(points[points.size() / 2], Target));
    ASSERT_GT(FilesLeft().size(), 2u) << "the killed save left no temporary file";
    TDocumentFile doc;
    auto shown = doc.Attach(doc.OpenStream(Path), Path);
    doc.Save(Dir->File("other.bin"));
    doc.Close();
    EXPECT_EQ(FilesLeft(), (std::set<std::string> { "doc.bin", "other.bin", "target.bin" }));
}

} // namespace
