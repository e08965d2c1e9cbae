// The main window as a desktop user meets it: its style, grey disabled entries, radio groups, the file
// filter, unsaved marks on tabs and in the title, status panels in a narrow window, messages
// that say what went wrong, where a failed open leaves the user, and focus after dialogs.
#include "MainWindowFixture.h"

#include "app/TQuillonApplication.h"
#include "app/TQuillonStyle.h"
#include "app/TStatusPanel.h"
#include "platform/TSystemColorsQt.h"
#include "view/TCharEncoder.h"
#include "view/KvTypes.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace
{

using DesktopWindowTest = MainWindowFixture;

// A colour reads as grey when its channels agree and it is neither near black nor near white.
bool IsGrey(const QColor& AColor)
{
    // The spread between the strongest and weakest channel measures how far the colour is from
    // neutral: (120, 120, 120) has 0 and passes, while black also has 0 but fails on lightness.
    const int spread = std::max({ AColor.red(), AColor.green(), AColor.blue() })
        - std::min({ AColor.red(), AColor.green(), AColor.blue() });
    return spread < 16 && AColor.lightness() > 80 && AColor.lightness() < 200;
}

TEST(LightPaletteTest, DisabledTextIsGreyWhileEnabledTextIsBlack)
{
    const QPalette palette = TQuillonApplication::LightPalette(QPalette());
    for (QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText }) {
        SCOPED_TRACE(int(role));
        EXPECT_TRUE(IsGrey(palette.color(QPalette::Disabled, role)));
        EXPECT_EQ(palette.color(QPalette::Active, role), QColor(Qt::black));
        EXPECT_EQ(palette.color(QPalette::Inactive, role), QColor(Qt::black));
    }
}

TEST(LightPaletteTest, TheViewsGreySystemColoursComeOutGrey)
{
    // The palette is shared by the whole application, so it is saved here and put back at the end.
    // The checks between are EXPECTs, which let the test reach that last line even when one fails.
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(TQuillonApplication::LightPalette(saved));
    EXPECT_TRUE(IsGrey(ToQColor(clGrayText)));
    EXPECT_TRUE(IsGrey(ToQColor(clSystemColor | 19))); // inactive caption text
    EXPECT_EQ(ToQColor(clWindowText), QColor(Qt::black));
    QApplication::setPalette(saved);
}

// The overflow arrows are decoded only when drawn, and then are Fusion's own; other icons are
// Fusion's as they were.
TEST(QuillonStyleTest, DeferredIconsDrawAsFusionsOwn)
{
    const TQuillonStyle style;
    // The factory hands over ownership, so the reference style is held in a unique_ptr.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    // The first two are the overflow arrows; the close button stands for the icons passed on as
    // they are.
    for (QStyle::StandardPixmap icon : { QStyle::SP_ToolBarHorizontalExtensionButton,
             QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_TitleBarCloseButton }) {
        SCOPED_TRACE(int(icon));
        const QIcon ours = style.standardIcon(icon), theirs = fusion->standardIcon(icon);
        ASSERT_FALSE(ours.isNull());
        // Sizes are compared as well as pixels, because an icon that decodes late must still
        // report them correctly.
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        EXPECT_EQ(ours.pixmap(16).toImage(), theirs.pixmap(16).toImage());
        EXPECT_EQ(ours.pixmap(16, QIcon::Disabled).toImage(), theirs.pixmap(16, QIcon::Disabled).toImage());
        // At a device pixel ratio of 2, a 16 by 16 icon is drawn with 32 by 32 pixels, so the
        // high-resolution path is compared too.
        EXPECT_EQ(ours.pixmap(QSize(16, 16), 2.0).toImage(), theirs.pixmap(QSize(16, 16), 2.0).toImage());
        // A copy, as a tool button keeps one, draws the same.
        const QIcon copy = ours;
        EXPECT_EQ(copy.pixmap(32).toImage(), theirs.pixmap(32).toImage());
    }
}

// The menu entries of each setting, by the name of their group.
QList<QAction*> GroupEntries(QWidget& AWindow, const char* AGroup)
{
    auto* group = AWindow.findChild<QActionGroup*>(QString::fromLatin1(AGroup));
    // A missing group gives an empty list, and the size check in the test below then fails before
    // first() is called on it.
    return group ? group->actions() : QList<QAction*>();
}

