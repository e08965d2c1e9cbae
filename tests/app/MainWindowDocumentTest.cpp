// The main window over real document pages: files on disk, the real hex view, its encoder and
// history, reached only through the window's commands and keys.
#include "MainWindowFixture.h"

#include "app/TPageFrameAdapter.h"
#include "app/TUiTranslation.h"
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

#include <sys/stat.h>
#include <unistd.h>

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

// Save As onto something that is there asks first, in words that say what is there: a file, a
// write-protected one, a link (naming the file it leads to, which is what gets replaced) or a
// link that leads nowhere (which the new file takes the place of). No writes nothing.
TEST_F(MainWindowDocumentTest, SaveAsAsksBeforeReplacingAndSaysWhatIsThere)
{
    const TUiTranslation english(TUiLanguage::English);
    const QString path = MakeFile(QStringLiteral("f.bin"), 64);
    const QString folder = QFileInfo(path).absolutePath();
    const QString target = MakeFile(QStringLiteral("target.bin"), 8);
    const QString locked = MakeFile(QStringLiteral("locked.bin"), 8);
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString link = folder + QStringLiteral("/link.bin");
    const QString dangling = folder + QStringLiteral("/dangling.bin");
    const QString gone = folder + QStringLiteral("/gone.bin");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(gone, dangling));
    const QString realTarget = QFileInfo(target).canonicalFilePath();
    const QString ask = QStringLiteral("\nDo you want to replace it?");
    const struct {
        QString Name, Message, Written;
    } cases[] = {
        { target, QStringLiteral("\"%1\" already exists.").arg(target) + ask, target },
        { locked, QStringLiteral("\"%1\" already exists.\nThe file is write-protected.").arg(locked) + ask, locked },
        { link,
            QStringLiteral("\"%1\" is a link to \"%2\": the contents of \"%2\" will be replaced, and the link itself "
                           "stays as it is.")
                    .arg(link, realTarget)
                + ask,
            target },
        { dangling,
            QStringLiteral("\"%1\" is a link to \"%2\", which does not exist: the saved file will take the link's "
                           "place.")
                    .arg(dangling, gone)
                + ask,
            dangling },
    };
    QByteArray saved(64, '\x5A');
    saved.replace(4, 4, QByteArray(4, '\0'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        Window->OpenDocument(path);
        ActiveView().SelectAddressRange(0x04, 0x07);
        ASSERT_TRUE(Run("acFillZeros"));
        SaveDialogPath = c.Name;
        QStringList asked;
        bool answer = false;
        Window->OnConfirmReplace = [&](const QString& AMessage) {
            asked << AMessage;
            return answer;
        };
        // What the name that gets written holds; a link that leads nowhere holds nothing.
        const auto written = [&] { return QFileInfo::exists(c.Written) ? Contents(c.Written) : QByteArray(); };
        const QByteArray before = written();
        ASSERT_TRUE(Run("acSaveAs"));
        EXPECT_EQ(asked, QStringList { c.Message });
        EXPECT_EQ(written(), before);
        EXPECT_EQ(Window->ActiveFrame()->FilePath(), path);

        answer = true;
        ASSERT_TRUE(Run("acSaveAs"));
        EXPECT_EQ(Contents(c.Written), saved);
        // A link that leads somewhere is still that link; one that led nowhere is now the file.
        EXPECT_EQ(QFileInfo(c.Name).isSymLink(), c.Name == link);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        ASSERT_TRUE(Run("acClose"));
    }
}

