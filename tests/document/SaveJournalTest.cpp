// What an in-place save writes (the net changed spans, once, coalesced), how it is cancelled,
// and what opening a file does with the journal a save left behind: finish it, drop a torn one,
// keep aside one for a file changed since, and leave it alone for a read-only opener.
#include "document/TDocumentFile.h"
#include "tests/document/RecordEdit.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;

TBytes WithBytes(TBytes ABase, int64_t AAddr, const TBytes& ABytes)
{
    std::copy(ABytes.begin(), ABytes.end(), ABase.begin() + AAddr);
    return ABase;
}

class SaveJournalTest : public JournalFixture
{
protected:
    void Edit(TDocumentFile& ADoc, int64_t AAddr, TBytes ANew) { RecordEdit(ADoc, AAddr, std::move(ANew)); }
    void Touch(const std::string& APath, int64_t AAddr, uint8_t AByte)
    {
        int fd = ::open(APath.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, &AByte, 1, AAddr), 1);
        ::close(fd);
    }

    ScratchDir Dir;
    std::string Path = Dir.Write("doc.bin", PatternBytes(4096));
    std::string JournalPath() const { return JournalOf(Path); }
    TDocumentFile Doc;
};

// The file gets each changed span once: two records on one byte are one write, close edits are
// coalesced, far ones are separate writes, and a byte typed back to its stored value is not
// written at all (nor is a journal made for nothing).
TEST_F(SaveJournalTest, SaveWritesTheNetChangedSpansOnce)
{
    struct Case {
        const char* Name;
        std::vector<std::pair<int64_t, TBytes>> Edits;
        const char* Events;
    };
    const Case cases[] = {
        { "same byte twice", { { 10, { 0xA0 } }, { 10, { 0xAB } } }, "WFWF" },
        { "close together", { { 10, { 0xA0 } }, { 40, { 0xAB } } }, "WFWF" },
        { "far apart", { { 10, { 0xA0 } }, { 2000, { 0xAB } } }, "WFWWF" },
        { "typed back", { { 10, { 0xA0 } }, { 10, { 10 } } }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Close();
        const std::string path = Dir.Write("doc.bin", PatternBytes(4096));
        Open(Doc, path);
        TBytes expected = PatternBytes(4096);
        for (const auto& [addr, bytes] : c.Edits) {
            Edit(Doc, addr, bytes);
            expected = WithBytes(expected, addr, bytes);
        }
        Disk.Events.clear();
        Doc.Save();
        EXPECT_EQ(Disk.Events, c.Events);
        EXPECT_EQ(ScratchDir::ReadAll(path), expected);
        EXPECT_FALSE(Doc.Modified());
        EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    }
}

// A cancel before the first write leaves the file alone; a cancel after some spans were
// written puts their old bytes back. Either way the journal goes, the edits stay unsaved, and
// a later save writes them.
TEST_F(SaveJournalTest, CancelledSaveLeavesTheFileAsItWas)
{
    const TBytes original = PatternBytes(3 << 20);
    TBytes saved = original;
    std::fill(saved.begin() + (1 << 20), saved.begin() + (1 << 20) + 4096, 0x55);
    // Without an earlier save the undo store has the old bytes; after one, it has older ones
    // where that save wrote, and the rollback must not put those back.
    for (const bool savedBefore : { false, true })
        for (int cancelAt : { 1, 3, 4, 6 }) {
            SCOPED_TRACE(std::to_string(cancelAt) + (savedBefore ? " after an earlier save" : ""));
            Doc.Close();
            const std::string path = Dir.Write("doc.bin", original);
            Open(Doc, path);
            if (savedBefore) {
                Edit(Doc, 1 << 20, TBytes(4096, 0x55));
                Doc.Save();
            }
            const TBytes stored = ScratchDir::ReadAll(path);
            ASSERT_EQ(stored, savedBefore ? saved : original);
            Edit(Doc, 0, TBytes(3 << 20, 0x77)); // three chunks to plan, three to write
            int reports = 0;
            EXPECT_THROW(Doc.Save({}, [&](int64_t, int64_t) { return ++reports < cancelAt; }), EOperationCancelled);
            EXPECT_EQ(reports, cancelAt);
            EXPECT_EQ(ScratchDir::ReadAll(path), stored);
            EXPECT_FALSE(std::filesystem::exists(JournalPath()));
            EXPECT_TRUE(Doc.Modified());
            Doc.Save();
            EXPECT_EQ(ScratchDir::ReadAll(path), TBytes(3 << 20, 0x77));
        }
}

// A cancelled Save As removes its temporary file and leaves an existing target and the
// document as they were.
TEST_F(SaveJournalTest, CancelledSaveAsLeavesNoTemporaryFile)
{
    Open(Doc, Dir.Write("doc.bin", PatternBytes(3 << 20)));
    Edit(Doc, 5, { 0x55 });
    const std::string target = Dir.Write("target.bin", TBytes(10, 0x11));
    EXPECT_THROW(Doc.Save(target, [](int64_t ADone, int64_t) { return ADone < (2 << 20); }), EOperationCancelled);
    EXPECT_EQ(ScratchDir::ReadAll(target), TBytes(10, 0x11));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "doc.bin", "target.bin" }));
    EXPECT_EQ(Doc.FilePath(), Dir.File("doc.bin"));
    EXPECT_TRUE(Doc.Modified());
}