TEST_F(DesktopWindowTest, SettingsAreExclusiveGroupsWhoseCheckedEntryStaysCheckedWhenClicked)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    Window->UpdateCommands();
    const struct {
        const char* Group;
        int Entries;
        const char* Checked;
    } cases[] = {
        { "ByteViewModeGroup", 16, "acBvmHex8" },
        { "AddressViewGroup", 2, "acViewDisplayHex" },
        { "AddressModeGroup", 4, "acViewMode32" },
        // The encoding in effect is checked from the start; five recent code pages follow.
        { "EncodingGroup", 11, "acEncAnsi" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Group);
        const QList<QAction*> entries = GroupEntries(*Window, c.Group);
        ASSERT_EQ(entries.size(), c.Entries);
        // Exclusive, unlike ExclusiveOptional, does not let a click clear the checked entry.
        EXPECT_EQ(entries.first()->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        QAction* checked = entries.first()->actionGroup()->checkedAction();
        ASSERT_NE(checked, nullptr);
        // Each entry carries the name of its command as data, which ties the menu's mark to the
        // command checked below.
        EXPECT_EQ(checked->data().toString(), QString::fromLatin1(c.Checked));
        checked->trigger();
        // Run after the click so that the mark must also survive the window's own update from the
        // page.
        Window->UpdateCommands();
        EXPECT_TRUE(checked->isChecked()) << "clicking the checked entry keeps its mark";
        EXPECT_TRUE(Cmd(c.Checked)->isChecked());
    }
    // Choosing another entry moves the one mark.
    QList<QAction*> encodings = GroupEntries(*Window, "EncodingGroup");
    // Index 5 is the last entry before the five recent code pages, and choosing it must set UTF-8
    // on the page.
    encodings[5]->trigger();
    Window->UpdateCommands();
    EXPECT_EQ(ActivePage()->Encoding, TCharEncoderType::cetUTF8);
    EXPECT_EQ(encodings.first()->actionGroup()->checkedAction(), encodings[5]);
}

TEST_F(DesktopWindowTest, AnsiEntryNamesTheCodePageInEffect)
{
    const struct {
        int CodePage;
        const char* Caption;
    } cases[] = {
        { 1252, "ANSI - Latin I (1252)" },
        { 1251, "ANSI - Cyrillic (1251)" },
        { 932, "ANSI/OEM - Japanese Shift-JIS (932)" },
    };
    for (const auto& c : cases) {
        // Set before the window is created, so that the new window names this code page in its
        // caption.
        SetSystemAnsiCodePage(c.CodePage);
        CreateWindow([] { return std::make_unique<FakePage>(); });
        EXPECT_EQ(Cmd("acEncAnsi")->text(), QString::fromLatin1(c.Caption));
    }
    // The code page is set outside the window and would outlast it, so it is returned to 0.
    SetSystemAnsiCodePage(0);
}

TEST_F(DesktopWindowTest, FileDialogFilterShowsFilesWithoutADot)
{
    const QString filter = TdlgHexEditor::FileDialogFilter();
    const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    // The text inside the first pair of parentheses: the patterns of the first filter, separated
    // by spaces.
    const QString globs = patterns.match(filter).captured(1);
    ASSERT_FALSE(globs.isEmpty());
    for (const QString& name : { QStringLiteral("core"), QStringLiteral("firmware"), QStringLiteral("image.bin") }) {
        bool shown = false;
        // The pattern has to match the whole name, so "*.*" would not show "core" while "*" does.
        // One matching pattern is enough.
        for (const QString& glob : globs.split(QLatin1Char(' ')))
            shown |= QRegularExpression::fromWildcard(glob).match(name).hasMatch();
        EXPECT_TRUE(shown) << name.toStdString();
    }
}

TEST_F(DesktopWindowTest, UnsavedPagesAreMarkedOnTheirTabAndTheTitleNamesTheActiveFile)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1"));
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin")));
    Page(0)->Modified = true;
    // The flag was set directly on the page, so the tab gets its mark from this update.
    Window->UpdateCommands();
    EXPECT_EQ(TabCaptions(), (QStringList { "a.bin *", "b.bin" }));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1 - b.bin"));

    Window->PageControl()->setCurrentIndex(0);
    // Read straight after the tab change: the title has to follow without an UpdateCommands().
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1 - a.bin"));
    Answers = { QMessageBox::Yes };
    Run("acClose");
    Window->UpdateCommands();
    EXPECT_EQ(TabCaptions(), (QStringList { "b.bin" }));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1 - b.bin"));
    // This page is unmodified and no answer is left in the queue, so closing it needs no prompt.
    Run("acClose");
    Window->UpdateCommands();
    EXPECT_EQ(TabCaptions(), (QStringList { "No Data" }));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1"));
}

// The panels of a window only 420 pixels wide: side by side inside the bar, each text either
// whole or elided with the whole text as its tool tip.
TEST_F(DesktopWindowTest, StatusPanelsNeverOverprintInANarrowWindow)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    ActivePage()->Select(0x10, 0x1F);
    Window->show();
    Window->resize(420, 300);
    QApplication::processEvents();
    const int barWidth = Window->statusBar()->width();
    // Starts at -1 so that a first panel at x = 0 passes. QRect::right() is the last pixel inside,
    // so panels that touch pass as well and only an overlap fails.
    int right = -1;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TStatusPanel* panel = Window->StatusPanel(i);
        const QRect r = panel->geometry();
        EXPECT_GT(r.left(), right) << "starts right of its neighbour";
        EXPECT_LE(r.right(), barWidth);
        right = r.right();
        const QString shown = panel->ShownText();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->width());
        // The tool tip must be empty when the text fits, not just present when it is cut.
        EXPECT_EQ(panel->toolTip(), shown == panel->Text() ? QString() : panel->Text());
    }

    // At the window's own size the longest encoding name fits whole.
    Window->resize(959, 617);
    QApplication::processEvents();
    TStatusPanel* encoding = Window->StatusPanel(2);
    // Set directly on the panel, so the check does not depend on the page's encoding.
    encoding->SetText(QStringLiteral("950   (ANSI/OEM - Traditional Chinese Big5)"));
    EXPECT_EQ(encoding->ShownText(), encoding->Text());
    EXPECT_EQ(encoding->toolTip(), QString());
}

