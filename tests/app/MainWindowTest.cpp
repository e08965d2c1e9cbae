// The main window: start-up state, opening from the dialog and by drop, the close commands with
// their save prompt, saving, the status bar and the error box.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <functional>

using Btn = QMessageBox::StandardButton;

// The tests drive the window through its named commands, through real Qt events, or by direct
// calls, then read the outcome from the tab captions, the records kept by FakePage, and the
// fixture's Prompts and Errors. Dialog input is queued first: DialogFiles, SaveDialogPath and
// Answers have to be set before the command runs, because they are consumed while it runs. Page(i)
// counts tabs from the left, so a pointer taken from it is good only while that page is alive.
class MainWindowTest : public MainWindowFixture
{
protected:
    // Opens ANames into tabs, one each, and returns their pages.
    void OpenAll(const QStringList& ANames)
    {
        // Opening reuses an empty tab, so on a fresh window three names give three tabs, not four.
        // The last name ends up as the active tab, which the tests below rely on when they run a
        // command without choosing a tab first.
        for (const QString& name : ANames)
            Window->OpenDocument(MakeFile(name));
    }

    // A drag over the window followed by the drop, as the desktop delivers them.
    void Drop(QMimeData& AData)
    {
        // Both events carry a pointer to AData, so the caller's object has to outlive the two
        // sendEvent calls. They are delivered synchronously, which makes a local variable in the
        // test sufficient.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &enter);
        // A window that refuses the drag would not be sent a drop by the desktop, so the drop is
        // not sent here either. A fatal assertion returns from this helper alone; the calling test
        // continues and its own checks fail as well.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &drop);
    }
};

TEST_F(MainWindowTest, StartsWithOneEmptyTabAndTheDefaultStatusPanels)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Quillon 1.0.0.1"));
    EXPECT_EQ(Window->width(), 959);
    // The menu bar's height depends on the style and font, so it is taken off before comparing
    // with a fixed number.
    EXPECT_EQ(Window->height() - Window->menuBar()->sizeHint().height(), 617);
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_FALSE(ActivePage()->Active());
    // Indexed by panel number, 0 to 4, in step with the widths below.
    const QStringList expected = { QString(), QStringLiteral("Hex Byte (8-bit)"),
        QStringLiteral("Western European (Windows)"), QStringLiteral("Sel: none"), QString() };
    const int widths[5] = { 75, 175, 150, 300, 50 };
    // Widths are real only after layout, so the window is shown and pending events are handled
    // before the panels are measured.
    Window->show();
    QApplication::processEvents();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Window->StatusPanelText(i), expected[i]) << i;
        // The last panel takes the rest of the bar, as a status bar's last part does.
        // The encoding panel grows to hold the longest encoding name in the window's font, and
        // the read-only panel what it says of a device.
        if (i == 0 || i == 2) {
            EXPECT_GE(Window->StatusPanelWidth(i), widths[i]);
        } else if (i < 4) {
            // Panels 1 and 3 have a fixed width. Panel 4 matches neither branch, because its width
            // depends on the window; it is measured separately after the loop.
            EXPECT_EQ(Window->StatusPanelWidth(i), widths[i]) << i;
        }
    }
    const QWidget* last = Window->statusBar()->findChild<QWidget*>(QStringLiteral("StatusPanel4"));
    ASSERT_NE(last, nullptr);
    EXPECT_GE(last->width(), widths[4]);
    // The last panel has to reach the right end of the bar, with up to 16 pixels left over for
    // margins or a size grip.
    EXPECT_GE(last->x() + last->width(), Window->statusBar()->width() - 16);
    // The new page's view gets the window's context menu, a DPI-scaled font and fitted columns.
    EXPECT_EQ(ActivePage()->PopupMenu, Window->PopupMenu());
    EXPECT_EQ(ActivePage()->FontHeight, -18);
    EXPECT_GE(ActivePage()->FitCalls, 1);
}

