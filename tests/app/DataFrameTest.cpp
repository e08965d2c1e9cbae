// The document page on real temporary files: opening with the read-only fallback and the address
// width, typing through the view, undo and redo with the caret, saving, the red change marks on
// a recording canvas, fills by zeros, bookmarks, and files that change under an open page.
#include "app/TQtClipboard.h"
#include "app/TUiTranslation.h"
#include "app/uDataFrame.h"
#include "platform/THexViewWidget.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ScratchDir.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr TColor Red = RGB(255, 0, 0);

std::string SparseFile(const ScratchDir& ADir, const std::string& AName, int64_t ASize)
{
    std::string path = ADir.File(AName);
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, ASize), 0);
    ::close(fd);
    return path;
}

class DataFrameTest : public ::testing::Test
{
protected:
    DataFrameTest()
    {
        Page.resize(900, 600);
        Page.show();
        QObject::connect(&Page, &TPageFrame::CaptionChanged, [this](const QString& c) { Captions << c; });
    }

    void Open(const std::string& APath) { Page.OpenFile(QString::fromStdString(APath)); }
    TKvHexView& View() { return *Page.HexView(); }
    std::vector<uint8_t> Shown(int64_t AAddr, int64_t ALen)
    {
        std::vector<uint8_t> out(static_cast<size_t>(ALen));
        View().DataStream()->SetPosition(AAddr);
        View().DataStream()->ReadBuffer(out.data(), ALen);
        return out;
    }
    // Saves on ADisk, armed to fail and then die, so the save can neither finish nor put the old
    // bytes back; its journal is left on purpose and the page closed, as after a crash.
    void SaveOnADyingDiskAndLeaveTheJournal(TDisk& ADisk)
    {
        ADisk.DiesOnFailure = true;
        EXPECT_THROW(Page.Save(), EWriteError);
        ASSERT_TRUE(Page.Document().SaveUnfinished());
        Page.Document().LeaveJournal();
        Page.Close();
        ADisk = {};
    }
    // Types AKeys at the caret in AColumn of row ARow, character AChar.
    void Type(TColumnType AColumn, int64_t ARow, int32_t AChar, const std::u16string& AKeys)
    {
        View().SetCaretPos(AColumn, ARow, AChar);
        for (char16_t k : AKeys)
            View().EditChar(k);
    }
    std::unique_ptr<RecordingCanvas> Paint()
    {
        auto canvas = std::make_unique<RecordingCanvas>(TRect { 0, 0, 900, 600 });
        View().Paint(*canvas);
        return canvas;
    }
    static std::vector<std::u16string> RedTexts(const RecordingCanvas& ACanvas)
    {
        std::vector<std::u16string> out;
        for (const TCanvasRecord* r : ACanvas.OpsOf(TCanvasOp::ExtTextOut))
            if (r->Font.Color == Red)
                out.push_back(r->Text);
        return out;
    }
    static std::vector<TRect> RedBars(const RecordingCanvas& ACanvas)
    {
        std::vector<TRect> out;
        for (const TCanvasRecord* r : ACanvas.OpsOf(TCanvasOp::PatBlt))
            if (r->Brush.Color == Red)
                out.push_back(r->Rect);
        return out;
    }

    ScratchDir Dir;
    std::string Path = Dir.Write("doc.bin", PatternBytes(100));
    TPageFrame Page;
    QStringList Captions;
};

// Every size of file, the empty one included, has its address column headed, in the window's
// language, and the column is never narrower than its caption.
TEST_F(DataFrameTest, AddressWidthAndCaptionFollowTheFileSizeInEitherLanguage)
{
    struct Case {
        int64_t size;
        TAddressMode mode;
        std::u16string chinese;
        std::u16string english;
    } cases[] = {
        { 0, TAddressMode::am8bit, u"地址", u"Addr" },
        { 3, TAddressMode::am8bit, u"地址", u"Addr" },
        { 255, TAddressMode::am8bit, u"地址", u"Addr" },
        { 256, TAddressMode::am16bit, u"地址", u"Addr" },
        { 65535, TAddressMode::am16bit, u"地址", u"Addr" },
        { 65536, TAddressMode::am32bit, u"地址", u"Address" },
        { 2147483647LL, TAddressMode::am32bit, u"地址", u"Address" },
        { 2147483648LL, TAddressMode::am64bit, u"地址", u"Address" },
    };
    for (bool english : { false, true }) {
        std::optional<TUiTranslation> translation;
        if (english)
            translation.emplace(TUiLanguage::English);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.size) + (english ? " english" : " chinese"));
            const std::u16string caption = english ? c.english : c.chinese;
            Open(SparseFile(Dir, "size" + std::to_string(c.size), c.size));
            EXPECT_EQ(View().AddressMode(), c.mode);
            EXPECT_EQ(View().Header().GetColCaption(TColumnType::ctAddress), caption);
            EXPECT_GE(View().Header().GetColWidth(TColumnType::ctAddress),
                View().GetMeasureCanvas()->TextWidth(caption) + 2 * View().TextMargin());
            EXPECT_NE(Paint()->FindText(caption), nullptr) << "the header is drawn";
            Page.Close();
        }
    }
}

