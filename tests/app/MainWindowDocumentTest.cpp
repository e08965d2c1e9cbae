// The main window over real document pages: files on disk, the real hex view, its encoder and
// history, reached only through the window's commands and keys.
#include "MainWindowFixture.h"

#include "app/TPageFrameAdapter.h"
#include "app/uDataFrame.h"
#include "platform/THexViewWidget.h"
#include "tests/support/FaultyFileStream.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>

class MainWindowDocumentTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    }

    TKvHexView& View(int AIndex)
    {
        return *static_cast<TPageFrameAdapter*>(Window->FrameAt(AIndex))->Frame().HexView();
    }
    TKvHexView& ActiveView() { return View(Window->ActiveIndex()); }

    bool Enabled(const char* AName)
    {
        Window->UpdateCommands();
        return Cmd(AName)->isEnabled();
    }

    QByteArray Contents(const QString& APath)
    {
        QFile file(APath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(MainWindowDocumentTest, StartsEmptyWithTheViewsEncoderInTheStatusBar)
{
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_EQ(Window->StatusPanelText(1), QStringLiteral("Hex Byte (8-bit)"));
    EXPECT_EQ(Window->StatusPanelText(2), QString::fromStdU16String(ActiveView().Encoder().DisplayName()));
    EXPECT_FALSE(Window->StatusPanelText(2).isEmpty());
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: none"));
    EXPECT_EQ(ActiveView().Font().Height(), ActiveView().ToDpi(-18));
}

TEST_F(MainWindowDocumentTest, OpensFilesInOrderAndReportsAFailureFromTheFileLayer)
{
    DialogFiles = { MakeFile(QStringLiteral("one.bin"), 300), MissingFile(), MakeFile(QStringLiteral("three.bin")) };
    EXPECT_FALSE(Run("acOpen"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("one.bin") });
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Cannot open file \"%1\".").arg(MissingFile())))
        << Errors[0].toStdString();
    // A 300-byte file shows 16-bit addresses: exactly that width command is checked.
    Window->UpdateCommands();
    EXPECT_TRUE(Cmd("acViewMode16")->isChecked());
    EXPECT_FALSE(Cmd("acViewMode32")->isChecked());
}

TEST_F(MainWindowDocumentTest, TextModeLaysOutTheRealViewAndBackAgain)
{
    Window->OpenDocument(MakeFile(QStringLiteral("t.bin"), 256));
    ASSERT_TRUE(Run("acBvmText"));
    using enum TColumnType;
    EXPECT_EQ(ActiveView().BytesInRow(), 64);
    EXPECT_EQ(ActiveView().Header().Columns(), (TKvHexViewColumnTypes { ctWorkSpace, ctAddress, ctOpcode }));
    EXPECT_FALSE(ActiveView().SeparateGroupByColor());
    EXPECT_EQ(Window->StatusPanelText(1), QStringLiteral("Text"));
    ASSERT_TRUE(Run("acBvmHex8"));
    EXPECT_EQ(ActiveView().BytesInRow(), 16);
    EXPECT_TRUE(ActiveView().Header().Columns().Contains(ctDescription));
    EXPECT_TRUE(ActiveView().SeparateGroupByColor());
}

TEST_F(MainWindowDocumentTest, EncodingCommandSwitchesTheEncoderAndTheStatusBar)
{
    Window->OpenDocument(MakeFile(QStringLiteral("e.bin")));
    ASSERT_TRUE(Run("acEncUtf8"));
    EXPECT_EQ(ActiveView().Encoder().EncodeType(), TCharEncoderType::cetUTF8);
    EXPECT_EQ(Window->StatusPanelText(2), QString::fromStdU16String(ActiveView().Encoder().DisplayName()));
    Window->UpdateCommands();
    EXPECT_TRUE(Cmd("acEncUtf8")->isChecked());
}

TEST_F(MainWindowDocumentTest, SelectionOnTheViewReachesTheStatusBarAndFillByZeros)
{
    Window->OpenDocument(MakeFile(QStringLiteral("s.bin"), 64));
    ActiveView().SelectAddressRange(0x10, 0x10);
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 10-10 len: 1"));
    EXPECT_FALSE(Enabled("acFillZeros"));
    ActiveView().SelectAddressRange(0x10, 0x1F);
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 10-1F len: 16"));
    EXPECT_TRUE(Enabled("acFillZeros"));
}