TEST_F(MainWindowTest, OpenUsesTheEmptyTabThenAddsAndActivatesASecond)
{
    FakePage* first = ActivePage();
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    EXPECT_EQ(Window->PageCount(), 1);
    // The same page object is still there, so the empty tab was filled and not replaced by a new
    // one.
    EXPECT_EQ(ActivePage(), first);
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("a.bin") });

    // The count is taken just before the second open, so the later comparison shows that opening
    // another document leaves the columns of the first page alone.
    int fitsBefore = first->FitCalls;
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin")));
    EXPECT_EQ(TabCaptions(), (QStringList { QStringLiteral("a.bin"), QStringLiteral("b.bin") }));
    EXPECT_EQ(Window->ActiveIndex(), 1);
    EXPECT_EQ(first->FitCalls, fitsBefore);
    EXPECT_GE(ActivePage()->FitCalls, 2); // once when created, once after opening
}

TEST_F(MainWindowTest, OpenDialogOpensEveryChosenFileInOrder)
{
    DialogFiles
        = { MakeFile(QStringLiteral("1.bin")), MakeFile(QStringLiteral("2.bin")), MakeFile(QStringLiteral("3.bin")) };
    EXPECT_TRUE(Run("acOpen"));
    EXPECT_EQ(
        TabCaptions(), (QStringList { QStringLiteral("1.bin"), QStringLiteral("2.bin"), QStringLiteral("3.bin") }));
    // Each opened file becomes the active tab in turn, so after three files the index is 2.
    EXPECT_EQ(Window->ActiveIndex(), 2);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, OpenDialogStopsAtTheFirstFailureAndShowsIt)
{
    // The missing file stands in the middle on purpose: the file before it has to stay open and
    // the valid one after it must not be tried.
    DialogFiles = { MakeFile(QStringLiteral("1.bin")), MissingFile(), MakeFile(QStringLiteral("3.bin")) };
    EXPECT_FALSE(Run("acOpen"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("1.bin") });
    ASSERT_EQ(Errors.size(), 1);
    // Only the start of the message is compared, since the reason that follows it can differ
    // between systems.
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(MissingFile())))
        << Errors[0].toStdString();
}

TEST_F(MainWindowTest, CancelledOpenDialogOpensNothing)
{
    // An empty list is how the fixture expresses a cancelled dialog. The command still returns
    // true, as cancelling is not a failure.
    DialogFiles.clear();
    EXPECT_TRUE(Run("acOpen"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
}

TEST_F(MainWindowTest, FailedOpenLeavesNoExtraTabAndKeepsAReusedEmptyTabEmpty)
{
    // A direct call lets the exception through to the caller. The same failure inside a command
    // ends up in Errors, with Run returning false.
    EXPECT_THROW(Window->OpenDocument(MissingFile()), EFOpenError);
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_FALSE(ActivePage()->Active());

    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // Counting live pages catches a page that lost its tab but was never destroyed, which the
    // captions alone would not show.
    size_t pagesBefore = FakePage::Alive().size();
    EXPECT_THROW(Window->OpenDocument(MissingFile()), EFOpenError);
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("a.bin") });
    EXPECT_EQ(FakePage::Alive().size(), pagesBefore); // the page made for the failed open is gone
    EXPECT_TRUE(ActivePage()->Active());
}

TEST_F(MainWindowTest, DropOpensEveryFileInOrder)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(MakeFile(QStringLiteral("d1.bin"))),
        QUrl::fromLocalFile(MakeFile(QStringLiteral("d2.bin"))),
        QUrl::fromLocalFile(MakeFile(QStringLiteral("d3.bin"))) });
    Drop(data);
    EXPECT_EQ(TabCaptions(), (QStringList { "d1.bin", "d2.bin", "d3.bin" }));
    EXPECT_EQ(Window->ActiveIndex(), 2);
}

TEST_F(MainWindowTest, DropOfAMissingFileShowsTheErrorAndAddsNoTab)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    QMimeData data;
    // Three kinds of entry in one drop: a missing file, a web address and a good file. The web
    // address is passed over without an error, which is why one message is expected below. Unlike
    // the open dialog, a drop carries on after a failure.
    data.setUrls({ QUrl::fromLocalFile(MissingFile()), QUrl(QStringLiteral("https://example.org/x.bin")),
        QUrl::fromLocalFile(MakeFile(QStringLiteral("b.bin"))) });
    Drop(data);
    EXPECT_EQ(TabCaptions(), (QStringList { "a.bin", "b.bin" })) << "the files after the missing one still open";
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(MissingFile()));
}

