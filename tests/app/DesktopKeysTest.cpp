// The keys desktop users reach for: close, quit and zoom keys beside the command table's own,
// F10 and the menus' mnemonics in both languages, and the keyboard shortcuts window.
#include "MainWindowFixture.h"
#include "app/TMenuMnemonics.h"
#include "app/TUiTranslation.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <set>

namespace
{

// Every menu a user can open: the main menu's, the view's and the tab strip's context menus.
QList<QMenu*> AllMenus(TdlgHexEditor& AWindow)
{
    // The search is recursive and so finds submenus too. The two context menus are added
    // separately because they are not taken from the menu bar.
    QList<QMenu*> menus = AWindow.menuBar()->findChildren<QMenu*>();
    for (QMenu* popup : { AWindow.PopupMenu(), AWindow.TabPopupMenu() }) {
        menus << popup;
        menus << popup->findChildren<QMenu*>();
    }
    return menus;
}

} // namespace

// Works on the fixture's FakePage pages, which record what is asked of them, so a key or command
// can be judged by its effect on a page without a real document view. Key tests open a page first
// and then activate the window, since Qt fires a shortcut only for an enabled action in the active
// window.
class DesktopKeysTest : public MainWindowFixture
{
protected:
    FakePage* OpenOne()
    {
        // Numbered by the pages already open, so two calls give doc0.bin and doc1.bin rather than
        // the same file twice.
        Window->OpenDocument(MakeFile(QStringLiteral("doc%1.bin").arg(Window->PageCount())));
        // Brings the commands' enabled state in line with the new page; Qt ignores the shortcut of
        // a disabled action.
        Window->UpdateCommands();
        return ActivePage();
    }