TEST_F(MainWindowDocumentTest, FillSaveAndCloseWithThePrompt)
{
    QString path = MakeFile(QStringLiteral("f.bin"), 64);
    Window->OpenDocument(path);
    ActiveView().SelectAddressRange(0x04, 0x07);
    ASSERT_TRUE(Run("acFillZeros"));
    EXPECT_TRUE(Enabled("acSave"));
    EXPECT_TRUE(Enabled("acUndo"));
    ASSERT_TRUE(Run("acSave"));
    QByteArray expected(64, '\x5A');
    expected.replace(4, 4, QByteArray(4, '\0'));
    EXPECT_EQ(Contents(path), expected);
    EXPECT_FALSE(Enabled("acSave"));

    ActiveView().SelectAddressRange(0x20, 0x21);
    ASSERT_TRUE(Run("acFillZeros"));
    Answers = { QMessageBox::No };
    ASSERT_TRUE(Run("acClose"));
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts[0].FileName, QStringLiteral("f.bin"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_EQ(Contents(path), expected); // the unsaved fill is dropped
}

TEST_F(MainWindowDocumentTest, BookmarkKeysOnTheRealPage)
{
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin"), 64));
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ActiveView().SetCaretPos(TColumnType::ctOpcode, 2, 0);
    EXPECT_FALSE(Enabled("acGotoBookmark2"));
    QTest::keyClick(Window.get(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    auto* page = static_cast<TPageFrameAdapter*>(Window->ActiveFrame());
    EXPECT_TRUE(page->Frame().BookmarkPresent(2));
    EXPECT_TRUE(Enabled("acGotoBookmark2"));
}

// Only what is on screen holds memory: a tab put behind another gives its pages back, and shows
// its bytes again when it comes to the front.
TEST_F(MainWindowDocumentTest, ATabBehindAnotherHoldsNoPages)
{
    Window->show();
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin"), 5000));
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin"), 5000));
    auto document = [this](int AIndex) -> TDocumentFile& {
        return static_cast<TPageFrameAdapter*>(Window->FrameAt(AIndex))->Frame().Document();
    };
    auto shownPages = [&](int AIndex) {
        return document(AIndex).Buffer()->ResidentBytes() + document(AIndex).OrigBuffer()->ResidentBytes();
    };
    for (int shown : { 0, 1, 0 }) {
        SCOPED_TRACE(shown);
        Window->PageControl()->setCurrentIndex(shown);
        Window->grab(); // paints the tab in front
        EXPECT_GT(shownPages(shown), 0);
        EXPECT_EQ(shownPages(1 - shown), 0);
    }
    uint8_t b = 0;
    document(0).Buffer()->Seek(4999, TSeekOrigin::soBeginning);
    ASSERT_EQ(document(0).Buffer()->Read(&b, 1), 1);
    EXPECT_EQ(b, uint8_t(Contents(Window->FrameAt(0)->FilePath()).at(4999)));
}

TEST_F(MainWindowDocumentTest, SaveAsThatFailsLeavesTheTabOnItsFileAndNamesTheTarget)
{
    QString path = MakeFile(QStringLiteral("f.bin"), 64);
    Window->OpenDocument(path);
    ActiveView().SelectAddressRange(0x04, 0x07);
    ASSERT_TRUE(Run("acFillZeros"));
    auto& doc = static_cast<TPageFrameAdapter*>(Window->ActiveFrame())->Frame().Document();
    // The new file is written, but flushing it fails: it never takes the target's name.
    doc.StreamFactory = [](const std::string& AName, TFileOpenMode AMode, const TFileStream* AOwn) {
        auto stream = std::make_unique<TFaultyFileStream>(AName, AMode, AOwn);
        stream->Disk().FailFlush = true;
        return stream;
    };
    SaveDialogPath = QFileInfo(path).dir().filePath(QStringLiteral("copy.bin"));
    EXPECT_FALSE(Run("acSaveAs"));
    EXPECT_EQ(
        Errors, QStringList { QStringLiteral("Cannot create file \"%1\". Input/output error").arg(SaveDialogPath) });
    EXPECT_FALSE(QFileInfo::exists(SaveDialogPath));
    EXPECT_EQ(Window->ActiveFrame()->FileName(), QStringLiteral("f.bin"));
    // The edits did not go out, so the tab still marks them as unsaved.
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("f.bin *") });
}

class MainWindowKeysTest : public MainWindowDocumentTest
{
protected:
    // Opens APath in a shown, active window and returns the view's widget, which has the focus.
    QWidget* OpenWithFocus(const QString& APath)
    {
        Window->OpenDocument(APath);
        Window->show();
        Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QWidget* widget = static_cast<TPageFrameAdapter*>(Window->ActiveFrame())->Frame().HexViewWidget();
        widget->setFocus();
        return widget;
    }
    // The key as the desktop delivers it: the key code, the modifiers and the text they produce.
    static void Press(QWidget* AWidget, Qt::Key AKey, Qt::KeyboardModifiers AMods, const QString& AText = {})
    {
        QTest::sendKeyEvent(QTest::Press, AWidget, AKey, AText, AMods);
        QTest::sendKeyEvent(QTest::Release, AWidget, AKey, AText, AMods);
    }
    QString Sel() const { return Window->StatusPanelText(3); }
};

TEST_F(MainWindowKeysTest, KeysWithCtrlAltOrMetaNeverTypeIntoTheData)
{
    const QString path = MakeFile(QStringLiteral("k.bin"), 64);
    QWidget* widget = OpenWithFocus(path);
    ActiveView().SetCaretPos(TColumnType::ctDescription, 0, 0);
    // Ctrl+V pastes the clipboard; with nothing there it changes nothing.
    QGuiApplication::clipboard()->clear();
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        QString Text;
    };
    const TCase commands[] = {
        { Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16") },
        { Qt::Key_Y, Qt::ControlModifier, QStringLiteral("\x19") },
        { Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01") },
        { Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x16") },
        { Qt::Key_V, Qt::AltModifier, QStringLiteral("v") },
        { Qt::Key_V, Qt::MetaModifier, QStringLiteral("v") },
        { Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\x16") },
    };
    for (const TCase& c : commands)
        Press(widget, c.Key, c.Mods, c.Text);
    EXPECT_FALSE(Enabled("acUndo")) << "no key with Ctrl, Alt or Meta made an edit";
    EXPECT_EQ(ActiveView().CaretPosData().CharIndex, 0);

    // Plain keys type, and so does AltGr where it arrives as Ctrl+Alt with a printable character.
    Press(widget, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
    Press(widget, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    ASSERT_TRUE(Run("acSave"));
    QByteArray expected(64, '\x5A');
    expected.replace(0, 2, QByteArray("v@"));
    EXPECT_EQ(Contents(path), expected);
}

// Ctrl+C copies the rows as shown for a text editor, and the bytes for Ctrl+V: the paste writes
// back the five bytes of "Hello", not the 141 characters of the row dump.
TEST_F(MainWindowKeysTest, CtrlCThenCtrlVWritesBackExactlyTheBytesCopied)
{
    const QString path = MakeFile(QStringLiteral("hello.bin"), 0x200);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0x100);
    file.write("Hello");
    file.close();
    QWidget* widget = OpenWithFocus(path);
    ActiveView().SelectAddressRange(0x100, 0x104);
    Press(widget, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("0100 | 48 65 6C 6C 6F \u2026")))
        << QGuiApplication::clipboard()->text().toStdString();
    ActiveView().SelectAddressRange(0x180, 0x180);
    Press(widget, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    ASSERT_TRUE(Run("acSave"));
    QByteArray expected(0x200, '\x5A');
    expected.replace(0x100, 5, "Hello");
    expected.replace(0x180, 5, "Hello");
    EXPECT_EQ(Contents(path), expected);
}

TEST_F(MainWindowKeysTest, TheSelectionFollowsTheCaretAcrossAHugeFile)
{
    const QString path = Dir.filePath(QStringLiteral("huge.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(int64_t(64) << 30)); // sparse: no blocks are written
    }
    QWidget* widget = OpenWithFocus(path);
    Press(widget, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Sel(), QStringLiteral("Sel: FFFFFFFFF-FFFFFFFFF len: 1"));
    Press(widget, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Sel(), QStringLiteral("Sel: 0-0 len: 1")) << "the far selection does not stay behind";
    for (int i = 0; i < 100; ++i)
        Press(widget, Qt::Key_PageDown, Qt::NoModifier);
    const QString caret = Window->StatusPanelText(4).mid(5); // after "Pos: "
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(Sel(), QStringLiteral("Sel: %1-%1 len: 1").arg(caret));

    // Shift released and pressed again goes on from the same anchor.
    QTest::keyPress(widget, Qt::Key_Shift);
    Press(widget, Qt::Key_Right, Qt::ShiftModifier);
    Press(widget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(widget, Qt::Key_Shift);
    QTest::keyPress(widget, Qt::Key_Shift, Qt::ShiftModifier);
    Press(widget, Qt::Key_Right, Qt::ShiftModifier); // the keys step by hex digit: two per byte
    Press(widget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(widget, Qt::Key_Shift);
    EXPECT_EQ(Sel(),
        QStringLiteral("Sel: %1-%2 len: 3")
            .arg(caret, QString::number(caret.toLongLong(nullptr, 16) + 2, 16).toUpper()));

    // Typing clears the selection, and the status bar says so.
    Press(widget, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(Enabled("acUndo"));
    EXPECT_EQ(Sel(), QStringLiteral("Sel: none"));
}