TEST_F(MainWindowTest, ClosingTheOnlyTabKeepsItAsNoData)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    EXPECT_TRUE(Run("acClose"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_FALSE(ActivePage()->Active());
    EXPECT_TRUE(Prompts.empty()); // nothing changed, nothing asked
}

TEST_F(MainWindowTest, ClosingOneOfTwoTabsRemovesIt)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
    // The tab opened last, b.bin, is active, so that is the one closed.
    EXPECT_TRUE(Run("acClose"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("a.bin") });
}

TEST_F(MainWindowTest, CloseAsksForAModifiedDocumentAndFollowsTheAnswer)
{
    // One row per answer: what the user presses, whether the page is saved, and whether it is
    // closed afterwards.
    struct TCase {
        Btn Answer;
        bool Saved;
        bool Closed;
    };
    // All rows run on one window. Yes and No leave the single tab empty, so the next row opens its
    // file in that same tab; Cancel comes last because it leaves the document open.
    for (TCase c :
        { TCase { Btn::Yes, true, true }, TCase { Btn::No, false, true }, TCase { Btn::Cancel, false, false } }) {
        Prompts.clear();
        Window->OpenDocument(MakeFile(QStringLiteral("m.bin")));
        FakePage* page = ActivePage();
        page->Modified = true;
        // The page object is reused from row to row, so the save recorded for Yes would otherwise
        // be counted again for No.
        page->Saves.clear();
        Answers = { c.Answer };
        Run("acClose");
        ASSERT_EQ(Prompts.size(), 1u);
        EXPECT_EQ(Prompts[0].FileName, QStringLiteral("m.bin"));
        EXPECT_FALSE(Prompts[0].AskAll); // a single close never offers Yes to All
        EXPECT_EQ(page->Saves.size(), c.Saved ? 1u : 0u) << int(c.Answer);
        EXPECT_EQ(page->Active(), !c.Closed) << int(c.Answer);
        if (page->Active())
            Window->ActiveFrame()->Close();
    }
}

TEST_F(MainWindowTest, CloseAllWithYesToAllSavesBothModifiedDocumentsAfterOnePrompt)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin") });
    FakePage* a = Page(0);
    FakePage* b = Page(1);
    // The third document, c.bin, stays unmodified: it closes first and without a prompt, so the
    // first question is about b.bin. Yes to All then covers a.bin too.
    a->Modified = true;
    b->Modified = true;
    Answers = { Btn::YesToAll };
    EXPECT_TRUE(Run("acCloseAll"));
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts[0].FileName, QStringLiteral("b.bin")); // the modified tab nearest the end
    EXPECT_TRUE(Prompts[0].AskAll);
    // The save order shows that closing works from the last tab to the first.
    EXPECT_EQ(FakePage::SaveLog(), (QStringList { QStringLiteral("b.bin"), QStringLiteral("a.bin") }));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("No Data") });
    EXPECT_EQ(Window->ActiveIndex(), 0);
    // The leftmost page is the one kept as the empty tab; it is emptied, not recreated.
    EXPECT_EQ(ActivePage(), a);
}

TEST_F(MainWindowTest, CloseAllStoppedByCancelOnTheSecondPromptKeepsTheRest)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin") });
    for (int i = 0; i < 3; ++i)
        Page(i)->Modified = true;
    // No discards c.bin and closes it, then Cancel at b.bin ends the run. What was closed before
    // the Cancel stays closed, while a.bin is never asked about.
    Answers = { Btn::No, Btn::Cancel };
    // Stopping at a prompt is the user's choice and not an error, so the command reports success.
    EXPECT_TRUE(Run("acCloseAll"));
    ASSERT_EQ(Prompts.size(), 2u);
    EXPECT_EQ(Prompts[0].FileName, QStringLiteral("c.bin"));
    EXPECT_EQ(Prompts[1].FileName, QStringLiteral("b.bin"));
    EXPECT_TRUE(Prompts[1].AskAll); // two modified documents still pending
    EXPECT_EQ(TabCaptions(), (QStringList { QStringLiteral("a.bin"), QStringLiteral("b.bin") }));
    EXPECT_TRUE(Page(0)->Active() && Page(1)->Active());
    EXPECT_TRUE(Page(1)->Modified);
}