// The columns are named in the window's language and renamed when the language changes under
// an open page; the values shown as addresses are headed too.
TEST_F(DataFrameTest, ColumnCaptionsFollowTheWindowsLanguage)
{
    Open(SparseFile(Dir, "three", 3));
    const auto captions = [this] {
        const TCustomHexViewHeader& h = View().Header();
        return std::vector<std::u16string> { h.GetColCaption(TColumnType::ctAddress),
            h.GetColCaption(TColumnType::ctOpcode), h.GetColCaption(TColumnType::ctDescription) };
    };
    const std::vector<std::u16string> chinese { u"地址", u"值", u"描述" };
    EXPECT_EQ(captions(), chinese);
    {
        const TUiTranslation translation(TUiLanguage::English);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        EXPECT_EQ(captions(), (std::vector<std::u16string> { u"Addr", u"Value", u"Description" }));
        EXPECT_NE(Paint()->FindText(u"Description"), nullptr);
        View().SetByteViewMode(TByteViewMode::bvmAddress);
        EXPECT_NE(Paint()->FindText(u"Value"), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(captions(), chinese);
    EXPECT_NE(Paint()->FindText(u"值"), nullptr);
}

TEST_F(DataFrameTest, OpenNamesTheTabAndCloseMakesThePageInactive)
{
    Open(Path);
    EXPECT_TRUE(Page.Active());
    EXPECT_TRUE(Page.FileMode());
    EXPECT_EQ(Page.FileName(), "doc.bin");
    EXPECT_EQ(Captions, QStringList { "doc.bin" });
    EXPECT_EQ(View().DataStream()->Size(), 100);
    Page.Close();
    EXPECT_FALSE(Page.Active());
    EXPECT_EQ(View().DataStream(), nullptr);
    Page.Close();
    EXPECT_FALSE(Page.Modifyed());
}

TEST_F(DataFrameTest, MissingFileRaisesAndLeavesThePageAsItWas)
{
    Open(Path);
    EXPECT_THROW(Open(Dir.File("missing.bin")), EFOpenError);
    EXPECT_TRUE(Page.Active());
    EXPECT_EQ(Page.FileName(), "doc.bin");
}

TEST_F(DataFrameTest, SecondPageOnAFileOpenReadWriteIsReadOnlyAndTypingChangesNothing)
{
    Open(Path);
    EXPECT_FALSE(Page.ReadOnly());
    EXPECT_FALSE(View().ReadOnly());
    TPageFrame second;
    second.OpenFile(QString::fromStdString(Path));
    EXPECT_TRUE(second.ReadOnly());
    EXPECT_TRUE(second.HexView()->ReadOnly());
    second.HexView()->SetCaretPos(TColumnType::ctOpcode, 0, 0);
    second.HexView()->EditChar(u'F');
    EXPECT_FALSE(second.UndoPresent());
    EXPECT_FALSE(second.Modifyed());
}

// A read-only page tells why: every refused key says so in the status bar, and saving in place
// says who holds the file instead of a bare write error.
TEST_F(DataFrameTest, ReadOnlyPageExplainsItselfWhenTypedIntoAndSaved)
{
    Open(Path);
    TPageFrame second;
    QStringList notes;
    second.OnStatusMessage = [&](const QString& AText) { notes << AText; };
    second.OpenFile(QString::fromStdString(Path));
    ASSERT_TRUE(second.ReadOnly());
    EXPECT_EQ(second.ReadOnlyReason(), QStringLiteral("another page or program holds it"));
    EXPECT_TRUE(notes.isEmpty());
    for (char key : { 'A', 'B' }) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key - 'A'), Qt::NoModifier, QString(QChar(key)));
        QCoreApplication::sendEvent(second.HexViewWidget(), &press);
    }
    const QString note = "\"doc.bin\" is read-only: another page or program holds it.";
    EXPECT_EQ(notes, (QStringList { note, note })) << "each refused key says why";

    second.HexView()->SetSelStart(0);
    second.HexView()->SetSelEnd(3);
    // A fill is recorded all the same: Save As can keep it, saving in place cannot.
    second.FillZeros();
    EXPECT_TRUE(second.Modifyed());
    EXPECT_EQ(notes.size(), 2);
    try {
        second.Save();
        FAIL() << "saving a read-only page in place must fail";
    } catch (const EWriteError& E) {
        EXPECT_EQ(std::string(E.what()),
            "Cannot save \"doc.bin\": it is open read-only because another page or program holds it. Use Save As "
            "to save it under another name.");
    }
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));
    EXPECT_FALSE(Page.ReadOnly());
    EXPECT_EQ(Page.ReadOnlyReason(), QString());
}