// A link another user planted in a shared folder is refused before anything is asked or
// written. Giving the link to another uid needs root.
TEST_F(MainWindowDocumentTest, SaveAsRefusesALinkAnotherUserPlantedInASharedFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const TUiTranslation english(TUiLanguage::English);
    const QString path = MakeFile(QStringLiteral("f.bin"), 64);
    const QString victim = MakeFile(QStringLiteral("victim.bin"), 8);
    const QString shared = QFileInfo(path).absolutePath() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(chmod(shared.toUtf8().constData(), 01777), 0);
    const QString link = shared + QStringLiteral("/planted.bin");
    ASSERT_TRUE(QFile::link(victim, link));
    ASSERT_EQ(lchown(link.toUtf8().constData(), 4242, 4242), 0);
    Window->OpenDocument(path);
    ActiveView().SelectAddressRange(0x04, 0x07);
    ASSERT_TRUE(Run("acFillZeros"));
    SaveDialogPath = link;
    int asked = 0;
    Window->OnConfirmReplace = [&](const QString&) { return ++asked > 0; };
    EXPECT_FALSE(Run("acSaveAs"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Errors,
        QStringList { QStringLiteral("Cannot create file \"%1\". It is a link that another user owns in a folder "
                                     "others can write to, so it is not followed.")
                          .arg(link) });
    EXPECT_EQ(Contents(victim), QByteArray(8, '\x5A'));
    EXPECT_EQ(Window->ActiveFrame()->FilePath(), path);
}

// A save in place that fails and cannot put back what it wrote says so, naming the file, the
// reason and the state of the file. Closing the page then asks what becomes of the file: Cancel
// keeps the page, putting the old bytes back while the disk still fails says so and keeps it
// too; once the disk works, the old bytes put back leave exactly the old file (and no journal
// to write the dropped edits later), the journal left finishes the save at the next opening,
// and a retry saves.
TEST_F(MainWindowDocumentTest, ClosingAfterAnUnfinishedSaveAsksWhatBecomesOfTheFile)
{
    const TUiTranslation english(TUiLanguage::English);
    using A = TUnfinishedAnswer;
    const struct {
        A Answer;
        bool Closes, Saved;
    } cases[] = {
        { A::uaCancel, false, false },
        { A::uaPutBack, true, false },
        { A::uaLeaveJournal, true, true },
        { A::uaRetry, true, true },
    };
    const QByteArray old(4096, '\x5A');
    QByteArray saved = old;
    saved.replace(0x10, 4, QByteArray(4, '\0'));
    saved.replace(0x800, 4, QByteArray(4, '\0'));
    QByteArray half = old;
    half.replace(0x10, 4, QByteArray(4, '\0'));
    TDisk disk;
    CreateWindow([&disk] {
        auto page = std::make_unique<TPageFrameAdapter>();
        page->Frame().Document().StreamFactory
            = [&disk](const std::string& n, TFileOpenMode m, const TFileStream* own) {
                  return std::make_unique<TFaultyFileStream>(n, m, own, &disk);
              };
        return page;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        Errors.clear();
        const QString path = MakeFile(QStringLiteral("u.bin"), 4096);
        Window->OpenDocument(path);
        for (int64_t at : { 0x10, 0x800 }) {
            ActiveView().SelectAddressRange(at, at + 3);
            ASSERT_TRUE(Run("acFillZeros"));
        }
        // The journal and the first span go out, then the disk stops for good.
        disk.WritesUntilFailure = 2;
        disk.DiesOnFailure = true;
        EXPECT_FALSE(Run("acSave"));
        const QString unfinished = QStringLiteral("Cannot save file \"%1\". No space left on device. The file now "
                                                  "holds part of the new bytes; the save will be completed from its "
                                                  "journal when it is opened with room on the disk.")
                                       .arg(path);
        EXPECT_EQ(Errors, QStringList { unfinished });
        EXPECT_EQ(Contents(path), half);

        QStringList asked;
        A answer = A::uaPutBack;
        Window->OnUnfinishedSave = [&](const QString& AMessage) {
            asked << AMessage;
            return answer;
        };
        EXPECT_FALSE(Run("acClose"));
        EXPECT_EQ(Errors, (QStringList { unfinished, unfinished }));
        EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("u.bin *") });

        disk = {};
        answer = c.Answer;
        Run("acClose");
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.value(0),
            QStringLiteral("\"u.bin\" was not saved completely: the file holds part of the new bytes, and its journal "
                           "is kept.\n\nRetry: save again.\nPut the old bytes back: the file becomes as it was before "
                           "the save, and the unsaved edits are dropped.\nLeave the journal: the save is completed "
                           "the next time the file is opened."));
        EXPECT_EQ(TabCaptions(), QStringList { c.Closes ? QStringLiteral("No Data") : QStringLiteral("u.bin *") });
        EXPECT_EQ(Errors.size(), 2);
        if (!c.Closes) {
            EXPECT_EQ(Contents(path), half);
            Window->OnUnfinishedSave = [](const QString&) { return A::uaPutBack; };
            ASSERT_TRUE(Run("acClose"));
        }
        Window->OpenDocument(path);
        EXPECT_EQ(Contents(path), c.Saved ? saved : old);
        EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
        ASSERT_TRUE(Run("acClose"));
    }
}