TEST_F(MainWindowTest, YesToAllIsOfferedOnlyWhileMoreThanOneModifiedDocumentIsPending)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
    Page(0)->Modified = true;
    Page(1)->Modified = true;
    // Two modified documents are pending at the first prompt. Once b.bin is saved, a.bin is the
    // last one left, and Yes to All would mean the same as Yes.
    Answers = { Btn::Yes, Btn::Yes };
    Run("acCloseAll");
    ASSERT_EQ(Prompts.size(), 2u);
    EXPECT_TRUE(Prompts[0].AskAll);
    EXPECT_FALSE(Prompts[1].AskAll);
}

TEST_F(MainWindowTest, TheTabMenuActsOnTheTabRightClicked)
{
    Window->show();
    QTabBar* bar = Window->PageControl()->tabBar();
    struct TCase {
        const char* Command;
        int Clicked;
        QStringList Left;
    };
    // Each row gives a result that acting on the active tab, index 2, could not give. There,
    // acClose would leave a and b, and acCloseRight would close nothing and leave all three.
    const TCase cases[] = {
        { "acClose", 0, { QStringLiteral("b.bin"), QStringLiteral("c.bin") } },
        { "acCloseRight", 1, { QStringLiteral("a.bin"), QStringLiteral("b.bin") } },
    };
    for (const TCase& c : cases) {
        // Closing from index 0 clears what the previous row left and keeps one empty tab, which
        // OpenAll then fills, so each row starts with exactly three tabs.
        Window->CloseFrom(0);
        OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin") });
        Window->PageControl()->setCurrentIndex(2);
        const QPoint at = bar->tabRect(c.Clicked).center();
        // The event takes the position twice: relative to the tab bar, to find the tab under the
        // mouse, and in screen coordinates.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &click);
        ASSERT_TRUE(Window->TabPopupMenu()->isVisible()) << c.Command;
        // The menu is hidden before the command runs, so the tab that was clicked has to be
        // remembered beyond the menu's closing.
        Window->TabPopupMenu()->hide();
        Run(c.Command);
        EXPECT_EQ(TabCaptions(), c.Left) << c.Command;
    }
}

TEST_F(MainWindowTest, CloseAllToTheRightClosesOnlyTheTabsAfterTheActiveOne)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin") });
    Window->PageControl()->setCurrentIndex(0);
    // With no right click before it, the command goes by the active tab: index 0 stays, and 1 and
    // 2 are closed.
    EXPECT_TRUE(Run("acCloseRight"));
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("a.bin") });
    EXPECT_EQ(Window->ActiveIndex(), 0);
    EXPECT_TRUE(ActivePage()->Active());
}

TEST_F(MainWindowTest, SaveFailingInsideCloseAllShowsTheErrorAndKeepsTheDocument)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
    Page(1)->Modified = true;
    // The page fails its next save with this text, and the text has to reach the error box
    // unchanged.
    Page(1)->FailNextSave = QStringLiteral("Stream write error");
    Answers = { Btn::Yes };
    EXPECT_FALSE(Run("acCloseAll"));
    EXPECT_EQ(Errors, QStringList { QStringLiteral("Stream write error") });
    // b.bin is handled first, and its failure ends the whole command, so a.bin stays open even
    // though nothing was wrong with it.
    EXPECT_EQ(TabCaptions(), (QStringList { QStringLiteral("a.bin"), QStringLiteral("b.bin") }));
    EXPECT_TRUE(Page(1)->Active());
}