TEST_F(DataFrameTest, HoldsFileKnowsItsFileThroughALink)
{
    const std::string link = Dir.File("link.bin");
    std::filesystem::create_symlink(Path, link);
    EXPECT_FALSE(Page.HoldsFile(QString::fromStdString(Path)));
    Open(Path);
    EXPECT_TRUE(Page.HoldsFile(QString::fromStdString(link)));
    EXPECT_FALSE(Page.HoldsFile(QString::fromStdString(Dir.Write("other.bin", PatternBytes(4)))));
    EXPECT_FALSE(Page.HoldsFile(QString::fromStdString(Dir.File("missing.bin"))));
}

// NFS without a lock daemon, FUSE and some mounts refuse every lock: the page opens for writing
// and says it holds no lock.
TEST_F(DataFrameTest, FileSystemWithoutLocksOpensWritableAndSaysSo)
{
    TFileStream::SysLock = [](int) {
        errno = ENOLCK;
        return -1;
    };
    QStringList notes;
    Page.OnStatusMessage = [&](const QString& AText) { notes << AText; };
    Open(Path);
    TFileStream::SysLock = nullptr;
    EXPECT_FALSE(Page.ReadOnly());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().startsWith(QStringLiteral("\"doc.bin\" is open for writing without a lock")));
    Type(TColumnType::ctOpcode, 0, 0, u"AB");
    Page.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path)[0], 0xAB);
}

TEST_F(DataFrameTest, TypingUndoRedoSaveAndUndoAfterSave)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 1, 0, u"A");
    EXPECT_EQ(Shown(16, 1)[0], 0xA0);
    EXPECT_TRUE(Page.Modifyed());
    EXPECT_TRUE(Page.UndoPresent());
    EXPECT_EQ(View().CaretPosData().CharIndex, 1);

    Page.Undo();
    EXPECT_EQ(Shown(16, 1)[0], 0x10);
    EXPECT_FALSE(Page.Modifyed());
    EXPECT_EQ(View().CaretPosData().RowIndex, 1);
    EXPECT_EQ(View().CaretPosData().CharIndex, 0);
    EXPECT_TRUE(Page.RedoPresent());
    Page.Redo();
    EXPECT_EQ(Shown(16, 1)[0], 0xA0);
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));

    Page.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path)[16], 0xA0);
    EXPECT_FALSE(Page.Modifyed());
    EXPECT_TRUE(RedBars(*Paint()).empty());

    Page.Undo();
    EXPECT_TRUE(Page.Modifyed());
    EXPECT_EQ(Shown(16, 1)[0], 0x10);
    EXPECT_EQ(RedBars(*Paint()).size(), 1u);
    Page.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));
}

TEST_F(DataFrameTest, TwoEditsOfOneByteAndANewEditDropsTheRedoTail)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 4, u"E");
    Type(TColumnType::ctOpcode, 0, 4, u"D");
    EXPECT_EQ(Shown(2, 1)[0], 0xD2);
    Page.Undo();
    EXPECT_EQ(Shown(2, 1)[0], 0xE2);
    EXPECT_TRUE(Page.RedoPresent());
    Type(TColumnType::ctOpcode, 0, 0, u"9");
    EXPECT_FALSE(Page.RedoPresent());
    EXPECT_EQ(Shown(0, 3), (std::vector<uint8_t> { 0x90, 1, 0xE2 }));
}

// Edit, save, undo past the save, edit elsewhere, save: the file holds what was shown.
TEST_F(DataFrameTest, NewEditAfterUndoingPastTheSaveSavesWhatWasShown)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"F");
    Page.Save();
    Page.Undo();
    Type(TColumnType::ctOpcode, 2, 0, u"C");
    auto shown = Shown(0, 100);
    EXPECT_EQ(shown[0], 0x00);
    EXPECT_EQ(shown[32], 0xC0);
    Page.Save();
    EXPECT_EQ(ScratchDir::ReadAll(Path), shown);
}

TEST_F(DataFrameTest, ChangedByteIsDrawnRedWithARedBarOnItsRow)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 1, 2, u"A"); // byte 17: 11 -> A1
    auto canvas = Paint();
    auto texts = RedTexts(*canvas);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"A1"), texts.end());
    ASSERT_EQ(RedBars(*canvas).size(), 1u);
    const TRect bar = RedBars(*canvas)[0];
    // Near the right edge of the work-space column, the first column: the view hands the
    // column's text rectangle, one text margin narrower than the column.
    EXPECT_EQ(bar.Left, View().Header().GetColWidth(TColumnType::ctWorkSpace) - View().ToDpi(6));
    EXPECT_EQ(bar.Width(), View().ToDpi(4));
    EXPECT_EQ(bar.Top, View().GetRowTop(1) + View().ScrollOffset().Y);
    EXPECT_EQ(bar.Height(), View().RowHeight());
}