    void ShowActive()
    {
        Window->show();
        Window->activateWindow();
        // ASSERT leaves only this helper when it fails. The calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // Each entry's mnemonic letter, failing for an entry without one or a letter used twice.
    static void ExpectEveryEntryHasItsOwnLetter(TdlgHexEditor& AWindow, const char* ALanguage)
    {
        // Letters have to be unique within one menu, not across menus, so each menu is a group of
        // its own and the titles in the menu bar form another.
        QList<QList<QAction*>> groups = { AWindow.menuBar()->actions() };
        for (QMenu* menu : AllMenus(AWindow))
            groups << menu->actions();
        for (const QList<QAction*>& entries : groups) {
            std::set<int> letters;
            for (QAction* entry : entries) {
                if (entry->isSeparator())
                    continue;
                // Yields Alt plus the marked letter, or an empty sequence when the text marks
                // none.
                const QKeySequence key = QKeySequence::mnemonic(entry->text());
                EXPECT_FALSE(key.isEmpty()) << ALanguage << ": " << entry->text().toStdString();
                // EXPECT above does not stop the loop, so the empty case has to be kept away from
                // key[0].
                if (!key.isEmpty()) {
                    // insert() reports false in second when the letter is already in the set, that
                    // is, when an earlier entry of this menu uses it.
                    EXPECT_TRUE(letters.insert(key[0].toCombined()).second)
                        << ALanguage << ": letter used twice, " << entry->text().toStdString();
                }
            }
        }
    }
};

TEST_F(DesktopKeysTest, AddedKeysReachTheirCommandsBesideTheTablesOwn)
{
    // Several keys may lead to one command, and each gets a round of its own. Exactly one run is
    // expected: a key bound twice would be ambiguous to Qt and trigger nothing, giving 0.
    const struct {
        QKeyCombination Key;
        const char* Command;
    } cases[] = {
        { Qt::ControlModifier | Qt::Key_W, "acClose" },
        { Qt::ControlModifier | Qt::Key_F4, "acClose" },
        { Qt::ControlModifier | Qt::Key_Q, "acExit" },
        { Qt::AltModifier | Qt::Key_F4, "acExit" },
        { Qt::ControlModifier | Qt::Key_Equal, "acZoomIn" },
        { Qt::ControlModifier | Qt::Key_Plus, "acZoomIn" },
        { Qt::ControlModifier | Qt::Key_Minus, "acZoomOut" },
        { Qt::ControlModifier | Qt::Key_0, "acZoomReset" },
    };
    OpenOne();
    ShowActive();
    for (const auto& c : cases) {
        // The command is only spied on: its handler is taken away so the window stays as it is.
        TCommand* command = Cmd(c.Command);
        // A copy, because the next assignment replaces the handler.
        const auto handler = command->OnExecute;
        int runs = 0;
        command->OnExecute = [&runs](TCommand*) { ++runs; };
        QTest::keyClick(Window.get(), c.Key.key(), c.Key.keyboardModifiers());
        // Restored before anything is checked. The spy refers to the local counter, so it must not
        // stay on the command after this round.
        command->OnExecute = handler;
        EXPECT_EQ(runs, 1) << c.Command << " " << QKeySequence(c.Key).toString().toStdString();
    }
}

TEST_F(DesktopKeysTest, NoKeyIsBoundTwice)
{
    std::map<QKeySequence, QString> owners;
    for (const TCommand* command : Window->Commands())
        for (const QKeySequence& key : command->shortcuts()) {
            // emplace() keeps an existing entry, so on a clash the iterator still names the first
            // owner and the message can give both commands.
            const auto [it, added] = owners.emplace(key, command->objectName());
            EXPECT_TRUE(added) << key.toString().toStdString() << " is bound to " << it->second.toStdString() << " and "
                               << command->objectName().toStdString();
        }
    EXPECT_FALSE(owners.count(QKeySequence(Qt::Key_F10))) << "F10 belongs to the menu bar";
}

TEST_F(DesktopKeysTest, CtrlWClosesAModifiedPageWithTheSavePrompt)
{
    OpenOne();
    FakePage* page = OpenOne();
    page->Modified = true;
    ShowActive();
    // Answers are used up in order: Cancel for the Ctrl+W prompt, No for the Ctrl+F4 prompt.
    Answers = { QMessageBox::Cancel, QMessageBox::No };
    QTest::keyClick(Window.get(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Window->PageCount(), 2); // cancelled: the page stays
    QTest::keyClick(Window.get(), Qt::Key_F4, Qt::ControlModifier);
    // The count is a running total, so 2 means that the second key asked exactly once more.
    EXPECT_EQ(Prompts.size(), 2u);
    // No closes the page without saving and leaves the unmodified first one.
    EXPECT_EQ(Window->PageCount(), 1);
}

TEST_F(DesktopKeysTest, ZoomStepsTheFontAndResetReturnsToTheDefault)
{
    FakePage* page = OpenOne();
    ASSERT_TRUE(Run("acZoomIn"));
    ASSERT_TRUE(Run("acZoomIn"));
    ASSERT_TRUE(Run("acZoomOut"));
    // Two steps in and one out: 1 + 1 - 1 = 1.
    EXPECT_EQ(page->FontSizeSteps, 1);
    // Moves the page off its height directly, so that the reset has something to undo.
    page->FontHeight = -30;
    const int fits = page->FitCalls;
    ASSERT_TRUE(Run("acZoomReset"));
    EXPECT_EQ(page->FontHeight, TdlgHexEditor::DefaultFontHeight);
    // Reset must also fit the page once more, not only set the height.
    EXPECT_EQ(page->FitCalls, fits + 1);
}

TEST_F(DesktopKeysTest, EveryMenuEntryHasALetterOfItsOwnInBothLanguages)
{
    ExpectEveryEntryHasItsOwnLetter(*Window, "zh");
    EXPECT_EQ(Window->menuBar()->actions().first()->text(), QStringLiteral("文件(&F)"));
    // Has to stay in scope while the second window is built and checked, since it holds the
    // translation installed.
    const TUiTranslation english(TUiLanguage::English);
    ASSERT_TRUE(english.Installed());
    // Built again after the translation is in place, so that the captions and their letters are
    // made from the English texts.
    CreateWindow([] { return std::make_unique<FakePage>(); });
    ExpectEveryEntryHasItsOwnLetter(*Window, "en");
    EXPECT_EQ(Window->menuBar()->actions().first()->text(), QStringLiteral("&File"));
}

TEST_F(DesktopKeysTest, AltLetterAndF10OpenTheMenus)
{
    OpenOne();
    ShowActive();
    QMenuBar* bar = Window->menuBar();
    const QList<QAction*> menus = bar->actions();
    QTest::keyClick(Window.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), menus[1]);
    EXPECT_TRUE(menus[1]->menu()->isVisible());
    // Closed so that F10 is tried on a menu bar with no menu open.
    menus[1]->menu()->close();
    QTest::keyClick(Window.get(), Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), menus[0]);
}

TEST_F(DesktopKeysTest, ShortcutsWindowListsTheCommandTable)
{
    const QList<TShortcutRow> rows = Window->ShortcutRows();
    int bound = 0;
    // Counts commands, not keys: a command with two shortcuts has one row that lists both, as the
    // close command does below.
    for (const TCommand* command : Window->Commands())
        bound += command->shortcuts().isEmpty() ? 0 : 1;
    // Beside the table: the keys the window binds itself, each listed once.
    const QList<QShortcut*> ownKeys = Window->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(rows.size(), bound + ownKeys.size());
    const auto row = [&rows](const QString& ACommand) {
        for (const TShortcutRow& r : rows)
            if (r.Command == ACommand)
                return r;
        // An unknown command gives an empty row, so the comparison fails with a readable message.
        return TShortcutRow {};
    };
    // A command reads as its menu entry does, led by its submenu's title.
    const QString ctrl = QKeySequence(Qt::ControlModifier).toString(QKeySequence::NativeText);
    EXPECT_EQ(row(QStringLiteral("关闭")).Keys, QStringLiteral("%1W, %1F4").arg(ctrl));
    // The category is expected in English here although the command names are in Chinese.
    EXPECT_EQ(row(QStringLiteral("关闭")).Category, QStringLiteral("File"));
    EXPECT_EQ(row(QStringLiteral("放大")).Keys, QStringLiteral("%1=, %1+").arg(ctrl));
    EXPECT_EQ(row(QStringLiteral("设置书签 > 书签 1")).Keys, QStringLiteral("%1Shift+1").arg(ctrl));
    // Joined with + because arg() would read "%11" as place marker 11, not as marker 1 followed by
    // the digit 1.
    EXPECT_EQ(row(QStringLiteral("转到书签 > 书签 1")).Keys, ctrl + QStringLiteral("1"));
    EXPECT_EQ(row(QStringLiteral("打开菜单栏")).Keys, QStringLiteral("F10"));
    EXPECT_EQ(row(QStringLiteral("打开菜单栏")).Category, QStringLiteral("View"));

    // Stays at -1 if the dialog callback is never called, which the last check then catches.
    int shown = -1;
    Window->OnShortcutsDialog = [&shown](TShortcutsDialog& ADialog) { shown = ADialog.Table()->rowCount(); };
    ASSERT_TRUE(Run("acKeyboardShortcuts"));
    EXPECT_EQ(shown, rows.size());
}

