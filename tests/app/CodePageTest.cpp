// Code pages in the window: the "Other code page…" dialog (filter, keys, refusal), the choice
// on the page, the recent code pages of the encoding menu and their settings.
#include "MainWindowFixture.h"
#include "app/TCodePageDialog.h"
#include "app/TViewSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Dialog answers go through the window's OnCodePageDialog hook, so a command that opens the dialog
// runs to its end inside the test with no event loop waiting for a user.
class CodePageTest : public MainWindowFixture
{
protected:
    // The code pages of the visible rows, in their order.
    static std::vector<int32_t> Shown(const TdlgCodePage& ADialog)
    {
        std::vector<int32_t> pages;
        for (int i = 0; i < ADialog.lvPages->topLevelItemCount(); ++i) {
            // Rows that a filter leaves out stay in the tree as hidden items, so the item count
            // alone says nothing about what is visible. Column 0 must hold the bare number, since
            // toInt() turns other text into 0.
            const QTreeWidgetItem* row = ADialog.lvPages->topLevelItem(i);
            if (!row->isHidden())
                pages.push_back(row->text(0).toInt());
        }
        return pages;
    }
    // Answers the next dialog by typing AFilter and pressing Enter.
    void AnswerWith(const QString& AFilter)
    {
        // The filter is captured by value because the lambda runs later, when a command opens the
        // dialog, and AFilter is a reference that may be gone by then. The answer stays in place
        // until another one replaces it.
        Window->OnCodePageDialog = [AFilter](TdlgCodePage& ADialog) {
            ADialog.show();
            QTest::keyClicks(ADialog.edFilter, AFilter);
            QTest::keyClick(ADialog.edFilter, Qt::Key_Return);
            return ADialog.result() == QDialog::Accepted;
        };
    }
    QStringList RecentCaptions() const
    {
        QStringList captions;
        for (int i = 1; i <= int(TRecentCodePages::MaxCount); ++i) {
            // The temporary byte array behind constData() lives until the end of this full
            // expression, so the pointer is valid for the whole call of Cmd.
            const TCommand* command = Cmd(QStringLiteral("acEncRecent%1").arg(i).toLatin1().constData());
            if (command->isVisible())
                captions << command->text();
        }
        return captions;
    }
};

} // namespace

TEST_F(CodePageTest, DialogFiltersByNumberOrNameAndMovesWithTheKeysOfTheFilterField)
{
    TdlgCodePage dialog(Window.get(), AvailableCodePages(), 850);
    dialog.show();
    // Qt reports a focus widget only inside the active window; without this call the focus checks
    // below would have nothing to compare.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edFilter);
    EXPECT_EQ(dialog.CurrentCodePage(), 850) << "the page shown now is chosen at first";
    EXPECT_EQ(Shown(dialog).size(), AvailableCodePages().size());

    QTest::keyClicks(dialog.edFilter, QStringLiteral("KOI8"));
    EXPECT_EQ(Shown(dialog), (std::vector<int32_t> { 20866, 21866 }));
    EXPECT_EQ(dialog.CurrentCodePage(), 20866) << "the first match takes the place of a row filtered out";
    // The key goes to the filter field, yet it is the list's current row that moves. The field
    // keeps the focus, so typing can go on.
    QTest::keyClick(dialog.edFilter, Qt::Key_Down);
    EXPECT_EQ(dialog.CurrentCodePage(), 21866);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edFilter);
    QTest::keyClick(dialog.edFilter, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // CurrentCodePage() follows the row while the dialog is open; CodePage() holds what was
    // accepted, as the refused attempts in the next test show by leaving it at 0.
    EXPECT_EQ(dialog.CodePage(), 21866);
}

