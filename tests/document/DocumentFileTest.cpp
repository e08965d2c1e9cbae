// A document's file on real temporary files: read-only fallback, saving in place and under
// another name, the files Save As must never replace, failing disks, and files that change
// under an open document.
#include "document/TDocumentFile.h"
#include "tests/document/RecordEdit.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class DocumentFileTest : public ::testing::Test
{
protected:
    // Opens APath into ADoc and keeps the shown window, as the view would.
    void Open(TDocumentFile& ADoc, const std::string& APath)
    {
        Shown[&ADoc] = ADoc.Attach(ADoc.OpenStream(APath), APath);
    }
    std::vector<uint8_t> Read(TStream& AStream, int64_t AAddr, int64_t ALen)
    {
        std::vector<uint8_t> out(static_cast<size_t>(ALen));
        AStream.SetPosition(AAddr);
        AStream.ReadBuffer(out.data(), ALen);
        return out;
    }
    std::vector<uint8_t> ShownBytes(TDocumentFile& ADoc) { return Read(*ADoc.Buffer(), 0, ADoc.HighAddress()); }
    void Edit(TDocumentFile& ADoc, int64_t AAddr, std::vector<uint8_t> ANew)
    {
        RecordEdit(ADoc, AAddr, std::move(ANew));
    }
    void Undo(TDocumentFile& ADoc)
    {
        ADoc.History().Undo();
        ADoc.Refresh();
    }
    std::vector<uint8_t> WithBytes(std::vector<uint8_t> ABase, int64_t AAddr, std::vector<uint8_t> ABytes)
    {
        std::copy(ABytes.begin(), ABytes.end(), ABase.begin() + AAddr);
        return ABase;
    }
    // Puts every stream of ADoc (its file, the save journal, a Save As target) on FailingDisk.
    void UseFailingStreams(TDocumentFile& ADoc)
    {
        ADoc.StreamFactory = [this](const std::string& n, TFileOpenMode m, const TFileStream* own) {
            return std::make_unique<TFaultyFileStream>(n, m, own, &FailingDisk);
        };
    }

    ScratchDir Dir;
    std::string Path = Dir.Write("doc.bin", PatternBytes(300));
    TDocumentFile Doc;
    std::map<TDocumentFile*, std::unique_ptr<TBufferedStream>> Shown;
    TDisk FailingDisk;
};

TEST_F(DocumentFileTest, SecondDocumentOnAFileOpenReadWriteIsReadOnly)
{
    Open(Doc, Path);
    EXPECT_FALSE(Doc.ReadOnly());
    TDocumentFile second;
    Open(second, Path);
    EXPECT_TRUE(second.ReadOnly());
    EXPECT_EQ(ShownBytes(second), PatternBytes(300));
    Doc.Close();
    TDocumentFile third;
    Open(third, Path);
    EXPECT_FALSE(third.ReadOnly());
}

TEST_F(DocumentFileTest, MissingFileRaisesTheOpenMessageAndLeavesTheDocumentAsItWas)
{
    Open(Doc, Path);
    std::string missing = Dir.File("missing.bin");
    EXPECT_EQ(MessageOf<EFOpenError>([&] { Doc.OpenStream(missing); }),
        "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_TRUE(Doc.Active());
    EXPECT_EQ(Doc.FilePath(), Path);
}

TEST_F(DocumentFileTest, TypingUndoRedoSaveAndUndoAfterSave)
{
    Open(Doc, Path);
    Edit(Doc, 10, { 0xAB });
    EXPECT_EQ(ShownBytes(Doc)[10], 0xAB);
    EXPECT_EQ(Read(*Doc.OrigBuffer(), 10, 1)[0], 10);
    Undo(Doc);
    EXPECT_EQ(ShownBytes(Doc)[10], 10);
    Doc.History().Redo();
    Doc.Refresh();
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), WithBytes(PatternBytes(300), 10, { 0xAB }));
    EXPECT_FALSE(Doc.Modified());
    EXPECT_EQ(Read(*Doc.OrigBuffer(), 10, 1)[0], 0xAB);

    Undo(Doc);
    EXPECT_TRUE(Doc.Modified());
    EXPECT_EQ(ShownBytes(Doc)[10], 10);
    EXPECT_EQ(Read(*Doc.OrigBuffer(), 10, 1)[0], 0xAB);
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(300));
}

