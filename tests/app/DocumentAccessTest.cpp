// How the window holds documents and what it remembers: block devices read-only until writing is
// allowed, read only on purpose, --read-only, the recent files and the settings kept between runs.
#include "MainWindowFixture.h"

#include "app/TCommandLine.h"
#include "app/TPageFrameAdapter.h"
#include "app/TRecentFiles.h"
#include "app/TViewSettings.h"
#include "app/uDataFrame.h"
#include "platform/THexViewWidget.h"
#include "tests/support/FakeBlockDevice.h"
#include "view/TKvHexView.h"

#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace
{

// The journal of a save to a device goes to the state folder; a test keeps it in its own.
class StateFolder
{
public:
    // Points XDG_STATE_HOME at APath for the lifetime of the object; the destructor puts back what
    // was there. The variable belongs to the whole process, so the object must go out of scope
    // before another test relies on the old value.
    explicit StateFolder(const QString& APath)
    {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the text is copied into FOld first.
        const char* old = std::getenv("XDG_STATE_HOME");
        FHad = old != nullptr;
        if (FHad)
            FOld = old;
        setenv("XDG_STATE_HOME", APath.toUtf8().constData(), 1);
    }
    // A variable that was absent is removed again rather than set to empty text, since the two are
    // different states to whoever reads the environment.
    ~StateFolder()
    {
        if (FHad)
            setenv("XDG_STATE_HOME", FOld.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    // A copy would restore the variable a second time, perhaps while the first object still needs
    // its own folder in place.
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

private:
    // Tells a variable that was set to empty text from one that was not set at all; FOld has a
    // meaning only when this is true.
    bool FHad = false;
    std::string FOld;
};

} // namespace

// Runs the window with real pages instead of fakes. SetUp opens a first window whose pages come
// from MakePage, and calling CreateWindow again plays the part of a restart: the new window knows
// only what the old one left in the settings. The helpers type, refresh and read back through the
// window, so a test checks what a user would see and what reached the disk.
class DocumentAccessTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateWindow([this] { return MakePage(); });
    }
    // The notes the pages leave in the window's status bar.
    void WatchStatusBar()
    {
        // Clearing the bar also emits messageChanged, with empty text; leaving that out keeps the
        // list to real notes. The connection ends with the window, so a test that makes a new
        // window has to call this again to go on listening.
        QObject::connect(Window->statusBar(), &QStatusBar::messageChanged, Window.get(), [this](const QString& AText) {
            if (!AText.isEmpty())
                StatusMessages << AText;
        });
    }

    // A real page whose file streams note every read and write of the device file.
    std::unique_ptr<IHexEditorPage> MakePage()
    {
        // The factory has to be in place before the page opens a file, as streams made earlier
        // would not be recorded.
        auto page = std::make_unique<TPageFrameAdapter>();
        page->Frame().Document().StreamFactory
            = [this](const std::string& AName, TFileOpenMode AMode, const TFileStream* AOwn) {
                  // Streams for any other file log here, and nothing reads this list. DevicePath
                  // is compared when a stream is made, not when the page is, so a test can set it
                  // after SetUp as long as it does so before opening the document.
                  static std::vector<TDiskAccess> elsewhere;
                  return std::make_unique<TRecordingFileStream>(
                      AName, AMode, AName == DevicePath ? Accesses : elsewhere, AOwn);
              };
        return page;
    }

    // The unchecked cast holds because each CreateWindow in this fixture's tests makes its pages
    // with MakePage; a window built with another kind of page must not use it.
    TPageFrame& Frame(int AIndex) const { return static_cast<TPageFrameAdapter*>(Window->FrameAt(AIndex))->Frame(); }
    TPageFrame& ActiveFrame() const { return Frame(Window->ActiveIndex()); }
    // Refreshes the commands before asking, so the answer fits the page as it is now and not as it
    // was at the last update.
    bool Enabled(const char* AName)
    {
        Window->UpdateCommands();
        return Cmd(AName)->isEnabled();
    }
    bool Checked(const char* AName)
    {
        Window->UpdateCommands();
        return Cmd(AName)->isChecked();
    }
    // Types AKeys into the active view's hex column at AAddress, as the keyboard does.
    void TypeAt(int64_t AAddress, const QString& AKeys)
    {
        // The address is set first because the keys go to wherever the caret stands. Two hex
        // digits make one byte: "AB" at 5000 leaves 0xAB there. The keys pass through toLatin1, so
        // AKeys should hold plain ASCII.
        Window->ActiveFrame()->FocusOnAddress(AAddress);
        QWidget* widget = ActiveFrame().HexViewWidget();
        for (QChar c : AKeys)
            QTest::keyClick(widget, c.toLatin1());
    }
    // A function that returns a value cannot use ASSERT, so a file that fails to open is reported
    // here and then yields an empty array, which fails the caller's comparison as well.
    QByteArray Contents(const QString& APath)
    {
        QFile file(APath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Keeps the order in which the writes happened and leaves the reads out, so a test can compare
    // the exact offsets and lengths written.
    std::vector<TDiskAccess> Writes() const
    {
        std::vector<TDiskAccess> writes;
        for (const TDiskAccess& a : Accesses)
            if (a.Kind == 'W')
                writes.push_back(a);
        return writes;
    }

    // The file whose streams are logged in Accesses, compared as the exact name handed to the
    // stream factory.
    std::string DevicePath;
    // Grows from the moment the device is opened; clear it just before the step to be measured.
    std::vector<TDiskAccess> Accesses;
    // Stays empty until WatchStatusBar is called.
    QStringList StatusMessages;
};

// ---- block devices -----------------------------------------------------------------------------

TEST_F(DocumentAccessTest, ADeviceOpensReadOnlyAndOneTypedByteWritesOneAlignedBlock)
{
    const QString path = MakeFile(QStringLiteral("disk.img"), 16384);
    // Set before OpenDocument, so that the streams of this path are recorded from the first one
    // on.
    DevicePath = path.toStdString();
    // This and the state folder last to the end of the test, so the save further down still finds
    // the path treated as a device and keeps its journal inside Dir.
    FakeBlockDevice device(DevicePath);
    StateFolder state(Dir.filePath(QStringLiteral("state")));
    Window->OpenDocument(path);
    Window->UpdateStatusBar();

    EXPECT_TRUE(Window->ActiveFrame()->ReadOnly());
    EXPECT_EQ(Window->StatusPanelText(0), QStringLiteral("ReadOnly (device)"));
    EXPECT_TRUE(Checked("acReadOnly"));
    EXPECT_TRUE(Enabled("acAllowWriting"));
    TypeAt(5000, QStringLiteral("AB"));
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed()) << "typing into a read-only device is refused";

    // The handler captures both by reference: changing answer later changes its next reply without
    // installing a new handler.
    QStringList asked;
    bool answer = false;
    Window->OnConfirmDeviceWriting = [&](const QString& AMessage) {
        asked << AMessage;
        return answer;
    };
    ASSERT_TRUE(Run("acAllowWriting"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(path)) << asked[0].toStdString();
    // 16384 / 1024 = 16.0, so the question gives the size both rounded and exact, next to the
    // path.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("16.0 KiB, 16384 bytes"))) << asked[0].toStdString();
    EXPECT_TRUE(Window->ActiveFrame()->ReadOnly()) << "declined, the device stays read-only";

    answer = true;
    ASSERT_TRUE(Run("acAllowWriting"));
    EXPECT_FALSE(Window->ActiveFrame()->ReadOnly());
    EXPECT_EQ(Window->StatusPanelText(0), QString());
    EXPECT_FALSE(Enabled("acAllowWriting"));

    TypeAt(5000, QStringLiteral("AB"));
    ASSERT_TRUE(Window->ActiveFrame()->Modifyed());
    // Drops what opening and typing recorded, leaving only the accesses of the save.
    Accesses.clear();
    ASSERT_TRUE(Run("acSave"));
    // Byte 5000 lies in the second 4096-byte block, 4096 to 8191, so the save writes that whole
    // block, at offset 4096 with length 4096, and no other.
    EXPECT_EQ(Writes(), (std::vector<TDiskAccess> { { 'W', 4096, 4096 } }));
    QByteArray expected(16384, '\x5A');
    expected[5000] = char(0xAB);
    EXPECT_EQ(Contents(path), expected) << "one byte changed, the size the same";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(DocumentAccessTest, ReadOnlyPageRefusesEditsAndTakesTheLockBackOnlyWhenFree)
{
    const QString path = MakeFile(QStringLiteral("r.bin"), 64);
    Window->OpenDocument(path);
    WatchStatusBar();
    ASSERT_FALSE(Window->ActiveFrame()->ReadOnly());
    ASSERT_TRUE(Run("acReadOnly"));
    EXPECT_TRUE(Window->ActiveFrame()->ReadOnly());
    EXPECT_TRUE(Checked("acReadOnly"));
    EXPECT_EQ(Window->StatusPanelText(0), QStringLiteral("ReadOnly"));
    // Three attempts follow, two keys and one fill, and all of them must leave the page
    // unmodified.
    TypeAt(4, QStringLiteral("12"));
    Window->ActiveFrame()->FocusOnAddress(0);
    ActiveFrame().HexView()->SelectAddressRange(0, 7);
    Run("acFillZeros");
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
    EXPECT_EQ(StatusMessages.size(), 2) << "the switch and one note of the refusal, not one per key";

    // Read-only let go of the lock: another page takes it, and this one cannot have it back.
    Window->OpenDocument(path);
    // Opening the same path again gives a second page instead of going back to the first; that
    // page now holds the file for writing.
    ASSERT_EQ(Window->PageCount(), 2);
    EXPECT_FALSE(Window->FrameAt(1)->ReadOnly());
    Window->PageControl()->setCurrentIndex(0);
    // Leaving read-only means getting the file for writing again, which fails while page 1 has it.
    // The command reports the error and the page stays as it was.
    EXPECT_FALSE(Run("acReadOnly"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("\"r.bin\" stays read-only. Cannot open file")))
        << Errors[0].toStdString();
    EXPECT_TRUE(Window->ActiveFrame()->ReadOnly());

    // Closing the second page frees the file, so it has to come before the first page asks for it
    // again.
    Window->PageControl()->setCurrentIndex(1);
    ASSERT_TRUE(Run("acClose"));
    Window->PageControl()->setCurrentIndex(0);
    ASSERT_TRUE(Run("acReadOnly"));
    EXPECT_FALSE(Window->ActiveFrame()->ReadOnly());
    TypeAt(4, QStringLiteral("12"));
    ASSERT_TRUE(Run("acSave"));
    // MakeFile fills with 0x5A. The keys "12" sent earlier were refused, so the 0x12 at offset 4
    // comes from the second typing alone.
    QByteArray expected(64, '\x5A');
    expected[4] = 0x12;
    EXPECT_EQ(Contents(path), expected);
}

TEST_F(DocumentAccessTest, APageWithUnsavedEditsIsNotMadeReadOnly)
{
    Window->OpenDocument(MakeFile(QStringLiteral("e.bin"), 64));
    TypeAt(0, QStringLiteral("FF"));
    ASSERT_TRUE(Window->ActiveFrame()->Modifyed());
    // The switch is refused as long as the page is modified, and the page stays writable, so the
    // user can still save or undo.
    EXPECT_FALSE(Run("acReadOnly"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("\"e.bin\" has unsaved edits: save or undo them before making it read-only."));
    EXPECT_FALSE(Window->ActiveFrame()->ReadOnly());
}

TEST_F(DocumentAccessTest, ReadOnlyCommandLineRefusesEditsAndSavesNothing)
{
    const QString path = MakeFile(QStringLiteral("c.bin"), 64);
    // The first element stands for the program's own name, as in argv.
    const std::vector<std::string> args = { "quillon", "--read-only", path.toStdString() };
    WatchStatusBar();
    TCommandLine(args).OpenFiles(*Window);
    ASSERT_TRUE(Window->ActiveFrame()->ReadOnly());
    TypeAt(0, QStringLiteral("11"));
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
    EXPECT_FALSE(Enabled("acSave"));
    // The command is disabled, so Save is called directly: the page itself has to refuse, not just
    // the menu.
    EXPECT_THROW(Window->ActiveFrame()->Save(QString()), EWriteError);
    EXPECT_EQ(Contents(path), QByteArray(64, '\x5A'));
    // value(0) gives an empty string when no note came, so the check fails with a message instead
    // of reading past the end of the list.
    EXPECT_TRUE(StatusMessages.value(0).contains(QStringLiteral("made read-only on purpose")))
        << StatusMessages.value(0).toStdString();
    // Once the note has gone, the next refused key brings it back.
    Window->statusBar()->clearMessage();
    // A single digit is enough, since the refusal comes with the key and not with a finished byte.
    TypeAt(8, QStringLiteral("2"));
    EXPECT_EQ(Window->statusBar()->currentMessage(), StatusMessages.value(0));
}

// A page read-only because its file could not be had for writing records Fill by Zeros, which
// Save As then keeps; a page made read-only on purpose refuses it and shows the command disabled.
TEST_F(DocumentAccessTest, FallbackReadOnlyPageRecordsFillByZerosAndSaveAsKeepsIt)
{
    const QString path = MakeFile(QStringLiteral("held.bin"), 64);
    Window->OpenDocument(path);
    Window->OpenDocument(path);
    ASSERT_EQ(Window->PageCount(), 2);
    ASSERT_TRUE(Window->ActiveFrame()->ReadOnly()) << "the first page holds the lock";
    // Both ends are included: 8 to 15 is eight bytes, the same eight that replace(8, 8) zeroes in
    // the expected copy below.
    ActiveFrame().HexView()->SelectAddressRange(8, 15);
    EXPECT_TRUE(Enabled("acFillZeros"));
    ASSERT_TRUE(Run("acFillZeros"));
    EXPECT_TRUE(Window->ActiveFrame()->Modifyed());
    EXPECT_TRUE(Enabled("acUndo"));
    EXPECT_FALSE(Enabled("acReplace")) << "typing and replacing stay refused";

    // The answer the Save As dialog will give, so it must be set before the command runs.
    SaveDialogPath = Dir.filePath(QStringLiteral("copy.bin"));
    ASSERT_TRUE(Run("acSaveAs"));
    QByteArray expected(64, '\x5A');
    expected.replace(8, 8, QByteArray(8, '\0'));
    EXPECT_EQ(Contents(SaveDialogPath), expected);
    EXPECT_EQ(Contents(path), QByteArray(64, '\x5A'));

    // A fresh file that no other page holds, so the command line option is the only reason for
    // this page to be read-only.
    const QString chosen = MakeFile(QStringLiteral("chosen.bin"), 64);
    const std::vector<std::string> args = { "quillon", "--read-only", chosen.toStdString() };
    TCommandLine(args).OpenFiles(*Window);
    ActiveFrame().HexView()->SelectAddressRange(8, 15);
    EXPECT_FALSE(Enabled("acFillZeros"));
    // Called past the disabled command, to show that the page refuses the fill by itself.
    Window->ActiveFrame()->FillZeros();
    EXPECT_FALSE(Window->ActiveFrame()->Modifyed());
}

// "Sel" and "Pos" follow undo and the switch to decimal addresses at once.
TEST_F(DocumentAccessTest, StatusPanelsFollowUndoAndTheAddressDisplay)
{
    Window->OpenDocument(MakeFile(QStringLiteral("p.bin"), 64));
    // Builds the expected panel text from the page's own selection. Start and end may come in
    // either order, hence min and max; a negative low end means no selection. Both ends count, so
    // 1A to 1A has length 1.
    auto selText = [this] {
        const int64_t lo = std::min(Window->ActiveFrame()->SelStart(), Window->ActiveFrame()->SelEnd());
        const int64_t hi = std::max(Window->ActiveFrame()->SelStart(), Window->ActiveFrame()->SelEnd());
        return lo < 0 ? QStringLiteral("Sel: none")
                      : QStringLiteral("Sel: %1-%2 len: %3")
                            .arg(QString::number(lo, 16).toUpper(), QString::number(hi, 16).toUpper(),
                                QString::number(hi - lo + 1));
    };
    TypeAt(0x1A, QStringLiteral("12"));
    // The panels are read right after the command, with no UpdateStatusBar call in the test, so
    // undo has to bring them up to date itself.
    ASSERT_TRUE(Run("acUndo"));
    EXPECT_EQ(Window->StatusPanelText(4), QStringLiteral("Pos: 1A"));
    EXPECT_EQ(Window->StatusPanelText(3), selText());
    ASSERT_TRUE(Run("acRedo"));
    EXPECT_EQ(Window->StatusPanelText(3), selText());

    // Puts the caret back on 0x1A, which is 26 in decimal, so the two panels below have known
    // values whatever redo selected.
    Window->ActiveFrame()->FocusOnAddress(0x1A);
    ASSERT_TRUE(Run("acViewDisplayInt"));
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 26-26 len: 1"));
    EXPECT_EQ(Window->StatusPanelText(4), QStringLiteral("Pos: 26"));
}

// ---- recent files ------------------------------------------------------------------------------

TEST(RecentFilesTest, MostRecentFirstWithoutRepeatsAndAtMostTen)
{
    struct TCase {
        const char* What;
        QStringList Opened;
        QStringList Expected;
    };
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("/f%1").arg(i);
    // Twelve files opened in turn leave /f12 down to /f3; /f1 and /f2, the oldest, drop out.
    QStringList lastTen;
    for (int i = 12; i >= 3; --i)
        lastTen << QStringLiteral("/f%1").arg(i);
    const TCase cases[] = {
        { "in order", { "/a", "/b", "/c" }, { "/c", "/b", "/a" } },
        { "a file opened again moves up", { "/a", "/b", "/a" }, { "/a", "/b" } },
        { "the oldest go past ten", twelve, lastTen },
        { "empty names are no files", { "", "/a" }, { "/a" } },
    };
    for (const TCase& c : cases) {
        TRecentFiles recent;
        for (const QString& path : c.Opened)
            recent.Add(path);
        EXPECT_EQ(recent.Files(), c.Expected) << c.What;
    }
}

TEST(RecentFilesTest, ADamagedListKeepsWhatCanBeUsed)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
    // Sixteen stored entries: without the empty one and the second "/a" fourteen remain, and the
    // limit cuts them to /a, /b and /x0 to /x7. The stored order is kept, most recent first.
    QStringList stored = { "/a", "", "/a", "/b" };
    for (int i = 0; i < 12; ++i)
        stored << QStringLiteral("/x%1").arg(i);
    settings.setValue(QStringLiteral("RecentFiles/Files"), stored);
    TRecentFiles recent;
    recent.Load(settings);
    ASSERT_EQ(recent.Files().size(), TRecentFiles::MaxCount);
    EXPECT_EQ(recent.Files().mid(0, 3), (QStringList { "/a", "/b", "/x0" }));
}

TEST_F(DocumentAccessTest, RecentFilesMenuAfterARestartGreysMissingFilesAndClears)
{
    const QString a = MakeFile(QStringLiteral("a.bin")), b = MakeFile(QStringLiteral("b.bin")),
                  c = MakeFile(QStringLiteral("c.bin"));
    for (const QString& path : { a, b, c })
        Window->OpenDocument(path);
    // Removed after it was opened, so the name is on the list while the file is gone. The new
    // window then has to take the list from the settings.
    QFile::remove(b);
    CreateWindow([this] { return MakePage(); });

    EXPECT_EQ(Window->RecentFiles().Files(), (QStringList { c, b, a }));
    QMenu* menu = Window->RecentFilesMenu();
    // The menu is never shown here, so the signal that has it bring its entries up to date is sent
    // by hand.
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction* entry : menu->actions())
        if (entry->objectName().startsWith(QStringLiteral("RecentFile")))
            shown << entry->text() + (entry->isEnabled() ? QString() : QStringLiteral(" (grey)"));
    EXPECT_EQ(shown, (QStringList { "&1 " + c, "&2 " + b + " (grey)", "&3 " + a }));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("RecentFile2"))->toolTip(), b + " no longer exists");

    // The third entry is a, the oldest; opening it from the menu moves it to the front like any
    // other opening.
    menu->findChild<QAction*>(QStringLiteral("RecentFile3"))->trigger();
    EXPECT_EQ(Window->ActiveFrame()->FilePath(), a);
    EXPECT_EQ(Window->RecentFiles().Files().first(), a);

    ASSERT_TRUE(Run("acClearRecent"));
    // Another restart shows that the clearing reached the settings and not just the open window.
    CreateWindow([this] { return MakePage(); });
    EXPECT_TRUE(Window->RecentFiles().Files().isEmpty());
    EXPECT_FALSE(Enabled("acClearRecent"));
}