TEST(MenuMnemonicsTest, LettersAreChosenAndWrittenInTheCaptionsStyle)
{
    const struct {
        const char* Caption;
        // The letter is chosen from this English caption and then written into Caption. A Chinese
        // caption gets it in parentheses, ahead of any trailing dots, as in 打开(&O)...
        const char* English;
        // Letters already used in the menu, in upper case. First letters of words are tried before
        // others: with S taken, "Save As..." marks the A of As, not the a in Save. With C and L
        // taken, "Clear" has no free word start and goes on to its e.
        const char* Taken;
        const char* Shown;
    } cases[] = {
        { "打开...", "Open...", "", "打开(&O)..." }, { "文件", "File", "", "文件(&F)" },
        { "粘贴 (覆盖)", "Paste", "P", "粘贴 (覆盖)(&A)" }, { "Save As...", "Save As...", "S", "Save &As..." },
        { "Select and Find Next", "Select and Find Next", "SA", "Select and &Find Next" },
        { "Bookmark 2", "Bookmark 2", "B", "Bookmark &2" }, { "Clear", "Clear", "CL", "Cl&ear" },
        { "Hex", "Hex", "HEX", "Hex" }, // no letter left: no mnemonic
        { "&1 /tmp/a", "&1 /tmp/a", "", "&1 /tmp/a" }, // has one already
    };
    for (const auto& c : cases) {
        QSet<QChar> taken;
        for (const char* t = c.Taken; *t; ++t)
            taken.insert(QLatin1Char(*t));
        const QString caption = QString::fromUtf8(c.Caption);
        const QString shown
            = MenuMnemonics::WithMnemonic(caption, MenuMnemonics::Choose(QString::fromUtf8(c.English), taken));
        EXPECT_EQ(shown, QString::fromUtf8(c.Shown)) << c.Caption;
        // Such a caption brought its own mnemonic, which Plain() strips too, so it would not come
        // back unchanged.
        if (!caption.startsWith(QLatin1Char('&'))) {
            EXPECT_EQ(MenuMnemonics::Plain(shown), caption) << c.Caption;
        }
    }
    EXPECT_EQ(MenuMnemonics::Plain(QStringLiteral("Copy && Paste")), QStringLiteral("Copy & Paste"));
}

// A literal ampersand ("&&") is no mnemonic: the letter marked after it is, and a menu that
// holds such an entry keeps that letter from its other entries.
TEST(MenuMnemonicsTest, DoubledAmpersandIsALiteralNotAMnemonic)
{
    const struct {
        const char* Caption;
        // A null QChar stands for a caption without a mnemonic.
        QChar Marked;
        const char* Plain;
        const char* Assigned; // the caption after Assign, beside an entry "Bold"
    } cases[] = {
        { "&File", u'F', "File", "&File" },
        { "文件(&F)", u'F', "文件", "文件(&F)" },
        { "A && B", QChar(), "A & B", "&A && B" },
        { "A && &B", u'B', "A & B", "A && &B" },
        { "&&", QChar(), "&", "&&" },
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.Caption);
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(MenuMnemonics::Marked(caption), c.Marked);
        EXPECT_EQ(MenuMnemonics::Plain(caption), QString::fromUtf8(c.Plain));

        QMenu menu;
        QAction* entry = menu.addAction(caption);
        QAction* bold = menu.addAction(QStringLiteral("Bold"));
        // The callback supplies the text from which letters are chosen; here that is the entry's
        // own caption.
        MenuMnemonics::Assign(&menu, [](QAction* AEntry) { return AEntry->text(); });
        EXPECT_EQ(entry->text(), QString::fromUtf8(c.Assigned));
        // Read after Assign(), which may have given the entry a letter: "A && B" gains A, while "A
        // && &B" keeps B and leaves Bold to find another.
        const QChar entryLetter = MenuMnemonics::Marked(entry->text());
        // For "&&" the entry has no letter at all, so the inequality below means something only
        // once Bold is known to have one.
        EXPECT_FALSE(MenuMnemonics::Marked(bold->text()).isNull());
        EXPECT_NE(MenuMnemonics::Marked(bold->text()), entryLetter) << bold->text().toStdString();
    }
}