// A fill journals as its range and byte, not as its bytes.
TEST_F(SaveJournalTest, FillIsJournalledAsARange)
{
    const std::string path = Dir.Write("doc.bin", TBytes(4 << 20, 0));
    Open(Doc, path);
    Edit(Doc, 1000, TBytes(3 << 20, 0x77));
    LeaveJournalBehind(Doc);
    EXPECT_LT(std::filesystem::file_size(JournalPath()), 200u);
    TDocumentFile reopened;
    Open(reopened, path);
    EXPECT_EQ(reopened.Recovery().Kind, TSaveJournal::TRecovery::Finished);
    EXPECT_EQ(ScratchDir::ReadAll(path), WithBytes(TBytes(4 << 20, 0), 1000, TBytes(3 << 20, 0x77)));
}

// A fill of a pattern journals as its pattern and range too, for patterns of two bytes up to the
// longest a fill takes, starting and ending anywhere in the pattern and amid changed bytes that
// stay as they are; the interrupted save is finished exactly.
TEST_F(SaveJournalTest, PatternFillIsJournalledAsItsPattern)
{
    for (const size_t patternLen : { size_t(2), size_t(3), size_t(100), size_t(4096) }) {
        SCOPED_TRACE(patternLen);
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            std::filesystem::remove(entry.path());
        TBytes pattern(patternLen);
        for (size_t i = 0; i < patternLen; ++i)
            pattern[i] = uint8_t(0x31 + i % 13 + i / 13);
        const int64_t at = 1001, len = (3 << 20) + 2;
        TBytes expected(4 << 20, 0);
        for (int64_t i = 0; i < len; ++i)
            expected[size_t(at + i)] = pattern[size_t(i) % patternLen];
        const TBytes typed = PatternBytes(300);
        std::copy(typed.begin(), typed.end(), expected.begin() + 500);
        const std::string path = Dir.Write("doc.bin", TBytes(4 << 20, 0));
        Open(Doc, path);
        Doc.History().PushUndo(TUndoRec::Fill(at, len, pattern));
        Edit(Doc, 500, typed);
        LeaveJournalBehind(Doc);
        // A record per piece the save scans, each holding the pattern once, and the typed bytes.
        EXPECT_LT(std::filesystem::file_size(JournalPath()), 600 + 5 * patternLen);
        TDocumentFile reopened;
        Open(reopened, path);
        EXPECT_EQ(reopened.Recovery().Kind, TSaveJournal::TRecovery::Finished);
        EXPECT_TRUE(ScratchDir::ReadAll(path) == expected);
    }
}