// Edit, save, undo past the save, edit elsewhere, save: the file holds what was shown.
// A page behind another tab gives its windows' memory back; shown again, it reads its pages anew
// with the edits laid over them.
TEST_F(DocumentFileTest, TrimmedWindowsHoldNothingAndReadTheEditsAgain)
{
    Open(Doc, Path);
    Edit(Doc, 10, { 0xAB });
    EXPECT_EQ(ShownBytes(Doc)[10], 0xAB);
    EXPECT_EQ(Read(*Doc.OrigBuffer(), 10, 1)[0], 10);
    EXPECT_GT(Doc.Buffer()->ResidentBytes(), 0);
    Doc.TrimWindows();
    EXPECT_EQ(Doc.Buffer()->ResidentBytes(), 0);
    EXPECT_EQ(Doc.OrigBuffer()->ResidentBytes(), 0);
    EXPECT_EQ(ShownBytes(Doc), WithBytes(PatternBytes(300), 10, { 0xAB }));
    EXPECT_EQ(Read(*Doc.OrigBuffer(), 10, 1)[0], 10);
}

TEST_F(DocumentFileTest, NewEditAfterUndoingPastTheSaveSavesWhatWasShown)
{
    Open(Doc, Path);
    Edit(Doc, 5, { 0x55 });
    Doc.Save();
    Undo(Doc);
    Edit(Doc, 200, { 0x77, 0x78 });
    auto shown = ShownBytes(Doc);
    EXPECT_EQ(shown, WithBytes(PatternBytes(300), 200, { 0x77, 0x78 }));
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), shown);
}

TEST_F(DocumentFileTest, SaveAsCopiesStoredBytesPlusEditsAndMovesTheDocument)
{
    Open(Doc, Path);
    Edit(Doc, 0, { 1, 2, 3 });
    std::string copy = Dir.File("copy.bin");
    Doc.Save(copy);
    EXPECT_EQ(ScratchDir::ReadAll(copy), WithBytes(PatternBytes(300), 0, { 1, 2, 3 }));
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(300));
    EXPECT_EQ(Doc.FilePath(), copy);
    EXPECT_FALSE(Doc.Modified());
    Edit(Doc, 299, { 0xEE });
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(copy).back(), 0xEE);
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(300));
    // The old file is free again: another document gets it writable.
    TDocumentFile other;
    Open(other, Path);
    EXPECT_FALSE(other.ReadOnly());
}

TEST_F(DocumentFileTest, SaveAsBiggerThanOneCopyBlockCopiesEverything)
{
    std::string big = Dir.Write("big.bin", PatternBytes(3 * 1024 * 1024 + 17));
    Open(Doc, big);
    Edit(Doc, 2 * 1024 * 1024, { 0xFF });
    std::string copy = Dir.File("bigcopy.bin");
    Doc.Save(copy);
    EXPECT_EQ(ScratchDir::ReadAll(copy), WithBytes(PatternBytes(3 * 1024 * 1024 + 17), 2 * 1024 * 1024, { 0xFF }));
}

// The document's own file under its own name, through a hard link and through a symbolic link.
TEST_F(DocumentFileTest, SaveAsNeverTargetsTheDocumentsOwnFile)
{
    Open(Doc, Path);
    Edit(Doc, 1, { 0xCC });
    std::string hard = Dir.File("hard.bin");
    std::string soft = Dir.File("soft.bin");
    ASSERT_EQ(link(Path.c_str(), hard.c_str()), 0);
    ASSERT_EQ(symlink(Path.c_str(), soft.c_str()), 0);
    for (const std::string& target : { Path, hard, soft }) {
        EXPECT_NE(MessageOf<EFCreateError>([&] { Doc.Save(target); }).find("Cannot create file \"" + target + "\". "),
            std::string::npos);
        EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(300)) << target;
        EXPECT_EQ(Doc.FilePath(), Path);
        EXPECT_TRUE(Doc.Modified());
    }
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path)[1], 0xCC);
}