// A launch holds the recent files until its first frame is shown: a file opened meanwhile is on
// the list at once, but reaches the settings only when they are let go.
TEST_F(DocumentAccessTest, RecentFilesHeldAtLaunchAreWrittenWhenLetGo)
{
    const QString a = MakeFile(QStringLiteral("a.bin"));
    Window->HoldRecentFiles();
    Window->OpenDocument(a);
    EXPECT_EQ(Window->RecentFiles().Files(), QStringList { a });
    // QSettings() opens the application's own store, the one the window writes to, so this looks
    // past the window's list in memory.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("RecentFiles/Files")));

    Window->KeepRecentFiles();
    EXPECT_EQ(QSettings().value(QStringLiteral("RecentFiles/Files")).toStringList(), QStringList { a });
    const QString b = MakeFile(QStringLiteral("b.bin"));
    Window->OpenDocument(b);
    EXPECT_EQ(QSettings().value(QStringLiteral("RecentFiles/Files")).toStringList(), (QStringList { b, a }))
        << "after the launch every file opened is written at once";
}

// ---- settings kept between runs -----------------------------------------------------------------

TEST_F(DocumentAccessTest, TheWindowComesBackAtItsLastSizeAndViewSetup)
{
    Window->RestoreSettings();
    // Resized after RestoreSettings, which sets a size of its own and would undo this one.
    Window->resize(700, 500);
    Window->OpenDocument(MakeFile(QStringLiteral("r.bin")));
    ASSERT_TRUE(Run("acBvmInt16"));
    ASSERT_TRUE(Run("acEncUtf8"));
    ASSERT_TRUE(Run("acViewDisplayInt"));
    ASSERT_TRUE(Run("acViewMode64"));
    Window->ActiveFrame()->SetFontHeight(-22);
    Window->SaveSettings();

    CreateWindow([this] { return MakePage(); });
    Window->RestoreSettings();
    EXPECT_EQ(Window->size(), QSize(700, 500));
    // The new window has a page before any document is opened, and that page must carry the
    // restored setup as well.
    IHexEditorPage* page = Window->ActiveFrame();
    EXPECT_EQ(page->ByteViewMode(), TByteViewMode::bvmInt16);
    EXPECT_EQ(page->EncodeType(), TCharEncoderType::cetUTF8);
    EXPECT_EQ(page->AddressView(), TAddressView::avDecimal);
    EXPECT_EQ(page->FontHeight(), -22);
    Window->OpenDocument(MakeFile(QStringLiteral("s.bin")));
    EXPECT_EQ(Window->ActiveFrame()->ByteViewMode(), TByteViewMode::bvmInt16) << "a new page gets the setup too";
    EXPECT_EQ(Window->ActiveFrame()->AddressMode(), TAddressMode::am64bit) << "the width the user chose";
}