// A document opened read-only leaves an interrupted save alone; made writable, it finishes it
// before anything of its own can be saved over the journal.
TEST_F(SaveJournalTest, BecomingWritableFinishesAnInterruptedSave)
{
    Open(Doc, Path);
    Edit(Doc, 100, { 0xAB, 0xCD });
    LeaveJournalBehind(Doc);
    TDocumentFile viewer;
    auto shown = viewer.Attach(viewer.OpenStream(Path, true), Path);
    EXPECT_EQ(viewer.Recovery().Kind, TSaveJournal::TRecovery::None);
    EXPECT_TRUE(std::filesystem::exists(JournalPath()));

    viewer.SetWritable(true);
    EXPECT_EQ(viewer.Recovery().Kind, TSaveJournal::TRecovery::Finished);
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    const TBytes saved = WithBytes(PatternBytes(4096), 100, { 0xAB, 0xCD });
    EXPECT_EQ(ScratchDir::ReadAll(Path), saved);
    EXPECT_EQ(viewer.DiskChange(), TDiskChange::dcNone) << "finishing the save is no other program's change";
    TBytes seen(2);
    shown->SetPosition(100);
    shown->ReadBuffer(seen.data(), 2);
    EXPECT_EQ(seen, (TBytes { 0xAB, 0xCD }));
}

// What the next open does with a journal left behind, by what happened to the file since.
TEST_F(SaveJournalTest, OpeningAFileWithAJournalFinishesDropsOrKeepsItAside)
{
    enum class TSince { Nothing, TornJournal, ByteNextToASpan, ByteFarAway, Resized, OpenedReadOnly };
    struct Case {
        TSince Since;
        TSaveJournal::TRecovery Kind;
        bool Saved; // the file holds the saved content after the open
        bool JournalLeft;
        bool KeptAside;
    };
    using R = TSaveJournal::TRecovery;
    const Case cases[] = {
        { TSince::Nothing, R::Finished, true, false, false },
        { TSince::TornJournal, R::Torn, false, false, false },
        { TSince::ByteNextToASpan, R::KeptAside, false, false, true },
        { TSince::ByteFarAway, R::Finished, true, false, false },
        { TSince::Resized, R::KeptAside, false, false, true },
        { TSince::OpenedReadOnly, R::None, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Since));
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            std::filesystem::remove(entry.path());
        const std::string path = Dir.Write("doc.bin", PatternBytes(4096));
        Open(Doc, path);
        Edit(Doc, 100, { 0xA1, 0xA2 });
        Edit(Doc, 3000, { 0xB1 });
        LeaveJournalBehind(Doc);
        TBytes before = PatternBytes(4096);
        switch (c.Since) {
        case TSince::TornJournal:
            std::filesystem::resize_file(JournalPath(), std::filesystem::file_size(JournalPath()) - 3);
            break;
        case TSince::ByteNextToASpan:
            Touch(path, 103, 0xEE);
            before[103] = 0xEE;
            break;
        case TSince::ByteFarAway:
            Touch(path, 2000, 0xEE);
            before[2000] = 0xEE;
            break;
        case TSince::Resized:
            std::filesystem::resize_file(path, 5000);
            before.resize(5000, 0);
            break;
        default:
            break;
        }
        TFileStream holder(
            path, c.Since == TSince::OpenedReadOnly ? TFileOpenMode::fmOpenReadWrite : TFileOpenMode::fmOpenRead);
        TDocumentFile reopened;
        Open(reopened, path);
        EXPECT_EQ(reopened.Recovery().Kind, c.Kind);
        const TBytes saved = WithBytes(WithBytes(before, 100, { 0xA1, 0xA2 }), 3000, { 0xB1 });
        EXPECT_EQ(ScratchDir::ReadAll(path), c.Saved ? saved : before);
        EXPECT_EQ(std::filesystem::exists(JournalPath()), c.JournalLeft);
        if (c.KeptAside) {
            const std::string& aside = reopened.Recovery().KeptAs;
            EXPECT_EQ(aside.rfind(FolderOf(JournalPath()) + "/set-aside/", 0), 0u) << aside;
            EXPECT_TRUE(std::filesystem::exists(aside));
        }
    }
}

} // namespace