TEST_F(MainWindowTest, LeavingAsksAboutEveryModifiedDocumentAsCloseAllDoes)
{
    // Exit and the close box go through the same close request; both must ask.
    const std::function<void(TdlgHexEditor&)> leave[] = {
        [this](TdlgHexEditor&) { Run("acExit"); },
        [](TdlgHexEditor& AWindow) { AWindow.close(); },
    };
    for (const auto& how : leave) {
        // The previous way of leaving ended with a hidden window, so each way gets a new one.
        // Pages of the old window are gone after this call.
        CreateWindow([] { return std::make_unique<FakePage>(); });
        // The save log is shared by all pages and survives the change of window, so entries from
        // the previous round are removed here.
        FakePage::SaveLog().clear();
        Prompts.clear();
        Window->show();
        OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
        Page(0)->Modified = true;
        Page(1)->Modified = true;

        // Cancel is tried first and Yes to All second on the same window, which also shows that a
        // refused exit leaves it able to be closed later.
        Answers = { Btn::Cancel };
        how(*Window);
        ASSERT_EQ(Prompts.size(), 1u);
        EXPECT_EQ(Prompts[0].FileName, QStringLiteral("b.bin"));
        EXPECT_TRUE(Prompts[0].AskAll) << "two modified documents: Yes to All is offered";
        EXPECT_TRUE(Window->isVisible()) << "Cancel keeps the window open";
        EXPECT_TRUE(Page(0)->Active() && Page(1)->Active());
        EXPECT_TRUE(FakePage::SaveLog().isEmpty());

        Answers = { Btn::YesToAll };
        how(*Window);
        EXPECT_EQ(FakePage::SaveLog(), (QStringList { QStringLiteral("b.bin"), QStringLiteral("a.bin") }));
        EXPECT_FALSE(Window->isVisible());
    }
}

TEST_F(MainWindowTest, LeavingWithNothingModifiedAsksNothing)
{
    Window->show();
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // Run returns true although the window is hidden by the time the command ends; the object
    // itself lives on in the fixture, so it can still be queried.
    EXPECT_TRUE(Run("acExit"));
    EXPECT_TRUE(Prompts.empty());
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindowTest, ASaveFailingOnTheWayOutKeepsTheWindowOpen)
{
    Window->show();
    OpenAll({ QStringLiteral("a.bin") });
    Page(0)->Modified = true;
    Page(0)->FailNextSave = QStringLiteral("Stream write error");
    Answers = { Btn::Yes };
    // The prompt is answered Yes, the save fails, and the close request is refused. Otherwise the
    // unsaved changes would be lost together with the window.
    Window->close();
    EXPECT_EQ(Errors, QStringList { QStringLiteral("Stream write error") });
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Page(0)->Active() && Page(0)->Modified);
}

// The dialog does not ask about replacing: the window does, after it, saying what is there.
TEST_F(MainWindowTest, SaveAsDialogStartsBesideTheDocumentAndLeavesReplacingToTheWindow)
{
    const QString path = MakeFile(QStringLiteral("a.bin"));
    Window->OpenDocument(path);
    // The dialog is built but never executed, so its settings can be read without user input.
    std::unique_ptr<QFileDialog> dialog = Window->CreateSaveDialog();
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // Both sides are resolved to canonical paths, because a temporary folder may be reached
    // through a symbolic link and then differ as text.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles()[0]).fileName(), QStringLiteral("a.bin"));
}

TEST_F(MainWindowTest, SaveAsUsesTheChosenPathAndRenamesTheTab)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // An empty path stands for a cancelled dialog: nothing is saved, and the command still counts
    // as successful.
    SaveDialogPath.clear();
    EXPECT_TRUE(Run("acSaveAs"));
    EXPECT_TRUE(ActivePage()->Saves.empty()); // cancelled dialog

    SaveDialogPath = Dir.filePath(QStringLiteral("copy.bin"));
    EXPECT_TRUE(Run("acSaveAs"));
    EXPECT_EQ(ActivePage()->Saves, std::vector<QString> { SaveDialogPath });
    EXPECT_EQ(TabCaptions(), QStringList { QStringLiteral("copy.bin") });
}

TEST_F(MainWindowTest, SaveAllSavesEveryOpenDocument)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
    // Just one of the two is modified, yet both are saved below: the command does not skip
    // unchanged documents. Its enabled state does depend on changes.
    Page(1)->Modified = true;
    EXPECT_TRUE(Run("acSaveAll"));
    EXPECT_EQ(Page(0)->Saves.size(), 1u);
    EXPECT_EQ(Page(1)->Saves.size(), 1u);
    // The enabled state is recomputed on Update, so it has to be called before the state is read.
    Cmd("acSaveAll")->Update();
    EXPECT_FALSE(Cmd("acSaveAll")->isEnabled()); // nothing left modified
}

