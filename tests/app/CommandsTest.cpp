// The command table: captions, categories, tags and shortcuts; the execute and update rules;
// shortcuts pressed on the keyboard; the menus with their entries and hints.
#include "MainWindowFixture.h"
#include "app/TMenuMnemonics.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace
{

// The expected face of one command. Shortcut is in Qt's portable notation and is parsed before it
// is compared, so the spelling of the text does not matter.
struct TCommandRow {
    const char* Name;
    const char* Category;
    const char* Caption;
    int Tag;
    const char* Shortcut;
};

// Tags tell apart the commands that share one handler's work: those of the byte view modes are
// TByteViewMode values, and those of Find, Find Next and Select and Find Next reach the page as
// its search style. The bookmarks are sampled by the first and the last of nine, so this table is
// shorter than the full set, whose size is checked on its own.
const TCommandRow CommandTable[] = {
    { "acUndo", "Edit", "Undo", 0, "Ctrl+Z" },
    { "acRedo", "Edit", "Redo", 0, "Ctrl+Shift+Z" },
    { "acOpen", "File", "Open...", 0, "Ctrl+O" },
    { "acSave", "File", "Save", 0, "Ctrl+S" },
    { "acSaveAs", "File", "Save As...", 0, "Ctrl+Alt+S" },
    { "acSaveAll", "File", "Save All", 0, "Ctrl+Shift+S" },
    { "acClose", "File", "Close", 0, "Ctrl+W" },
    { "acCloseAll", "File", "Close All", 0, "" },
    { "acCloseRight", "File", "Close All to the Right", 0, "" },
    { "acExit", "File", "Exit", 0, "Alt+F4" },
    { "acReadOnly", "File", "Read Only", 0, "" },
    { "acAllowWriting", "File", "Allow Writing", 0, "" },
    { "acClearRecent", "File", "Clear List", 0, "" },
    { "acEncAnsi", "Encoding", "ANSI - Latin I (1252)", 1, "" },
    { "acEncAscii", "Encoding", "US-ASCII (20127)", 2, "" },
    { "acEncUnicode", "Encoding", "Unicode (1200)", 3, "" },
    { "acEncUnicodeBE", "Encoding", "Unicode - Big-Endian (1201)", 4, "" },
    { "acEncUtf7", "Encoding", "UTF-7 (65000)", 5, "" },
    { "acEncUtf8", "Encoding", "UTF-8 (65001)", 6, "" },
    { "acBvmHex8", "ByteViewMode", "Hex Byte (8-bit)", 0, "" },
    { "acBvmHex16", "ByteViewMode", "Hex Short (16-bit)", 1, "" },
    { "acBvmHex32", "ByteViewMode", "Hex Long (32-bit)", 2, "" },
    { "acBvmHex64", "ByteViewMode", "Hex Long Long (64-bit)", 3, "" },
    { "acBvmInt8", "ByteViewMode", "Signed Byte (8-bit)", 4, "" },
    { "acBvmInt16", "ByteViewMode", "Signed Short (16-bit)", 5, "" },
    { "acBvmInt32", "ByteViewMode", "Signed Long (32-bit)", 6, "" },
    { "acBvmInt64", "ByteViewMode", "Signed Long Long (64-bit)", 7, "" },
    { "acBvmUInt8", "ByteViewMode", "Unsigned Byte (8-bit)", 8, "" },
    { "acBvmUInt16", "ByteViewMode", "Unsigned Short (16-bit)", 9, "" },
    { "acBvmUInt32", "ByteViewMode", "Unsigned Long (32-bit)", 10, "" },
    { "acBvmUInt64", "ByteViewMode", "Unsigned Long Long (64-bit)", 11, "" },
    { "acBvmFloat32", "ByteViewMode", "Float (32-bit)", 12, "" },
    { "acBvmFloat64", "ByteViewMode", "Double (64-bit)", 13, "" },
    { "acBvmFloat80", "ByteViewMode", "Extended (80-bit)", 14, "" },
    { "acBvmText", "ByteViewMode", "Text", 15, "" },
    { "acFind", "Search", "Find...", 0, "Ctrl+F" },
    { "acFindNext", "Search", "Find Next", 1, "F3" },
    { "acFindNextSelect", "Search", "Select and Find Next", 2, "Ctrl+F3" },
    { "acFindPrev", "Search", "Find Previous", 3, "Shift+F3" },
    { "acFindAll", "Search", "Find All", 0, "" },
    { "acReplace", "Search", "Replace...", 0, "Ctrl+H" },
    { "acGoTo", "Search", "Go To...", 0, "Ctrl+G" },
    { "acSelectAll", "Edit", "Select All", 0, "Ctrl+A" },
    { "acPaste", "Edit", "Paste", 0, "Ctrl+V" },
    { "acPasteText", "Edit", "Paste as Text", 1, "Ctrl+Shift+V" },
    { "acPasteHex", "Edit", "Paste as Hex", 2, "" },
    { "acFillZeros", "Edit", "Fill by Zeros", 0, "" },
    { "acFill", "Edit", "Fill...", 0, "" },
    { "acChecksums", "Edit", "Checksums...", 0, "" },
    { "acDataInspector", "View", "Data Inspector", 0, "" },
    { "acZoomIn", "View", "Zoom In", 1, "Ctrl+=" },
    { "acZoomOut", "View", "Zoom Out", -1, "Ctrl+-" },
    { "acZoomReset", "View", "Reset Zoom", 0, "Ctrl+0" },
    { "acKeyboardShortcuts", "Help", "Keyboard Shortcuts", 0, "" },
    { "acToggleBookmark1", "Bookmarks", "Bookmark 1", 1, "Ctrl+Shift+1" },
    { "acToggleBookmark9", "Bookmarks", "Bookmark 9", 9, "Ctrl+Shift+9" },
    { "acGotoBookmark1", "Bookmarks", "Bookmark 1", 1, "Ctrl+1" },
    { "acGotoBookmark9", "Bookmarks", "Bookmark 9", 9, "Ctrl+9" },
    { "acViewDisplayHex", "View", "Hexadecimal", 0, "" },
    { "acViewDisplayInt", "View", "Numerical", 1, "" },
    { "acViewDisplayOffset", "View", "Offset from Cursor Pos", 0, "" },
    { "acViewMode8", "View", "Byte (0-FF)", 0, "" },
    { "acViewMode16", "View", "Word (0-FFFF)", 1, "" },
    { "acViewMode32", "View", "DWord (0-FFFFFFFF)", 2, "" },
    { "acViewMode64", "View", "QWord (0-FFFFFFFFFFFFFFFF)", 3, "" },
    { "acCopyBytes", "HexView Actions", "Copy Bytes", 0, "" },
    { "acCopyText", "HexView Actions", "Copy as Text", 0, "Ctrl+C" },
    { "acCopyAddr", "HexView Actions", "Copy Address", 0, "" },
    { "acCopyPas", "HexView Actions", "Copy Pas", 0, "" },
    { "acCopyCpp", "HexView Actions", "Copy C++", 0, "" },
    { "acCopyAsm", "HexView Actions", "Copy Asm", 0, "" },
};

// The captions of a menu's entries as read ("-" for a separator, "name>" for a submenu),
// without the mnemonic and the shortcut text that follows a tab.
QStringList Entries(QMenu* AMenu)
{
    QStringList out;
    // "保存(&S)" with a tab and "Ctrl+S" behind it is cut at the tab, and Plain then leaves "保存".
    // Visibility is not looked at, so hidden entries are listed too.
    for (QAction* a : AMenu->actions()) {
        // Separators are tested first because they are actions as well: further down, one would
        // come out as an ordinary caption.
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << MenuMnemonics::Plain(a->menu()->title()) + QLatin1Char('>');
        else
            out << MenuMnemonics::Plain(a->text().section(QLatin1Char('\t'), 0, 0));
    }
    return out;
}

QMenu* SubMenu(QWidget* AParent, const QString& ATitle)
{
    // findChildren goes through all levels, so a nested menu is found straight from the menu bar.
    // The first match wins, which means that a title has to be unique below AParent. The result is
    // null when there is none.
    for (QMenu* menu : AParent->findChildren<QMenu*>())
        if (MenuMnemonics::Plain(menu->title()) == ATitle)
            return menu;
    return nullptr;
}

} // namespace