// Replacing a file keeps what the user set up around it: a symbolic link stays a link to the
// file it named, which gets the new content, and the replaced file's permissions carry over.
TEST_F(DocumentFileTest, SaveAsThroughALinkReplacesTheFileItNamesWithItsPermissions)
{
    Open(Doc, Path);
    Edit(Doc, 2, { 0x22 });
    const std::string real = Dir.Write("real.bin", PatternBytes(10));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const std::string link = Dir.File("link.bin");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    Doc.Save(link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ScratchDir::ReadAll(real), WithBytes(PatternBytes(300), 2, { 0x22 }));
    EXPECT_EQ(std::filesystem::status(real).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    EXPECT_EQ(Doc.FilePath(), link);
}

TEST_F(DocumentFileTest, SaveAsNeverTruncatesAFileAnotherDocumentHolds)
{
    std::string held = Dir.Write("held.bin", PatternBytes(50));
    TDocumentFile other;
    Open(other, held);
    Open(Doc, Path);
    EXPECT_THROW(Doc.Save(held), EFCreateError);
    EXPECT_EQ(ScratchDir::ReadAll(held), PatternBytes(50));
    EXPECT_EQ(Doc.FilePath(), Path);
}

TEST_F(DocumentFileTest, FailedWriteOrFlushLeavesTheHistoryAndTheDocumentWorking)
{
    UseFailingStreams(Doc);
    Open(Doc, Path);
    Edit(Doc, 7, { 0x70 });
    auto shown = ShownBytes(Doc);
    for (bool flush : { false, true }) {
        FailingDisk.WritesUntilFailure = flush ? -1 : 0;
        FailingDisk.FailFlush = flush;
        EXPECT_EQ(MessageOf<EWriteError>([&] { Doc.Save(); }),
            "Cannot save file \"" + Path + "\". " + (flush ? "Input/output error" : "No space left on device")
                + ". The file is as it was before the save.");
        EXPECT_EQ(Doc.History().SavedIndex(), 0);
        EXPECT_EQ(Doc.History().TopIndex(), 1);
        EXPECT_TRUE(Doc.Modified());
        EXPECT_EQ(ShownBytes(Doc), shown);
    }
    FailingDisk.FailFlush = false;
    Doc.Save();
    EXPECT_FALSE(Doc.Modified());
    EXPECT_EQ(ScratchDir::ReadAll(Path), shown);
}

TEST_F(DocumentFileTest, ReadOnlyDocumentWithEditsFailsInPlaceButSavesUnderAnotherName)
{
    TDocumentFile holder;
    Open(holder, Path);
    Open(Doc, Path);
    ASSERT_TRUE(Doc.ReadOnly());
    Doc.Save(); // nothing pending: nothing to write
    Edit(Doc, 0, { 0, 0, 0 });
    EXPECT_EQ(MessageOf<EWriteError>([&] { Doc.Save(); }),
        "Cannot save file \"" + Path + "\". It is open read-only. The file is as it was before the save.");
    EXPECT_TRUE(Doc.Modified());
    std::string copy = Dir.File("rescued.bin");
    Doc.Save(copy);
    EXPECT_EQ(ScratchDir::ReadAll(copy), WithBytes(PatternBytes(300), 0, { 0, 0, 0 }));
    EXPECT_TRUE(Doc.ReadOnly());
}

// Another program shrank, grew, rewrote, removed or replaced the file: saving in place asks
// first (the changed-file error says so, and whether overwriting in place is still possible),
// and Save As always works as the way out, with the bytes the page shows.
TEST_F(DocumentFileTest, FileChangedOnDiskIsRefusedInPlaceAndSavesUnderAnotherName)
{
    enum class TChange { Shrunk, Grown, Rewritten, Removed, Replaced };
    struct Case {
        TChange Change;
        TDiskChange Seen;
        bool SizeUnchanged;
    };
    for (const Case& c : { Case { TChange::Shrunk, TDiskChange::dcResized, false },
             Case { TChange::Grown, TDiskChange::dcResized, false },
             Case { TChange::Rewritten, TDiskChange::dcWritten, true },
             Case { TChange::Removed, TDiskChange::dcReplaced, false },
             Case { TChange::Replaced, TDiskChange::dcReplaced, false } }) {
        SCOPED_TRACE(int(c.Change));
        const std::string path = Dir.Write("changed.bin", PatternBytes(300));
        TDocumentFile doc;
        Open(doc, path);
        Edit(doc, 250, { 0x99 });
        const auto shown = ShownBytes(doc);
        switch (c.Change) {
        case TChange::Shrunk:
            ASSERT_EQ(truncate(path.c_str(), 100), 0);
            break;
        case TChange::Grown:
            ASSERT_EQ(truncate(path.c_str(), 400), 0);
            break;
        case TChange::Rewritten: {
            int fd = ::open(path.c_str(), O_WRONLY);
            ASSERT_EQ(pwrite(fd, "xy", 2, 20), 2);
            const timespec later[2] = { { 0, UTIME_OMIT }, { 1, 0 } };
            futimens(fd, later);
            ::close(fd);
            break;
        }
        case TChange::Removed:
            ASSERT_EQ(unlink(path.c_str()), 0);
            break;
        case TChange::Replaced:
            ASSERT_EQ(unlink(path.c_str()), 0);
            Dir.Write("changed.bin", PatternBytes(300));
            break;
        }
        EXPECT_EQ(doc.DiskChange(), c.Seen);
        bool sizeUnchanged = !c.SizeUnchanged;
        EXPECT_EQ(MessageOf<EFileChanged>([&] {
            try {
                doc.Save();
            } catch (const EFileChanged& e) {
                sizeUnchanged = e.SizeUnchanged();
                throw;
            }
        }),
            "File \"" + path + "\" was changed by another program since it was opened.");
        EXPECT_EQ(sizeUnchanged, c.SizeUnchanged);
        EXPECT_TRUE(doc.Modified());
        const std::string rescue = Dir.File("rescue.bin");
        doc.Save(rescue);
        auto expected = shown;
        if (c.Change == TChange::Shrunk) {
            // The bytes cut off are the zeros the page shows; the edit stays.
            std::fill(expected.begin() + 100, expected.end(), 0);
            expected[250] = 0x99;
        }
        if (c.Change == TChange::Rewritten) {
            expected[20] = 'x';
            expected[21] = 'y';
        }
        EXPECT_EQ(ScratchDir::ReadAll(rescue), expected);
        EXPECT_FALSE(doc.Modified());
        doc.Close();
        std::filesystem::remove(rescue);
        std::filesystem::remove(path);
    }
}

// Overwrite: the user takes the file as another program left it and saves over it; only the
// user's bytes are written, the other program's bytes elsewhere stay.
TEST_F(DocumentFileTest, AcceptingTheDiskStateSavesOverBytesAnotherProgramWrote)
{
    Open(Doc, Path);
    Edit(Doc, 10, { 0xAA });
    int fd = ::open(Path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "\x55", 1, 200), 1);
    const timespec later[2] = { { 0, UTIME_OMIT }, { 1, 0 } };
    futimens(fd, later);
    ::close(fd);
    EXPECT_THROW(Doc.Save(), EFileChanged);
    Doc.AcceptDiskState();
    EXPECT_EQ(Doc.DiskChange(), TDiskChange::dcNone);
    EXPECT_EQ(ShownBytes(Doc)[200], 0x55);
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), WithBytes(WithBytes(PatternBytes(300), 10, { 0xAA }), 200, { 0x55 }));
}