// A page that fails does not stop the others: each is tried, and one message lists the failures.
TEST_F(MainWindowTest, SaveAllSavesThePagesAfterOneThatFails)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin") });
    for (int i = 0; i < 3; ++i)
        Page(i)->Modified = true;
    // The failing page comes first, so the saves of the other two prove that the loop went on
    // after it.
    Page(0)->FailNextSave = QStringLiteral("Cannot write file");
    EXPECT_FALSE(Run("acSaveAll"));
    EXPECT_TRUE(Page(0)->Saves.empty());
    EXPECT_TRUE(Page(0)->Modifyed());
    EXPECT_EQ(Page(1)->Saves.size(), 1u);
    EXPECT_EQ(Page(2)->Saves.size(), 1u);
    EXPECT_EQ(Errors, QStringList { QStringLiteral("These files could not be saved:\n\na.bin: Cannot write file") });
}

TEST_F(MainWindowTest, StatusBarFollowsSelectionCaretAndReadOnlyState)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin"), 64));
    FakePage* page = ActivePage();
    // The selection runs backwards, from 1F down to 10, and the panel puts the lower address
    // first. Addresses are hexadecimal and the length is decimal, both ends included: 0x1F - 0x10
    // + 1 = 16.
    page->Select(0x1F, 0x10);
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 10-1F len: 16"));
    page->Select(0xAB, 0xAB);
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: AB-AB len: 1"));

    struct TCase {
        bool Enabled;
        TColumnType Column;
        const char* Expected;
    };
    // The caret stands in row 2 at character 10, with 16 bytes to a row. In the hex column two
    // characters make a byte, so the position is 2 * 16 + 10 / 2 = 37, or 25 in hex. In the text
    // column one character is one byte: 2 * 16 + 10 = 42, or 2A. The address column and a disabled
    // caret give no position.
    for (TCase c :
        { TCase { true, TColumnType::ctOpcode, "Pos: 25" }, TCase { true, TColumnType::ctDescription, "Pos: 2A" },
            TCase { true, TColumnType::ctAddress, "" }, TCase { false, TColumnType::ctOpcode, "" } }) {
        // The caret is set before Select, since the panels are read right after that call and have
        // to show the new caret. The range -1 to -1 means no selection.
        page->Caret = TCaretPosData { c.Enabled, c.Column, 2, 10, true };
        page->Select(-1, -1);
        EXPECT_EQ(Window->StatusPanelText(4), QString::fromLatin1(c.Expected)) << int(c.Column);
        EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: none"));
    }
}

TEST_F(MainWindowTest, ReadOnlyDocumentShowsInTheFirstPanel)
{
    QString path = MakeFile(QStringLiteral("ro.bin"));
    // The path has to be listed before the file is opened for the page to come up read-only.
    FakePage::LockedFiles() << path;
    Window->OpenDocument(path);
    EXPECT_EQ(Window->StatusPanelText(0), QStringLiteral("ReadOnly"));
    Window->OpenDocument(MakeFile(QStringLiteral("rw.bin")));
    EXPECT_EQ(Window->StatusPanelText(0), QString());
}

TEST_F(MainWindowTest, TabChangeRefreshesTheStatusBarAndFocusesTheView)
{
    OpenAll({ QStringLiteral("a.bin"), QStringLiteral("b.bin") });
    // The fields are written directly, without Select, so the tab change is what has to bring the
    // new range into the status bar.
    Page(0)->SelStartAddr = 1;
    Page(0)->SelEndAddr = 2;
    int focusBefore = Page(0)->FocusCalls;
    Window->PageControl()->setCurrentIndex(0);
    EXPECT_EQ(Window->StatusPanelText(3), QStringLiteral("Sel: 1-2 len: 2"));
    EXPECT_GT(Page(0)->FocusCalls, focusBefore);
}