TEST_F(DocumentAccessTest, TheFirstWindowTakesFourFifthsOfTheScreenCentred)
{
    Window->RestoreSettings();
    const QRect area = Window->screen()->availableGeometry();
    // Whole-number arithmetic: a screen area of 1280 × 900 gives 1024 × 720.
    EXPECT_EQ(Window->size(), QSize(area.width() * 4 / 5, area.height() * 4 / 5));
    // One pixel of slack, because halving an odd size or margin rounds.
    EXPECT_LE(std::abs(Window->geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(Window->geometry().center().y() - area.center().y()), 1);
}

TEST_F(DocumentAccessTest, AnAddressWidthTheDocumentsSizePickedIsNotKept)
{
    Window->RestoreSettings();
    // Offsets in 70000 bytes go past 65535, so four hex digits are too few and the page picks
    // 32-bit addresses by itself. Were that pick saved as a choice, the 32-byte file below would
    // open with it instead of 8-bit addresses.
    Window->OpenDocument(MakeFile(QStringLiteral("big.bin"), 70000));
    ASSERT_EQ(Window->ActiveFrame()->AddressMode(), TAddressMode::am32bit);
    Window->SaveSettings();

    CreateWindow([this] { return MakePage(); });
    Window->RestoreSettings();
    Window->OpenDocument(MakeFile(QStringLiteral("small.bin"), 32));
    EXPECT_EQ(Window->ActiveFrame()->AddressMode(), TAddressMode::am8bit);
}

// A column width kept from a small file never cuts the addresses of a large one; a kept width
// wider than the addresses need stays.
TEST_F(DocumentAccessTest, AKeptAddressColumnWidthNeverHidesAddresses)
{
    const QString big = Dir.filePath(QStringLiteral("big64g.bin"));
    // truncate needs an existing file, so an empty one is made first; the temporary QFile closes
    // it at the end of the statement.
    QFile(big).open(QIODevice::WriteOnly);
    // The cast comes before the shift because 64 << 30 does not fit in an int. The last offset,
    // FFFFFFFFF, has nine hex digits, more than a 32-bit address shows.
    ASSERT_EQ(::truncate(big.toLocal8Bit().constData(), int64_t(64) << 30), 0) << "a sparse 64 GiB file";
    const int address = int(TColumnType::ctAddress);
    struct TCase {
        const char* What;
        QString First;
        int KeptWidth; // 0: as the first file fitted it
        QString Second;
        bool KeptWins;
    };
    // The first two keep a width too small for the 64 GiB file, one fitted to 32 bytes and one set
    // to 40, so the fitted width must replace it. The third keeps 900, more than the addresses
    // need, and that must survive.
    const TCase cases[] = {
        { "narrow after a small file", MakeFile(QStringLiteral("small.bin"), 32), 0, big, false },
        { "narrowed by hand", big, 40, big, false },
        { "widened by hand", MakeFile(QStringLiteral("tiny.bin"), 8), 900, big, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        CreateWindow([this] { return MakePage(); });
        Window->RestoreSettings();
        Window->OpenDocument(c.First);
        if (c.KeptWidth > 0) {
            QList<int> widths = Window->ActiveFrame()->ColumnWidths();
            widths[address] = c.KeptWidth;
            Window->ActiveFrame()->SetColumnWidths(widths);
        }
        // Read back from the page rather than taken from the case, since with KeptWidth 0 the
        // width is the one the page fitted.
        const int kept = Window->ActiveFrame()->ColumnWidths()[address];
        Window->SaveSettings();

        CreateWindow([this] { return MakePage(); });
        Window->RestoreSettings();
        Window->OpenDocument(c.Second);
        IHexEditorPage* page = Window->ActiveFrame();
        // Has to be read before FitColumnsToBestSize, which replaces the widths the document
        // opened with.
        const int shown = page->ColumnWidths()[address];
        page->FitColumnsToBestSize();
        const int fitted = page->ColumnWidths()[address];
        EXPECT_EQ(shown, c.KeptWins ? kept : fitted) << "kept " << kept << ", fitted " << fitted;
        EXPECT_GE(shown, fitted);
    }
}

TEST_F(DocumentAccessTest, ADamagedSettingsFileGivesTheDefaults)
{
    Window->RestoreSettings();
    const QSize defaultSize = Window->size();
    Window->OpenDocument(MakeFile(QStringLiteral("d.bin")));
    // Text view differs from the default Hex8, so a saved mode that survived the damage would show
    // in the check below.
    ASSERT_TRUE(Run("acBvmText"));
    Window->SaveSettings();
    const QString file = QSettings().fileName();
    // Written straight over the file, not through QSettings, which would put only well-formed
    // entries there. Mode 99 and -5 bytes in a row are out of range, and the geometry is not a
    // valid one.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x01\xff[View]\nByteViewMode=99\nBytesInRow=-5\n[Window]\nGeometry=@ByteArray(\\xzz)\n\0garbage");
    // Closing flushes the bytes, so the new window meets the damaged file.
    out.close();

    CreateWindow([this] { return MakePage(); });
    Window->RestoreSettings();
    EXPECT_EQ(Window->size(), defaultSize);
    EXPECT_EQ(Window->ActiveFrame()->ByteViewMode(), TByteViewMode::bvmHex8);
    EXPECT_EQ(Window->ActiveFrame()->BytesInRow(), 16);
}

TEST(ViewSettingsTest, AValueOutOfItsRangeDropsTheViewSettings)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("v.conf")), QSettings::IniFormat);
    TViewSettings good;
    good.ByteViewMode = TByteViewMode::bvmUInt32;
    good.BytesInRow = 8;
    good.Columns = { TColumnType::ctAddress, TColumnType::ctOpcode };
    good.ColumnWidths = { 0, 10, 0, 80, 300, 120, 0 };
    good.FontHeight = -20;
    good.Write(settings);
    // The undamaged settings must survive the round trip first; otherwise the refusals below would
    // prove nothing.
    const auto read = TViewSettings::Read(settings);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ByteViewMode, TByteViewMode::bvmUInt32);
    EXPECT_EQ(read->BytesInRow, 8);
    EXPECT_EQ(read->Columns, good.Columns);
    EXPECT_EQ(read->ColumnWidths, good.ColumnWidths);

    // One bad value for each key: numbers outside the accepted range, a set of no columns, and a
    // word where a number belongs.
    const std::pair<const char*, QVariant> damaged[] = {
        { "View/ByteViewMode", 16 },
        { "View/BytesInRow", 0 },
        { "View/Encoding", 7 },
        { "View/AddressView", 2 },
        { "View/AddressMode", -1 },
        { "View/Columns", 0 },
        { "View/FontHeight", "big" },
    };
    for (const auto& [key, value] : damaged) {
        // Rewrites all the good values on each pass, so the key under test is the only bad one and
        // the refusal can be put down to it.
        good.Write(settings);
        settings.setValue(QString::fromLatin1(key), value);
        EXPECT_FALSE(TViewSettings::Read(settings)) << key;
    }
    good.Write(settings);
    // "x" is not a number. Unlike the keys above, this one costs only the widths: Read still
    // returns settings, with the list of widths empty.
    settings.setValue(QStringLiteral("View/ColumnWidths"), QStringList { "1", "x" });
    ASSERT_TRUE(TViewSettings::Read(settings));
    EXPECT_TRUE(TViewSettings::Read(settings)->ColumnWidths.isEmpty()) << "bad widths alone are dropped";
}