// The real widget, rendered: pure red pixels appear in the work-space column only with a change.
TEST_F(DataFrameTest, RenderedPageShowsTheRedBarOnlyForAChangedRow)
{
    Open(Path);
    auto redPixels = [this] {
        QImage image = Page.grab().toImage();
        int count = 0;
        const int right = View().Header().GetColWidth(TColumnType::ctWorkSpace);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < right && x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    EXPECT_EQ(redPixels(), 0);
    Type(TColumnType::ctOpcode, 2, 0, u"F");
    EXPECT_EQ(redPixels(), View().ToDpi(4) * View().RowHeight());
}

TEST_F(DataFrameTest, SixteenBitModeColoursTheWholeValueAndItsTwoCharactersRed)
{
    std::vector<uint8_t> bytes(64, 0x41);
    Open(Dir.Write("letters.bin", bytes));
    View().SetByteViewMode(TByteViewMode::bvmHex16);
    View().Encoder().SetEncodeType(TCharEncoderType::cetAscii);
    Type(TColumnType::ctOpcode, 0, 7, u"2"); // value at bytes 2..3: 4141 -> 4142, byte 2 changes
    EXPECT_EQ(Shown(2, 2), (std::vector<uint8_t> { 0x42, 0x41 }));
    auto texts = RedTexts(*Paint());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"4142"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"BA"), texts.end());
}

TEST_F(DataFrameTest, EditingAByteBackToItsOldValueShowsNoMarkButStaysModified)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 1, u"F");
    Type(TColumnType::ctOpcode, 0, 1, u"0");
    EXPECT_EQ(Shown(0, 1)[0], 0x00);
    EXPECT_TRUE(Page.Modifyed());
    auto canvas = Paint();
    EXPECT_TRUE(RedBars(*canvas).empty());
    EXPECT_TRUE(RedTexts(*canvas).empty());
}

TEST_F(DataFrameTest, TextColumnEditsThroughThePage)
{
    Open(Path);
    View().Encoder().SetEncodeType(TCharEncoderType::cetAscii);
    Type(TColumnType::ctDescription, 0, 3, u"\rZ");
    EXPECT_EQ(Shown(3, 2), (std::vector<uint8_t> { 0x0D, 'Z' }));
    Page.Undo();
    EXPECT_EQ(Shown(3, 2), (std::vector<uint8_t> { 0x0D, 4 }));
}

TEST_F(DataFrameTest, FillByZerosToTheEndShowsZerosFromAWindowStartingInsideIt)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 5, 0, u"7"); // byte 80 shown as 70 before the fill
    View().SelectAddressRange(99, 60);
    Page.FillZeros();
    EXPECT_EQ(Page.History().Count(), 2);
    EXPECT_TRUE(Page.History().Item(1).IsFill());
    EXPECT_EQ(Page.History().Item(1).Len(), 40);
    auto* stream = View().DataStream();
    stream->Seek(1000, TSeekOrigin::soBeginning); // empties the window
    EXPECT_EQ(Shown(75, 25), std::vector<uint8_t>(25, 0));
    EXPECT_EQ(Shown(59, 2), (std::vector<uint8_t> { 59, 0 }));
    Page.Undo();
    EXPECT_EQ(Shown(80, 1)[0], 0x70);
}

TEST_F(DataFrameTest, EditAboveTwoGigabytesIsShownAtOnce)
{
    Open(SparseFile(Dir, "big.bin", 3LL << 30));
    const int64_t addr = (1LL << 31) + 0x40;
    const int64_t row = View().AddressToRowIndex(addr);
    View().FocusOnAddress(addr, TCaretChangeMode::ccmNone);
    Type(TColumnType::ctOpcode, row, 0, u"B");
    EXPECT_EQ(Shown(addr, 1)[0], 0xB0);
    EXPECT_EQ(RedBars(*Paint()).size(), 1u);
}

TEST_F(DataFrameTest, SaveAsMovesThePageToTheNewFileWithStoredBytesPlusEdits)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"1");
    std::string copy = Dir.File("copy.bin");
    Page.Save(QString::fromStdString(copy));
    auto expected = PatternBytes(100);
    expected[0] = 0x10;
    EXPECT_EQ(ScratchDir::ReadAll(copy), expected);
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));
    EXPECT_EQ(Page.FileName(), "copy.bin");
    EXPECT_EQ(Captions, (QStringList { "doc.bin", "copy.bin" }));
    EXPECT_FALSE(Page.Modifyed());
    EXPECT_THROW(Page.Save(QString::fromStdString(copy)), EFCreateError);
}

// The new file is flushed before it takes the target's name: when that fails, the page stays on
// its file with its edits, and no file appears under the new name.
TEST_F(DataFrameTest, SaveAsThatFailsLeavesThePageOnItsFile)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"5");
    std::string copy = Dir.File("copy.bin");
    Page.Document().StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        auto s = std::make_unique<TFaultyFileStream>(n, m, own);
        s->Disk().FailFlush = true;
        return s;
    };
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Page.Save(QString::fromStdString(copy)); }),
        "Cannot create file \"" + copy + "\". Input/output error");
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(Page.FileName(), "doc.bin");
    EXPECT_EQ(Captions, QStringList { "doc.bin" });
    EXPECT_TRUE(Page.Modifyed());
}