// A sparse 3 GiB file: an edit above 2^31 is shown through the window at once, and saved there.
TEST_F(DocumentFileTest, EditAboveTwoGigabytesIsShownAtOnceAndSaved)
{
    std::string big = Dir.File("sparse.bin");
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
    ::close(fd);
    Open(Doc, big);
    const int64_t addr = (1LL << 31) + 12345;
    EXPECT_EQ(Read(*Doc.Buffer(), addr, 1)[0], 0);
    Edit(Doc, addr, { 0x5A });
    EXPECT_EQ(Read(*Doc.Buffer(), addr - 1, 3), (std::vector<uint8_t> { 0, 0x5A, 0 }));
    Doc.Save();
    TFileStream check(big, TFileOpenMode::fmOpenRead);
    EXPECT_EQ(Read(check, addr, 1)[0], 0x5A);
}

// Switching an open document between read-only and writable keeps it, and its edits, in place.
TEST_F(DocumentFileTest, SetWritableSwapsTheHandleAndKeepsTheHistory)
{
    const std::string path = Dir.Write("w.bin", PatternBytes(64));
    TDocumentFile doc;
    Shown[&doc] = doc.Attach(doc.OpenStream(path, true), path);
    ASSERT_TRUE(doc.ReadOnly());

    doc.SetWritable(true);
    EXPECT_FALSE(doc.ReadOnly());
    Edit(doc, 3, { 0xEE });
    TDocumentFile other;
    Shown[&other] = other.Attach(other.OpenStream(path), path);
    EXPECT_TRUE(other.ReadOnly()) << "the writable document holds the lock";
    EXPECT_THROW(other.SetWritable(true), EFOpenError);
    EXPECT_TRUE(other.ReadOnly());

    doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(path), WithBytes(PatternBytes(64), 3, { 0xEE }));
    doc.SetWritable(false);
    EXPECT_TRUE(doc.ReadOnly());
    EXPECT_EQ(ShownBytes(doc), WithBytes(PatternBytes(64), 3, { 0xEE }));
    other.SetWritable(true);
    EXPECT_FALSE(other.ReadOnly()) << "read-only let go of the lock";
}

TEST_F(DocumentFileTest, SetWritableRefusesAFilePutInPlaceOfTheOpenOne)
{
    const std::string path = Dir.Write("r.bin", PatternBytes(64));
    TDocumentFile doc;
    Shown[&doc] = doc.Attach(doc.OpenStream(path, true), path);
    std::filesystem::remove(path);
    Dir.Write("r.bin", PatternBytes(64));
    EXPECT_EQ(MessageOf<EFOpenError>([&] { doc.SetWritable(true); }),
        "Cannot open file \"" + path + "\". It was replaced by another file since it was opened.");
    EXPECT_TRUE(doc.ReadOnly());
}

} // namespace
