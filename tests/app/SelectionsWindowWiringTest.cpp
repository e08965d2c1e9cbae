// The selection list window in the main window over real document pages: opened by its menu
// entry, refilled by the search commands and by tab changes, and moving the view on a double click.
#include "MainWindowFixture.h"

#include "app/TPageFrameAdapter.h"
#include "app/TPageSearch.h"
#include "app/uDataFrame.h"
#include "app/uSelectionsLink.h"
#include "view/TKvHexView.h"

#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

class SelectionsWindowWiringTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
        Keeper = AttachSelectionsWindow(*Window);
    }

    TPageFrame& ActiveFrame() { return static_cast<TPageFrameAdapter*>(Window->ActiveFrame())->Frame(); }
    int64_t CaretAddress()
    {
        TKvHexView& view = *ActiveFrame().HexView();
        return view.CaretPosToAddress(view.CaretPosData());
    }
    // A file of dots with "hit" at each of AHits, opened in a tab of its own, its search dialog
    // answering "hit".
    void OpenWithHits(const QString& AName, std::initializer_list<int> AHits)
    {
        QByteArray content(0x400, '.');
        for (int at : AHits)
            content.replace(at, 3, "hit");
        QString path = Dir.filePath(AName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        DialogFiles = { path };
        Run("acOpen");
        TPageSearch& search = ActiveFrame().PageSearch();
        search.OnGetSearchBuff = [](std::vector<uint8_t>& ABuff) {
            ABuff = { 'h', 'i', 't' };
            return true;
        };
        search.OnMessage = [](const QString&) {};
    }
    void ShowSelected()
    {
        auto* entry = Window->findChild<QAction*>(QStringLiteral("ShowSelected1"));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }
    QStringList Lines() { return Keeper->dlgSelections()->Lines(); }

    TSelectionsKeeper* Keeper = nullptr;
};

TEST_F(SelectionsWindowWiringTest, KeptMatchesOfTheActiveTabAreListedAndFollowTheCommands)
{
    OpenWithHits(QStringLiteral("one.bin"), { 0x10, 0x1A0, 0x300 });
    ShowSelected();
    ASSERT_NE(Keeper->dlgSelections(), nullptr);
    EXPECT_TRUE(Lines().isEmpty());

    Run("acFind");
    Run("acFindNextSelect");
    EXPECT_EQ(Lines(), QStringList { "0000000000000010" }); // refilled by the command itself
    Run("acFindNextSelect");
    EXPECT_EQ(Lines(), QStringList({ "0000000000000010", "00000000000001A0" }));

    // A new tab has no kept matches; going back shows the first tab's again.
    OpenWithHits(QStringLiteral("two.bin"), { 0x20 });
    ASSERT_EQ(Window->PageCount(), 2);
    EXPECT_TRUE(Lines().isEmpty());
    Window->PageControl()->setCurrentIndex(0);
    EXPECT_EQ(Lines(), QStringList({ "0000000000000010", "00000000000001A0" }));
}

TEST_F(SelectionsWindowWiringTest, DoubleClickMovesTheActiveViewsCaretToTheAddress)
{
    OpenWithHits(QStringLiteral("one.bin"), { 0x10, 0x1A0, 0x300 });
    Run("acFind");
    Run("acFindNextSelect");
    Run("acFindNextSelect");
    ShowSelected();
    EXPECT_EQ(CaretAddress(), 0x300);

    QTreeView* list = Keeper->dlgSelections()->ListBox;
    QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(CaretAddress(), 0x1A0);
}

TEST_F(SelectionsWindowWiringTest, ClosedWindowReopensFilledFromTheMenu)
{
    OpenWithHits(QStringLiteral("one.bin"), { 0x10, 0x1A0 });
    Run("acFind");
    Run("acFindNextSelect");
    ShowSelected();
    Keeper->dlgSelections()->close();
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
    Run("acFindNext"); // no window: nothing to refill
    ShowSelected();
    ASSERT_NE(Keeper->dlgSelections(), nullptr);
    EXPECT_EQ(Lines(), QStringList { "0000000000000010" });
}