TEST_F(DataFrameTest, ClosingWithEditsAndOpeningAnotherFileStartsClean)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"F");
    Page.Close();
    Open(Dir.Write("other.bin", PatternBytes(100000)));
    EXPECT_FALSE(Page.UndoPresent());
    EXPECT_FALSE(Page.Modifyed());
    EXPECT_TRUE(RedBars(*Paint()).empty());
    EXPECT_EQ(View().AddressMode(), TAddressMode::am32bit);
}

TEST_F(DataFrameTest, BookmarkOnTheFirstRowWorksLikeAnyOther)
{
    Open(Path);
    EXPECT_FALSE(Page.CanToggleBookmark() && View().CaretPosData().RowIndex < 0);
    View().SetCaretPos(TColumnType::ctOpcode, 0, 3);
    ASSERT_TRUE(Page.CanToggleBookmark());
    Page.ToggleBookmark(1);
    EXPECT_TRUE(Page.BookmarkPresent(1));
    EXPECT_EQ(View().AddressToRowIndex(View().GetBookMark(1)), 0); // the mark is drawn on row 0
    View().SetCaretPos(TColumnType::ctOpcode, 4, 0);
    Page.ToggleBookmark(2);
    EXPECT_EQ(View().GetBookMark(2), 64);
    Page.GotoBookmark(1);
    EXPECT_EQ(View().SelStart(), 0);
    EXPECT_EQ(View().SelEnd(), 15);
    Page.GotoBookmark(2);
    EXPECT_EQ(View().SelStart(), 64);

    View().SetCaretPos(TColumnType::ctOpcode, 0, 0);
    Page.ToggleBookmark(1);
    EXPECT_FALSE(Page.BookmarkPresent(1));
    EXPECT_EQ(View().GetBookMark(1), 0);
    const int64_t before = View().SelStart();
    Page.GotoBookmark(1);
    Page.GotoBookmark(10);
    Page.GotoBookmark(-1);
    EXPECT_EQ(View().SelStart(), before);
    EXPECT_FALSE(Page.BookmarkPresent(10));

    Page.Close();
    EXPECT_FALSE(Page.BookmarkPresent(2));
}

TEST_F(DataFrameTest, FileThatShrinksWhileOpenPaintsZerosReportsOnceAndAsksBeforeSavingInPlace)
{
    QStringList problems;
    Page.OnFileProblem = [&](const QString& m) { problems << m; };
    Open(Path);
    Type(TColumnType::ctOpcode, 5, 0, u"A");
    ASSERT_EQ(truncate(Path.c_str(), 40), 0);
    View().DataStream()->Seek(1000, TSeekOrigin::soBeginning);
    Paint();
    Paint();
    QCoreApplication::processEvents();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("has become shorter on disk"));
    EXPECT_EQ(Shown(40, 40), std::vector<uint8_t>(40, 0));
    EXPECT_EQ(Shown(80, 1)[0], 0xA0);
    // Saving in place asks first, without Overwrite: the edits would land past the end.
    std::vector<bool> offered;
    Page.OnChangedOnDisk = [&](const QString&, bool AOverwrite) {
        offered.push_back(AOverwrite);
        return TPageFrame::TChangedAnswer::caCancel;
    };
    EXPECT_THROW(Page.Save(), EOperationCancelled);
    EXPECT_EQ(offered, std::vector<bool> { false });
    EXPECT_TRUE(Page.Modifyed());
    EXPECT_EQ(std::filesystem::file_size(Path), 40u);
}

// Another program writes into the open file without changing its size.
void WriteFromOutside(const std::string& APath, int64_t AAddr, uint8_t AByte)
{
    int fd = ::open(APath.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, &AByte, 1, AAddr), 1);
    // A later time than any the page saw, however coarse the file system's clock is.
    static time_t later = 2000000000;
    const timespec times[2] = { { 0, UTIME_OMIT }, { ++later, 0 } };
    futimens(fd, times);
    ::close(fd);
}

// The watcher reports a same-size write by another program: with unsaved edits the bar
// appears, and the marks stay on what the user typed, not on the other program's byte.
TEST_F(DataFrameTest, SameSizeOutsideWriteIsNoticedAndShowsTheBar)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"F"); // byte 0
    Paint();
    WriteFromOutside(Path, 5, 0x77);
    QElapsedTimer waited;
    waited.start();
    while (!Page.ChangedBar()->isVisible() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(Page.ChangedBar()->isVisible());
    EXPECT_EQ(Shown(5, 1)[0], 0x77);
    auto canvas = Paint();
    EXPECT_EQ(RedBars(*canvas).size(), 1u); // row 0 holds both bytes; only the typed one is red
    const auto red = RedTexts(*canvas);
    ASSERT_EQ(red.size(), 2u) << "the value and its character";
    EXPECT_EQ(red[0], u"F0");

    Page.ChangedBarKeep();
    EXPECT_FALSE(Page.ChangedBar()->isVisible());
    Page.CheckFileOnDisk(); // the same change is not told again
    EXPECT_FALSE(Page.ChangedBar()->isVisible());
}