TEST_F(CodePageTest, DialogRefusesWhatTheViewCannotShowAndEscapeCancels)
{
    TdlgCodePage dialog(Window.get(), AvailableCodePages(), 0);
    dialog.show();
    const std::pair<QString, QString> refused[] = {
        { QStringLiteral("50220"), QStringLiteral("50220") }, // shift sequences
        { QStringLiteral("no such page"), QString() }, // nothing left to choose
    };
    // Both refusals run on one dialog, so a refused attempt must leave it open and able to take
    // the next filter.
    for (const auto& [filter, named] : refused) {
        dialog.edFilter->setText(filter);
        dialog.TryAccept();
        EXPECT_TRUE(dialog.isVisible()) << filter.toStdString();
        EXPECT_FALSE(dialog.lblError->text().isEmpty()) << filter.toStdString();
        EXPECT_TRUE(dialog.lblError->text().contains(named)) << dialog.lblError->text().toStdString();
        EXPECT_EQ(dialog.CodePage(), 0);
    }
    dialog.edFilter->clear();
    EXPECT_TRUE(dialog.lblError->text().isEmpty()) << "a new filter clears the reason";
    QTest::keyClick(dialog.edFilter, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // QDialog::Rejected is 0, which is also the result of a dialog that was not closed yet, so
    // only the visibility shows that Escape closed it.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CodePageTest, ChosenPagesShowOnThePageAndComeBackFromTheRecentEntries)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin")));
    AnswerWith(QStringLiteral("437"));
    ASSERT_TRUE(Run("acEncOtherCodePage"));
    EXPECT_EQ(ActivePage()->EncodeType(), TCharEncoderType::cetCodePage);
    EXPECT_EQ(ActivePage()->CodePage(), 437);
    EXPECT_EQ(Page(0)->EncodeType(), TCharEncoderType::cetDefault) << "the choice is the page's own";
    AnswerWith(QStringLiteral("GBK"));
    ASSERT_TRUE(Run("acEncOtherCodePage"));
    EXPECT_EQ(ActivePage()->CodePage(), 936);
    // The latest choice comes first: 437 and then 936 were chosen, so 936 has place 1. The
    // ampersand makes the place number the entry's mnemonic.
    EXPECT_EQ(RecentCaptions(),
        (QStringList { "&1 ANSI/OEM - Simplified Chinese GBK (936)", "&2 OEM - United States (437)" }));
    Window->UpdateCommands();
    EXPECT_TRUE(Cmd("acEncRecent1")->isChecked());
    EXPECT_FALSE(Cmd("acEncRecent2")->isChecked());

    // Place 2 holds 437 at this moment. Running it shows that page and moves it to the front, so
    // {936, 437} becomes {437, 936} with no duplicate.
    ASSERT_TRUE(Run("acEncRecent2"));
    EXPECT_EQ(ActivePage()->CodePage(), 437);
    EXPECT_EQ(Window->RecentCodePages().Items(), (std::vector<int32_t> { 437, 936 }));
    ASSERT_TRUE(Run("acEncUtf8"));
    Window->UpdateCommands();
    // 437 is still first in the list, but the mark follows what the page shows, and that is UTF-8
    // now.
    EXPECT_FALSE(Cmd("acEncRecent1")->isChecked());
    EXPECT_FALSE(Cmd("acEncRecent3")->isEnabled()) << "no third page yet";

    // The menu's entries follow: two recent pages shown, the rest hidden, one group of marks.
    QAction* entry = Window->menuBar()->findChild<QAction*>(QStringLiteral("acEncRecent1Entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->text().contains(QStringLiteral("(437)")));
    EXPECT_FALSE(Window->menuBar()->findChild<QAction*>(QStringLiteral("acEncRecent3Entry"))->isVisible());
}

TEST_F(CodePageTest, AChoiceTheViewRefusesChangesNothingAndSaysWhy)
{
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // An encoding other than the default is set first; otherwise a page reset to the default by
    // the failed calls would look unchanged.
    ActivePage()->SetEncodeType(TCharEncoderType::cetUTF8);
    EXPECT_THROW(Window->ShowCodePage(65000), Exception);
    try {
        Window->ShowCodePage(50225);
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("50225"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ActivePage()->EncodeType(), TCharEncoderType::cetUTF8);
    EXPECT_TRUE(Window->RecentCodePages().Items().empty());
}

TEST_F(CodePageTest, RecentPagesAndThePagesCodePageLastFromRunToRun)
{
    Window->RestoreSettings();
    Window->OpenDocument(MakeFile(QStringLiteral("a.bin")));
    // Six pages go into a list that keeps five: 850, the oldest, drops out, and the rest are
    // expected back newest first, from 28595 down to 37.
    for (int32_t codePage : { 850, 37, 20866, 932, 950, 28595 })
        Window->ShowCodePage(codePage);
    Window->SaveSettings();
    EXPECT_EQ(QSettings().value(QStringLiteral("View/CodePage")).toInt(), 28595);

    // The second window stands for the next run: what it knows of the earlier choices has to come
    // from the settings.
    CreateWindow([] { return std::make_unique<FakePage>(); });
    Window->OpenDocument(MakeFile(QStringLiteral("b.bin")));
    Window->RestoreSettings();
    EXPECT_EQ(Window->RecentCodePages().Items(), (std::vector<int32_t> { 28595, 950, 932, 20866, 37 }));
    EXPECT_EQ(RecentCaptions().size(), 5);
    EXPECT_EQ(ActivePage()->EncodeType(), TCharEncoderType::cetCodePage);
    EXPECT_EQ(ActivePage()->CodePage(), 28595);
}

TEST_F(CodePageTest, SettingsKeepTheCodePageAndRefuseOneThatCannotStand)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("v.conf")), QSettings::IniFormat);
    TViewSettings kept;
    kept.Encoding = TCharEncoderType::cetCodePage;
    kept.CodePage = 437;
    kept.Columns = { TColumnType::ctAddress, TColumnType::ctOpcode };
    kept.Write(settings);
    const auto read = TViewSettings::Read(settings);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Encoding, TCharEncoderType::cetCodePage);
    EXPECT_EQ(read->CodePage, 437);

    const std::pair<const char*, QVariant> damaged[]
        = { { "View/CodePage", 70000 }, { "View/CodePage", 0 }, { "View/CodePage", "cp437" }, { "View/Encoding", 9 } };
    for (const auto& [key, value] : damaged) {
        // The good values are written again before each case, so that one key alone is damaged and
        // a refusal can be put down to it.
        kept.Write(settings);
        settings.setValue(QString::fromLatin1(key), value);
        EXPECT_FALSE(TViewSettings::Read(settings)) << key << " " << value.toString().toStdString();
    }
    // A file from before code pages could be chosen has no code page and needs none.
    kept.Encoding = TCharEncoderType::cetUTF8;
    // kept.CodePage is still 437 here, so the key is removed by hand afterwards to be sure that
    // the file has none.
    kept.Write(settings);
    settings.remove(QStringLiteral("View/CodePage"));
    ASSERT_TRUE(TViewSettings::Read(settings));
    EXPECT_EQ(TViewSettings::Read(settings)->Encoding, TCharEncoderType::cetUTF8);
}