TEST_F(DesktopWindowTest, PositionsFollowTheAddressDisplay)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin"), 64));
    FakePage* page = ActivePage();
    page->Caret.Enabled = true;
    page->Caret.Column = TColumnType::ctOpcode;
    page->Caret.RowIndex = 1;
    page->Caret.CharIndex = 3;
    page->Select(0x10, 0x1F);
    // Kept from the hexadecimal display and compared at the end, once the address is known as a
    // number.
    const QString hexPos = Window->StatusPanelText(4);
    // Both ends are inclusive: 0x1F - 0x10 + 1 = 16. The length stays decimal in either display.
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 10-1F len: 16"));
    Run("acViewDisplayInt");
    Window->UpdateStatusBar();
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 16-31 len: 16"));
    // The page itself converts the caret to an address, so the test does not repeat its row and
    // column layout.
    const int64_t pos = page->CaretPosToAddress(page->Caret);
    EXPECT_EQ(Window->StatusPanelText(4), QStringLiteral("Pos: %1").arg(pos));
    EXPECT_EQ(hexPos, QStringLiteral("Pos: %1").arg(QString::number(pos, 16).toUpper()));
}

TEST_F(DesktopWindowTest, EmptyFileSaysZeroBytes)
{
    Window->OpenDocument(MakeFile(QStringLiteral("empty.bin"), 0));
    EXPECT_EQ(Window->StatusPanelText(4), QStringLiteral("0 bytes"));
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: none"));
}

TEST_F(DesktopWindowTest, FailedOpenLeavesTheActiveTabWhereItWas)
{
    for (const char* name : { "a.bin", "b.bin", "c.bin" })
        Window->OpenDocument(MakeFile(QString::fromLatin1(name)));
    // Opening leaves the last tab active. Moving to the first shows that a failed open keeps the
    // user's tab and does not merely land on the last one.
    Window->PageControl()->setCurrentIndex(0);
    DialogFiles = { MissingFile() };
    Run("acOpen");
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Window->PageCount(), 3);
    EXPECT_EQ(Window->ActiveIndex(), 0);
}

TEST_F(DesktopWindowTest, SaveAsOntoAFileAnotherTabHoldsNamesThatTab)
{
    const QString held = MakeFile(QStringLiteral("held.bin"));
    Window->OpenDocument(held);
    Window->OpenDocument(MakeFile(QStringLiteral("other.bin")));
    ActivePage()->Modified = true;
    // The path the save dialog will return, which is already open in the first tab.
    SaveDialogPath = held;
    Run("acSaveAs");
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors.first(),
        QStringLiteral("Cannot create file \"%1\". It is open in the tab \"held.bin\"; close that tab first or "
                       "choose another name.")
            .arg(held));
    // The page must not even have been asked to save, so the clash has to be noticed before that.
    EXPECT_TRUE(ActivePage()->Saves.empty()) << "nothing was written";
    EXPECT_EQ(TabCaptions().first(), QStringLiteral("held.bin"));
}

TEST_F(DesktopWindowTest, PageNotesReachTheStatusBar)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // Checked first because calling an empty std::function throws.
    ASSERT_TRUE(ActivePage()->OnStatusMessage);
    ActivePage()->OnStatusMessage(QStringLiteral("opened without a lock"));
    EXPECT_EQ(Window->statusBar()->currentMessage(), QStringLiteral("opened without a lock"));
}

TEST_F(DesktopWindowTest, ClosingAModalDialogGivesTheKeyboardBackToTheActiveView)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    Window->show();
    QApplication::processEvents();
    const int before = ActivePage()->FocusCalls;
    QDialog dialog(Window.get());
    // Queued before exec(), which blocks; the timer fires inside the dialog's own event loop and
    // closes it.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.exec();
    QApplication::processEvents();
    // Only an increase is required, because the view may be given focus more than once along the
    // way.
    EXPECT_GT(ActivePage()->FocusCalls, before);

    // A window that is not modal, such as a tool tip or the selection list, takes nothing back.
    const int afterDialog = ActivePage()->FocusCalls;
    // Shown and hidden without being modal, so the focus count must stay exactly the same.
    QWidget tool(Window.get(), Qt::Tool);
    tool.show();
    tool.hide();
    QApplication::processEvents();
    EXPECT_EQ(ActivePage()->FocusCalls, afterDialog);
}

} // namespace