// Without unsaved edits the page reloads in place, keeps the selection and says so; with
// edits, Reload asks before it drops them.
TEST_F(DataFrameTest, OutsideChangeReloadsAPageWithoutEditsAndAsksOneWithEdits)
{
    QStringList notes;
    Page.OnStatusMessage = [&](const QString& m) { notes << m; };
    Open(Path);
    View().SelectAddressRange(16, 19);
    WriteFromOutside(Path, 17, 0x99);
    Page.CheckFileOnDisk();
    EXPECT_FALSE(Page.ChangedBar()->isVisible());
    EXPECT_EQ(Shown(17, 1)[0], 0x99);
    EXPECT_EQ(View().SelStart(), 16);
    EXPECT_EQ(View().SelEnd(), 19);
    EXPECT_EQ(notes, QStringList { "\"doc.bin\" was changed by another program and has been reloaded." });

    Type(TColumnType::ctOpcode, 0, 0, u"E");
    ASSERT_TRUE(Page.Modifyed());
    WriteFromOutside(Path, 40, 0x44);
    Page.CheckFileOnDisk();
    ASSERT_TRUE(Page.ChangedBar()->isVisible());
    int asked = 0;
    bool answer = false;
    Page.OnConfirmReload = [&](const QString&) {
        ++asked;
        return answer;
    };
    Page.ChangedBar()->findChild<QPushButton*>("ReloadButton")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Page.Modifyed());
    answer = true;
    Page.ChangedBar()->findChild<QPushButton*>("ReloadButton")->click();
    EXPECT_FALSE(Page.Modifyed());
    EXPECT_FALSE(Page.ChangedBar()->isVisible());
    EXPECT_EQ(Shown(0, 1)[0], 0);
    EXPECT_EQ(Shown(40, 1)[0], 0x44);
}

// Another program cuts the file short below the caret: the reload puts the caret and the ends of
// the selection that lay past the new end on its last byte.
TEST_F(DataFrameTest, ReloadAfterAnOutsideTruncateMovesCaretAndSelectionIntoTheData)
{
    struct TCase {
        const char* What;
        int64_t SelFrom, SelTo, Caret;
        int64_t WantFrom, WantTo, WantCaret;
    };
    const TCase cases[] = {
        { "all past the end", 80, 95, 90, 39, 39, 39 },
        { "a selection across the new end", 30, 95, 95, 30, 39, 39 },
        { "a backward selection", 95, 30, 12, 39, 30, 12 },
        { "a caret in the new last row, past its end", 4, 8, 45, 4, 8, 39 },
        { "all inside", 4, 8, 6, 4, 8, 6 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = Dir.Write("cut.bin", PatternBytes(100));
        TPageFrame page;
        page.resize(900, 600);
        page.show();
        page.OpenFile(QString::fromStdString(path));
        TKvHexView& view = *page.HexView();
        view.SelectAddressRange(c.SelFrom, c.SelTo);
        view.FocusOnAddress(c.Caret, TCaretChangeMode::ccmNone);
        ASSERT_EQ(truncate(path.c_str(), 40), 0);
        page.CheckFileOnDisk();
        ASSERT_EQ(view.DataStream()->Size(), 40);
        EXPECT_EQ(view.CaretPosToAddress(view.CaretPosData()), c.WantCaret);
        EXPECT_EQ(view.SelStart(), c.WantFrom);
        EXPECT_EQ(view.SelEnd(), c.WantTo);
    }
}

// Saving in place over a file another program wrote asks: Overwrite writes the edits into
// the file as it is now, Save As writes them elsewhere, Cancel writes nothing.
TEST_F(DataFrameTest, SavingAFileChangedOnDiskAsksFirst)
{
    using A = TPageFrame::TChangedAnswer;
    for (A answer : { A::caCancel, A::caOverwrite, A::caSaveAs }) {
        SCOPED_TRACE(int(answer));
        const std::string path = Dir.Write("changed.bin", PatternBytes(100));
        const std::string copy = Dir.File("copy.bin");
        Open(path);
        Type(TColumnType::ctOpcode, 0, 0, u"7");
        WriteFromOutside(path, 50, 0x55);
        QStringList messages;
        Page.OnChangedOnDisk = [&](const QString& AMessage, bool AOverwrite) {
            messages << AMessage;
            EXPECT_TRUE(AOverwrite);
            return answer;
        };
        Page.OnSaveAsDialog = [&] { return QString::fromStdString(copy); };
        auto onDisk = PatternBytes(100);
        onDisk[50] = 0x55;
        auto saved = onDisk;
        saved[0] = 0x70;
        if (answer == A::caCancel) {
            EXPECT_THROW(Page.Save(), EOperationCancelled);
            EXPECT_TRUE(Page.Modifyed());
        } else {
            Page.Save();
            EXPECT_FALSE(Page.Modifyed());
        }
        EXPECT_EQ(messages,
            QStringList { QString("File \"%1\" was changed by another program since it was opened.")
                              .arg(QString::fromStdString(path)) });
        EXPECT_EQ(ScratchDir::ReadAll(path), answer == A::caOverwrite ? saved : onDisk);
        if (answer == A::caSaveAs) {
            EXPECT_EQ(ScratchDir::ReadAll(copy), saved);
            EXPECT_EQ(Page.FileName(), "copy.bin");
        }
        Page.Close();
        std::filesystem::remove(copy);
    }
}

// A save that died after its journal and its first span went out, and whose journal the user
// left, is finished when the file is opened again, and the page says so once.
TEST_F(DataFrameTest, OpeningAfterAnInterruptedSaveFinishesItAndSaysSo)
{
    TDisk disk;
    Page.Document().StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        return std::make_unique<TFaultyFileStream>(n, m, own, &disk);
    };
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"C");
    Page.WriteBytes(90, { 0xD0 });
    // The journal and the first span go out, then the disk stops for good.
    disk.WritesUntilFailure = 2;
    SaveOnADyingDiskAndLeaveTheJournal(disk);
    QStringList notices;
    Page.OnNotice = [&](const QString& m) { notices << m; };
    Open(Path);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices,
        QStringList { QString("The last save of \"%1\" was interrupted. It has been finished now: the file holds "
                              "what was saved.")
                          .arg(QString::fromStdString(Path)) });
    EXPECT_EQ(ScratchDir::ReadAll(Path)[0], 0xC0);
    EXPECT_EQ(ScratchDir::ReadAll(Path)[90], 0xD0);
    EXPECT_FALSE(Page.Modifyed());
}