// Works on FakePage, whose fields the tests set and read directly: they put a page into a state,
// run a command by name and look at what reached the page.
class CommandsTest : public MainWindowFixture
{
protected:
    FakePage* OpenOne(int ASize = 256)
    {
        Window->OpenDocument(MakeFile(QStringLiteral("doc%1.bin").arg(Window->PageCount()), ASize));
        // The states are refreshed here, so a caller may look at commands and menu entries at
        // once. The page returned is the active one, where the document has just been opened.
        Window->UpdateCommands();
        return ActivePage();
    }

    // The names of the checked commands among ANames, after an update.
    QStringList Checked(const QStringList& ANames)
    {
        Window->UpdateCommands();
        QStringList out;
        // Names come out in the order of ANames, so a caller can compare the result with a plain
        // list.
        for (const QString& name : ANames)
            if (Window->Command(name)->isChecked())
                out << name;
        return out;
    }

    bool Enabled(const char* AName)
    {
        // Tests change a page by writing its fields, which tells the window nothing, so the state
        // has to be worked out anew before it is read.
        Window->UpdateCommands();
        return Cmd(AName)->isEnabled();
    }

    // Shows the window and gives it the keyboard, so shortcuts are matched as for a user.
    void ShowActive()
    {
        Window->show();
        // Activation is only a request to the window system and takes effect later. A key sent
        // before it is granted would not be matched as a shortcut, hence the wait.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // A pointer does not carry the length of its array, so ACount must be the number of elements
    // there, such as 16 for the modes.
    static QStringList Names(const char* const* AFirst, size_t ACount)
    {
        QStringList out;
        for (size_t i = 0; i < ACount; ++i)
            out << QString::fromLatin1(AFirst[i]);
        return out;
    }
};

TEST_F(CommandsTest, TableGivesEveryCommandItsCategoryCaptionTagAndShortcut)
{
    for (const TCommandRow& row : CommandTable) {
        TCommand* c = Cmd(row.Name);
        // Checked with ASSERT because a name without a command would otherwise be dereferenced in
        // the lines that follow.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Category(), QString::fromLatin1(row.Category)) << row.Name;
        EXPECT_EQ(c->text(), QString::fromLatin1(row.Caption)) << row.Name;
        EXPECT_EQ(c->Tag(), row.Tag) << row.Name;
        // shortcut() gives the first key sequence only; a command with several, such as acRedo,
        // keeps them all in shortcuts().
        EXPECT_EQ(c->shortcut(), QKeySequence::fromString(QString::fromLatin1(row.Shortcut))) << row.Name;
    }
    // 14 file and edit commands, 6 encodings, another code page and 5 recent ones, 16 modes, 7 search, two fills, 18
    // bookmarks, 7 view, 6 copy, checksums and the data inspector, read only, allow writing and clearing the recent
    // files and zoom in, out and back and the keyboard shortcuts window
    EXPECT_EQ(Window->Commands().size(), 91);
    // Redo has a second shortcut.
    EXPECT_TRUE(Cmd("acRedo")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
}

TEST_F(CommandsTest, ByteViewModesSetRowLayoutAndStatusName)
{
    using enum TColumnType;
    // ctDescription is the one column that differs. In text mode it goes, and in the other modes
    // it is there.
    const TKvHexViewColumnTypes withText { ctWorkSpace, ctAddress, ctOpcode, ctDescription };
    const TKvHexViewColumnTypes withoutText { ctWorkSpace, ctAddress, ctOpcode };
    // StatusName is listed separately because the status bar need not repeat the command's
    // caption: acBvmFloat80 is "Extended (80-bit)" in the menu and "Long Double (80-bit)" here.
    struct TCase {
        const char* Command;
        int BytesInRow;
        bool Text;
        const char* StatusName;
    };
    // A row holds whole values: 20 bytes are two 80-bit numbers of 10 bytes, and 16 bytes are two
    // of 64 bits or four of 32. The order matters too: Text comes first, so the next mode has to
    // bring back the column and the colour grouping that Text switched off.
    const TCase cases[] = {
        { "acBvmText", 64, true, "Text" },
        { "acBvmHex8", 16, false, "Hex Byte (8-bit)" },
        { "acBvmInt8", 8, false, "Signed Byte (8-bit)" },
        { "acBvmUInt8", 8, false, "Unsigned Byte (8-bit)" },
        { "acBvmFloat80", 20, false, "Long Double (80-bit)" },
        { "acBvmHex16", 16, false, "Hex Short (16-bit)" },
        { "acBvmUInt64", 16, false, "Unsigned Long Long (64-bit)" },
        { "acBvmFloat32", 16, false, "Float (32-bit)" },
    };
    FakePage* page = OpenOne();
    for (const TCase& c : cases) {
        // The count is taken anew for each case, and only growth is asked for: the columns must be
        // fitted again after a change of mode, however often that happens on the way.
        int fits = page->FitCalls;
        ASSERT_TRUE(Run(c.Command)) << c.Command;
        // The tag is the mode itself, 15 for Text, so a renumbered enumeration or a wrong tag
        // shows up here.
        EXPECT_EQ(page->Mode, TByteViewMode(Cmd(c.Command)->Tag())) << c.Command;
        EXPECT_EQ(page->RowBytes, c.BytesInRow) << c.Command;
        EXPECT_EQ(page->Columns, c.Text ? withoutText : withText) << c.Command;
        EXPECT_EQ(page->GroupByColor, !c.Text) << c.Command;
        EXPECT_GT(page->FitCalls, fits) << c.Command;
        EXPECT_EQ(Window->StatusPanelText(1), QString::fromLatin1(c.StatusName)) << c.Command;
    }
}

TEST_F(CommandsTest, RadioGroupsCheckExactlyTheViewsSetting)
{
    const char* const modes[] = { "acBvmHex8", "acBvmHex16", "acBvmHex32", "acBvmHex64", "acBvmInt8", "acBvmInt16",
        "acBvmInt32", "acBvmInt64", "acBvmUInt8", "acBvmUInt16", "acBvmUInt32", "acBvmUInt64", "acBvmFloat32",
        "acBvmFloat64", "acBvmFloat80", "acBvmText" };
    const char* const display[] = { "acViewDisplayHex", "acViewDisplayInt" };
    const char* const widths[] = { "acViewMode8", "acViewMode16", "acViewMode32", "acViewMode64" };
    const char* const encodings[]
        = { "acEncAnsi", "acEncAscii", "acEncUnicode", "acEncUnicodeBE", "acEncUtf7", "acEncUtf8" };
    // The counts must match the arrays above. Each group is later compared as a whole list, which
    // proves two things at once: the expected command is checked and none of its neighbours is.
    const QStringList groups[] = { Names(modes, 16), Names(display, 2), Names(widths, 4), Names(encodings, 6) };

    // Nothing is enabled or checked while the page holds no document.
    for (const QStringList& group : groups) {
        EXPECT_TRUE(Checked(group).isEmpty());
        for (const QString& name : group)
            EXPECT_FALSE(Window->Command(name)->isEnabled()) << name.toStdString();
    }

    FakePage* page = OpenOne();
    EXPECT_EQ(Checked(groups[0]), QStringList { QStringLiteral("acBvmHex8") });
    EXPECT_EQ(Checked(groups[1]), QStringList { QStringLiteral("acViewDisplayHex") });
    EXPECT_EQ(Checked(groups[2]), QStringList { QStringLiteral("acViewMode32") });
    // A new view's encoder is the default one, the system's ANSI code page: the ANSI command.
    EXPECT_EQ(Checked(groups[3]), QStringList { QStringLiteral("acEncAnsi") });

    Run("acEncUtf8");
    EXPECT_EQ(page->Encoding, TCharEncoderType::cetUTF8);
    EXPECT_EQ(Checked(groups[3]), QStringList { QStringLiteral("acEncUtf8") });
    // Two groups are changed one after the other before either is looked at, so a command that
    // disturbed the other group's setting would be noticed.
    Run("acViewDisplayInt");
    Run("acViewMode64");
    EXPECT_EQ(page->AddrView, TAddressView::avDecimal);
    EXPECT_EQ(page->AddrMode, TAddressMode::am64bit);
    EXPECT_EQ(Checked(groups[1]), QStringList { QStringLiteral("acViewDisplayInt") });
    EXPECT_EQ(Checked(groups[2]), QStringList { QStringLiteral("acViewMode64") });
}

TEST_F(CommandsTest, SwitchingTabsShowsTheSettingsOfTheNewPage)
{
    OpenOne();
    Run("acBvmText");
    OpenOne();
    // The second page starts in its own default mode although the first was switched to text: the
    // mode belongs to the page and not to the window.
    EXPECT_EQ(Checked({ QStringLiteral("acBvmText"), QStringLiteral("acBvmHex8") }), QStringList { "acBvmHex8" });
    Window->PageControl()->setCurrentIndex(0);
    EXPECT_EQ(Checked({ QStringLiteral("acBvmText"), QStringLiteral("acBvmHex8") }), QStringList { "acBvmText" });
    EXPECT_EQ(Window->StatusPanelText(1), QStringLiteral("Text"));
}

TEST_F(CommandsTest, FileCommandStatesFollowTabsAndModification)
{
    EXPECT_TRUE(Enabled("acOpen"));
    EXPECT_TRUE(Enabled("acExit"));
    // The window has a page from the start, but without a document there is nothing to close or to
    // save under another name.
    EXPECT_FALSE(Enabled("acClose"));
    EXPECT_FALSE(Enabled("acSaveAs"));
    FakePage* page = OpenOne();
    EXPECT_TRUE(Enabled("acClose"));
    EXPECT_FALSE(Enabled("acCloseAll")); // one tab, even with a document
    EXPECT_FALSE(Enabled("acSave"));
    EXPECT_FALSE(Enabled("acSaveAll"));
    // Only the field is set, with no signal to the window; Enabled() refreshes the states before
    // it reads them.
    page->Modified = true;
    EXPECT_TRUE(Enabled("acSave"));
    EXPECT_TRUE(Enabled("acSaveAll"));
    OpenOne();
    EXPECT_FALSE(Enabled("acSave")); // the new active page is unchanged
    EXPECT_TRUE(Enabled("acSaveAll")); // the first is still modified
    EXPECT_TRUE(Enabled("acCloseAll"));
    // The page just opened is the last tab, so nothing lies to its right. Going back to tab 0
    // leaves one there, and the command becomes available.
    EXPECT_FALSE(Enabled("acCloseRight"));
    Window->PageControl()->setCurrentIndex(0);
    EXPECT_TRUE(Enabled("acCloseRight"));
}

TEST_F(CommandsTest, DisabledCommandsDoNotRun)
{
    // This page exists without a document, which is what disables the three commands.
    FakePage* page = ActivePage();
    EXPECT_FALSE(Run("acUndo"));
    EXPECT_FALSE(Run("acFillZeros"));
    EXPECT_FALSE(Run("acFind"));
    // Neither counter goes below zero, so a sum of 0 means that both calls were left out.
    EXPECT_EQ(page->UndoCalls + page->FillZerosCalls, 0);
    EXPECT_TRUE(page->SearchStyles.empty());
}

TEST_F(CommandsTest, HistorySearchAndFillRunOnTheActivePage)
{
    FakePage* page = OpenOne();
    page->UndoAvailable = true;
    EXPECT_TRUE(Run("acUndo"));
    // Refused because the page offers no redo yet. The count of 1 further down proves that this
    // attempt did not reach the page.
    EXPECT_FALSE(Run("acRedo"));
    page->RedoAvailable = true;
    EXPECT_TRUE(Run("acRedo"));
    EXPECT_EQ(page->UndoCalls, 1);
    EXPECT_EQ(page->RedoCalls, 1);
    int refreshes = 0;
    // A search may move the selection, so the selection list is to be refreshed once for each of
    // the three commands.
    Window->OnRefreshSelections = [&] { ++refreshes; };
    for (const char* name : { "acFind", "acFindNext", "acFindNextSelect" })
        EXPECT_TRUE(Run(name));
    EXPECT_EQ(page->SearchStyles, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(refreshes, 3);
    // The lambda refers to a local variable, and the window outlives this function until the
    // fixture is torn down, so the hook must be taken off here.
    Window->OnRefreshSelections = nullptr;
}

TEST_F(CommandsTest, FillByZerosNeedsAtLeastTwoSelectedBytes)
{
    FakePage* page = OpenOne();
    // Both ends of a selection are included: 5 to 5 is one byte, and 5 to 6 is two, the least that
    // can be filled.
    page->Select(5, 5);
    EXPECT_FALSE(Enabled("acFillZeros"));
    page->Select(5, 6);
    EXPECT_TRUE(Enabled("acFillZeros"));
    EXPECT_TRUE(Run("acFillZeros"));
    EXPECT_EQ(page->FillZerosCalls, 1);
}

TEST_F(CommandsTest, OffsetFromCurrentRowTogglesAndItsCaptionAlternates)
{
    FakePage* page = OpenOne();
    page->Caret = TCaretPosData { true, TColumnType::ctOpcode, 3, 9, true };
    // The caption is set during an update and not when the command runs, so an update comes before
    // each look at it. The first one also replaces the caption the command was created with.
    Window->UpdateCommands();
    EXPECT_EQ(Cmd("acViewDisplayOffset")->text(), QStringLiteral("Set Base Offset from Current Row"));
    EXPECT_TRUE(Run("acViewDisplayOffset"));
    // With 16 bytes in a row, row 3 begins at 3 * 16 = 48. A second run takes the base away again,
    // which the page shows as -1.
    EXPECT_EQ(page->OffsetBase, 48); // first byte of row 3, not the caret's byte
    Window->UpdateCommands();
    EXPECT_EQ(Cmd("acViewDisplayOffset")->text(), QStringLiteral("Remove Base Offset from Current Row"));
    EXPECT_TRUE(Run("acViewDisplayOffset"));
    EXPECT_EQ(page->OffsetBase, -1);
    Window->UpdateCommands();
    EXPECT_EQ(Cmd("acViewDisplayOffset")->text(), QStringLiteral("Set Base Offset from Current Row"));

    // The menu entries keep their own caption whatever the command says.
    QAction* entry = Window->PopupMenu()->findChild<QAction*>(QStringLiteral("acViewDisplayOffsetEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(MenuMnemonics::Plain(entry->text()), QStringLiteral("从光标处偏移"));
}

TEST_F(CommandsTest, BookmarkShortcutsFromTheKeyboard)
{
    FakePage* page = OpenOne();
    // The caret is on row 2, so a bookmark set there is expected at 2 * 16 = 32.
    page->Caret = TCaretPosData { true, TColumnType::ctOpcode, 2, 0, true };
    ShowActive();
    EXPECT_FALSE(Enabled("acGotoBookmark2"));
    QTest::keyClick(Window.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(page->LastGoto, -1); // disabled: the shortcut does nothing
    // No idle time passes between the two presses: the states are refreshed before each shortcut.
    QTest::keyClick(Window.get(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(Window.get(), Qt::Key_2, Qt::ControlModifier);
    // Bookmarks holds byte positions by bookmark number, while LastGoto is the number itself;
    // hence 32 in one and 2 in the other.
    EXPECT_EQ(page->Bookmarks[2], 32);
    EXPECT_EQ(page->LastGoto, 2);
    EXPECT_FALSE(Enabled("acGotoBookmark3"));
}

TEST_F(CommandsTest, CtrlShiftDigitWorksWhereShiftDigitTypesASymbol)
{
    FakePage* page = OpenOne();
    // Row 1 gives position 16. Row 0 would give 0, which is also the value of a bookmark that is
    // not set, and the checks could not tell the two apart.
    page->Caret = TCaretPosData { true, TColumnType::ctOpcode, 1, 0, true };
    ShowActive();
    // A US layout reports Ctrl+Shift+2 as Ctrl+Shift+@, Ctrl+Shift+9 as Ctrl+Shift+(.
    QTest::keyClick(Window.get(), Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(Window.get(), Qt::Key_ParenLeft, Qt::ControlModifier | Qt::ShiftModifier);
    // Setting is a toggle, so a key press that ran the command twice would set the bookmark and
    // clear it again, leaving 0 here.
    EXPECT_EQ(page->Bookmarks[2], 16);
    EXPECT_EQ(page->Bookmarks[9], 16);
    // Bookmark 1 must stay untouched: a symbol has to be matched to its own digit and not to a
    // neighbouring one.
    EXPECT_EQ(page->Bookmarks[1], 0);
    // Pressed again on the same row, the bookmark is cleared: each press runs the command once.
    QTest::keyClick(Window.get(), Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->Bookmarks[2], 0);
}

TEST_F(CommandsTest, FileShortcutsFromTheKeyboard)
{
    FakePage* page = OpenOne();
    ShowActive();
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(SaveDialogCalls, 1);
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(page->Saves.empty()); // nothing modified: Save is disabled
    // Nothing refreshes the commands by hand between this line and the key press. The shortcut
    // itself has to bring the state up to date, or Ctrl+S would still find Save disabled.
    page->Modified = true;
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(page->Saves.size(), 1u);
    page->Select(0, 3);
    QTest::keyClick(Window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(page->Copied, std::vector<TCopyStyle> { TCopyStyle::csAsText });
}

TEST_F(CommandsTest, ErrorInACommandShowsTheErrorBoxAndTheWindowGoesOn)
{
    FakePage* page = OpenOne();
    page->Modified = true;
    // The failure is used up by one save. The page stays modified after it, so the command is
    // still enabled and the second run goes through; the failed attempt is not among the recorded
    // saves.
    page->FailNextSave = QStringLiteral("Stream write error");
    EXPECT_FALSE(Run("acSave"));
    EXPECT_EQ(Errors, QStringList { QStringLiteral("Stream write error") });
    EXPECT_TRUE(Run("acSave"));
    EXPECT_EQ(page->Saves.size(), 1u);
}

TEST_F(CommandsTest, MainMenuHoldsTheEntriesInOrder)
{
    QStringList titles;
    for (QAction* a : Window->menuBar()->actions())
        titles << MenuMnemonics::Plain(a->text());
    EXPECT_EQ(titles, (QStringList { "文件", "编辑", "搜索", "查看", "帮助" }));

    struct TCase {
        const char* Menu;
        QStringList Entries;
    };
    // A submenu appears in its parent's row as "name>" and has a row of its own for its entries.
    // The five recent code pages are listed as 1 to 5 although none has been chosen, because
    // Entries() also lists hidden entries.
    const TCase cases[] = {
        { "文件",
            { "打开...", "保存", "另存为...", "保存所有", "-", "只读", "允许写入", "-", "关闭", "关闭所有", "-",
                "最近的文件>", "-", "退出" } },
        { "最近的文件", { "清除列表" } },
        { "编辑",
            { "撤销", "重做", "-", "全选", "粘贴 (覆盖)", "粘贴为文本", "粘贴为十六进制", "-", "字节复制", "文本复制",
                "地址复制", "数组复制>", "-", "用0填充", "填充…", "-", "校验和..." } },
        { "搜索",
            { "查找...", "查找下一个", "选择并查找下一个", "查找上一个", "查找全部", "替换...", "-", "转到...", "-",
                "显示选择的..." } },
        { "查看",
            { "地址显示模式>", "地址查看模式>", "-", "代码页设置>", "显示模式>", "-", "自动调整列", "-", "数据检查器",
                "-", "放大", "缩小", "重置缩放" } },
        { "帮助", { "键盘快捷键" } },
        { "数组复制", { "复制为Pascal数组", "复制为C++数组", "复制为汇编操作码" } },
        { "地址显示模式", { "16进制", "数值", "-", "从光标处偏移" } },
        { "地址查看模式", { "Byte (0-FF)", "Word (0-FFFF)", "DWord (0-FFFFFFFF)", "QWord (0-FFFFFFFFFFFFFFFF)" } },
        { "代码页设置",
            { "ANSI - Latin I (1252)", "US-ASCII (20127)", "Unicode (1200)", "Unicode - Big-Endian (1201)",
                "UTF-7 (65000)", "UTF-8 (65001)", "-", "1", "2", "3", "4", "5", "-", "其他代码页…" } },
        { "显示模式",
            { "Hex Byte (8-bit)", "Hex Short (16-bit)", "Hex Long (32-bit)", "Hex Long Long (64-bit)", "-",
                "Signed Byte (8-bit)", "Signed Short (16-bit)", "Signed Long (32-bit)", "Signed Long Long (64-bit)",
                "-", "Unsigned Byte (8-bit)", "Unsigned Short (16-bit)", "Unsigned Long (32-bit)",
                "Unsigned Long Long (64-bit)", "-", "Float (32-bit)", "Double (64-bit)", "Extended (80-bit)", "-",
                "Text" } },
    };
    for (const TCase& c : cases) {
        // The titles are UTF-8 in the source, so they need fromUtf8; the command names elsewhere
        // are plain ASCII and pass through fromLatin1.
        QMenu* menu = SubMenu(Window->menuBar(), QString::fromUtf8(c.Menu));
        ASSERT_NE(menu, nullptr) << c.Menu;
        EXPECT_EQ(Entries(menu), c.Entries) << c.Menu;
    }
    QMenu* arrays = SubMenu(Window->menuBar(), QStringLiteral("数组复制"));
    QStringList hints;
    for (QAction* a : arrays->actions())
        hints << a->toolTip();
    EXPECT_EQ(hints,
        (QStringList {
            "将所选数据复制为Pascal数组", "将所选数据复制为C数组", "将所选数据复制为汇编操作码 (DB 0x...)" }));
    QStringList fileHints;
    for (const char* name : { "acReadOnlyEntry", "acAllowWritingEntry", "acClearRecentEntry" })
        fileHints << Window->menuBar()->findChild<QAction*>(QString::fromLatin1(name))->toolTip();
    // A submenu shows its hint through the action that stands for it in the parent menu, so the
    // tooltip is read from menuAction() and not from the menu.
    fileHints << SubMenu(Window->menuBar(), QStringLiteral("最近的文件"))->menuAction()->toolTip();
    EXPECT_EQ(fileHints, (QStringList { "Read only", "Allow writing", "Clear list", "Recent files" }));
    EXPECT_EQ(
        Window->menuBar()->findChild<QAction*>(QStringLiteral("acFillEntry"))->toolTip(), QStringLiteral("Fill…"));
}

TEST_F(CommandsTest, ContextMenusHoldTheEntriesAndHints)
{
    QMenu* popup = Window->PopupMenu();
    EXPECT_EQ(Entries(popup),
        (QStringList { "复制字节", "复制文本", "复制地址", "复制数组>", "-", "从光标处偏移", "-", "用0填充", "填充…",
            "-", "设置书签>", "转到书签>", "-", "粘贴 (覆盖)", "粘贴为文本", "粘贴为十六进制", "全选" }));
    QStringList hints;
    // The hints are read by position: the first three entries are the copy commands for bytes,
    // text and address, in the order just checked.
    for (int i = 0; i < 3; ++i)
        hints << popup->actions()[i]->toolTip();
    EXPECT_EQ(hints, (QStringList { "将所选数据复制为字节", "将所选数据复制为文本", "复制地址" }));
    EXPECT_EQ(Entries(SubMenu(popup, QStringLiteral("复制数组"))),
        (QStringList { "复制为Pascal数组", "复制为C++数组", "复制为汇编操作码" }));
    QStringList nine;
    for (int n = 1; n <= 9; ++n)
        nine << QStringLiteral("书签 %1").arg(n);
    // Both bookmark submenus use the same nine captions. Only the title of the parent tells
    // setting from going to, so a swap of their commands would not show in this list.
    EXPECT_EQ(Entries(SubMenu(popup, QStringLiteral("设置书签"))), nine);
    EXPECT_EQ(Entries(SubMenu(popup, QStringLiteral("转到书签"))), nine);
    EXPECT_EQ(Entries(Window->TabPopupMenu()), (QStringList { "关闭", "关闭所有", "向右关闭所有" }));
}

TEST_F(CommandsTest, MenuEntriesMirrorAndRunTheirCommand)
{
    QMenu* modes = SubMenu(Window->menuBar(), QStringLiteral("显示模式"));
    // An entry's object name is the name of its command with "Entry" added, which is how the tests
    // reach an entry without relying on its translated caption.
    QAction* text = modes->findChild<QAction*>(QStringLiteral("acBvmTextEntry"));
    ASSERT_NE(text, nullptr);
    Window->UpdateCommands();
    EXPECT_FALSE(text->isEnabled());
    FakePage* page = OpenOne();
    // The entry follows its command without a call of its own: OpenOne() has updated the commands,
    // and that is enough to enable it.
    EXPECT_TRUE(text->isEnabled());
    EXPECT_FALSE(text->isChecked());
    text->trigger();
    EXPECT_EQ(page->Mode, TByteViewMode::bvmText);
    Window->UpdateCommands();
    EXPECT_TRUE(text->isChecked());
    // The entry shows its command's shortcut after its own caption.
    QAction* save = SubMenu(Window->menuBar(), QStringLiteral("文件"))->actions()[1];
    // The expected text is built with NativeText, since Qt may write a shortcut differently by
    // platform and language; a fixed "Ctrl+S" could fail on another system.
    EXPECT_EQ(save->text(),
        QStringLiteral("保存(&S)\t") + QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
}

TEST_F(CommandsTest, FitColumnsEntryFitsTheActiveView)
{
    FakePage* page = OpenOne();
    int fits = page->FitCalls;
    // This entry has no row in the command table and is found as a plain action by its object
    // name. One trigger must fit the columns exactly once.
    QAction* fit = Window->findChild<QAction*>(QStringLiteral("FitColumnstoBestSize1"));
    ASSERT_NE(fit, nullptr);
    fit->trigger();
    EXPECT_EQ(page->FitCalls, fits + 1);
}