// A journal that is not the user's own sealed one is not applied, and the page says so in words.
TEST_F(DataFrameTest, OpeningWithAJournalOthersCouldHaveMadeSaysItWasNotApplied)
{
    TDisk disk;
    Page.Document().StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        return std::make_unique<TFaultyFileStream>(n, m, own, &disk);
    };
    Open(Path);
    const std::vector<uint8_t> before = ScratchDir::ReadAll(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"C");
    // The disk dies when the file is flushed, and the file's old bytes are then written back by
    // hand: a sealed journal beside an old file, as after a crash.
    disk.FlushesUntilFailure = 1;
    SaveOnADyingDiskAndLeaveTheJournal(disk);
    {
        const int fd = ::open(Path.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, before.data(), before.size(), 0), ssize_t(before.size()));
        ::close(fd);
    }
    const std::string journal = [&] {
        TFileStream file(Path, TFileOpenMode::fmOpenRead);
        return TSaveJournal::PathFor(file, Path);
    }();
    chmod(journal.c_str(), 0644);
    QStringList notices;
    Page.OnNotice = [&](const QString& m) { notices << m; };
    Open(Path);
    QCoreApplication::processEvents();
    const QString aside = QString::fromStdString(Page.Document().Recovery().KeptAs);
    EXPECT_TRUE(aside.contains("/set-aside/")) << aside.toStdString();
    EXPECT_EQ(notices,
        QStringList { QString("A journal for \"%1\" was found but not applied: other users may read or change it. "
                              "The file was not changed. The journal was set aside as \"%2\".")
                          .arg(QString::fromStdString(Path), aside) });
    EXPECT_EQ(ScratchDir::ReadAll(Path), before);
}

// The window is activated while the progress of a save shows, before the save renews what it
// knows of the file: neither a save that works nor one that fails and cannot put the old bytes
// back is taken for a change by another program.
TEST_F(DataFrameTest, OwnSaveIsNoChangeByAnotherProgram)
{
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "failed save" : "save");
        Dir.Write("doc.bin", PatternBytes(100));
        // Long ago, so that our writes surely give the file another time.
        const timespec past[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), past, 0), 0);
        TDisk disk;
        Page.Document().StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
            return std::make_unique<TFaultyFileStream>(n, m, own, &disk);
        };
        Open(Path);
        QStringList notes;
        Page.OnStatusMessage = [&](const QString& m) { notes << m; };
        Page.OnProgress = [&](const QString&) {
            return [&](int64_t, int64_t) {
                Page.CheckFileOnDisk();
                return true;
            };
        };
        Type(TColumnType::ctOpcode, 0, 0, u"A");
        Page.WriteBytes(90, { 0xB0 });
        if (fails) {
            disk.WritesUntilFailure = 2;
            disk.DiesOnFailure = true;
            EXPECT_THROW(Page.Save(), EWriteError);
            EXPECT_TRUE(Page.Document().SaveUnfinished());
        } else {
            Page.Save();
        }
        QCoreApplication::processEvents();
        Page.CheckFileOnDisk();
        EXPECT_FALSE(Page.ChangedBar()->isVisible());
        EXPECT_EQ(notes, QStringList());
        disk = {};
        Page.Close();
        Page.OnProgress = nullptr;
    }
}

// A change by another program while an operation of the page runs is not lost: it shows once
// the operation has ended.
TEST_F(DataFrameTest, OutsideChangeDuringAnOperationShowsWhenItEnds)
{
    Open(Path);
    Type(TColumnType::ctOpcode, 0, 0, u"E");
    Page.OnProgress = [&](const QString&) {
        return [&](int64_t, int64_t) {
            WriteFromOutside(Path, 60, 0x66);
            Page.CheckFileOnDisk();
            EXPECT_FALSE(Page.ChangedBar()->isVisible());
            return true;
        };
    };
    View().SelectAddressRange(10, 20);
    Page.FillZeros();
    EXPECT_FALSE(Page.ChangedBar()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Page.ChangedBar()->isVisible());
}

// ---- Long operations -----------------------------------------------------------------------------

// A progress report that stops the operation at its first report.
std::function<TProgressFunc(const QString&)> CancelAtOnce(QStringList& AWhat)
{
    return [&AWhat](const QString& AName) {
        AWhat << AName;
        return [](int64_t, int64_t) { return false; };
    };
}

TEST_F(DataFrameTest, CancelledFillAddsNoRecordAndCancelledCopyLeavesTheClipboard)
{
    Open(Path);
    QStringList what;
    Page.OnProgress = CancelAtOnce(what);
    View().SelectAddressRange(10, 60);
    Page.FillZeros();
    EXPECT_EQ(Page.History().Count(), 0);
    EXPECT_EQ(Shown(10, 1)[0], 10);
    EXPECT_FALSE(Page.Busy());

    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    Page.CopySelected(TCopyStyle::csBytes, TQtClipboard::Instance());
    Page.CopySelected(TCopyStyle::csAsText, TQtClipboard::Instance());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(what, (QStringList { "Filling with zeros", "Copying as bytes", "Copying as text" }));

    Page.OnProgress = nullptr;
    Page.CopySelected(TCopyStyle::csBytes, TQtClipboard::Instance());
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(6), QStringLiteral("0A0B0C"));
}

// One operation at a time: a page that runs one starts no second one from inside it.
TEST_F(DataFrameTest, OperationDoesNotStartWhileAnotherRuns)
{
    Open(Path);
    bool inner = false;
    Page.RunOperation(QStringLiteral("outer"), [&](const TProgressFunc&) {
        EXPECT_TRUE(Page.Busy());
        Page.RunOperation(QStringLiteral("inner"), [&](const TProgressFunc&) { inner = true; });
    });
    EXPECT_FALSE(inner);
    EXPECT_FALSE(Page.Busy());
}

// A cancelled save says so to its caller (a closing page must not close) and changes nothing.
TEST_F(DataFrameTest, CancelledSaveRaisesAndLeavesFileAndHistory)
{
    Open(Path);
    View().SelectAddressRange(0, 99);
    Page.FillZeros();
    QStringList what;
    Page.OnProgress = CancelAtOnce(what);
    EXPECT_THROW(Page.Save(), EOperationCancelled);
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));
    EXPECT_TRUE(Page.Modifyed());
    EXPECT_EQ(what, QStringList { "Saving" });
}

// The undo store cannot take the overwritten bytes: the user is asked, and either nothing is
// written or the file is saved and undo ends there.
TEST_F(DataFrameTest, FullUndoStoreAsksWhetherToSaveWithoutUndo)
{
    Open(Path);
    TDisk disk;
    Page.Document().History().Store().StoreFactory = [&disk](const std::string& AName) -> std::unique_ptr<TStream> {
        return std::make_unique<TFaultyFileStream>(AName, TFileOpenMode::fmCreate, nullptr, &disk);
    };
    View().SelectAddressRange(20, 29);
    Page.FillZeros();
    QStringList asked;
    for (bool answer : { false, true }) {
        disk.WritesUntilFailure = 0;
        Page.OnAskSaveWithoutUndo = [&](const QString& AReason) {
            asked << AReason;
            return answer;
        };
        if (!answer) {
            EXPECT_THROW(Page.Save(), EOperationCancelled);
            EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(100));
            EXPECT_TRUE(Page.UndoPresent());
        } else {
            Page.Save();
            EXPECT_EQ(ScratchDir::ReadAll(Path)[25], 0);
            EXPECT_FALSE(Page.UndoPresent());
            EXPECT_FALSE(Page.Modifyed());
        }
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Not enough space in"))) << asked[0].toStdString();
}

// An undo store that cannot be made at all (its folder cannot be had) is asked about the same
// way: saving without undo past the save writes the file.
TEST_F(DataFrameTest, UnusableUndoStoreAsksWhetherToSaveWithoutUndo)
{
    Open(Path);
    const std::string notAFolder = Dir.Write("not-a-folder", {});
    Page.Document().History().Store().Directory = notAFolder + "/undo";
    View().SelectAddressRange(20, 29);
    Page.FillZeros();
    QStringList asked;
    Page.OnAskSaveWithoutUndo = [&](const QString& AReason) {
        asked << AReason;
        return true;
    };
    Page.Save();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QString::fromStdString(notAFolder))) << asked[0].toStdString();
    EXPECT_EQ(ScratchDir::ReadAll(Path)[25], 0);
    EXPECT_FALSE(Page.Modifyed());
}

} // namespace
