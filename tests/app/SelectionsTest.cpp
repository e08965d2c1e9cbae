// The selection list window: its lines from the kept matches, one window at most, refills,
// closing and reopening, and the double click that moves the view.
#include "document/TDataSearch.h"
#include "app/uSelections.h"
#include "view/TSelections.h"

#include <QApplication>
#include <QTest>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(SelectionsLineTest, SixteenUpperCaseDigitsAndBack)
{
    struct Case {
        int64_t Address;
        const char* Line;
    };
    for (const Case& c : { Case { 0x1A0, "00000000000001A0" }, Case { 0, "0000000000000000" },
             Case { 0x7FFFFFFFFFFFFFFF, "7FFFFFFFFFFFFFFF" }, Case { 0xABCDEF12345, "00000ABCDEF12345" } }) {
        EXPECT_EQ(SelectionLine(c.Address), QString(c.Line));
        int64_t back = -1;
        EXPECT_TRUE(ParseSelectionLine(c.Line, back));
        EXPECT_EQ(back, c.Address);
    }
    for (const char* bad : { "", "zz", "1A0 ", "-1", "0x1A0", "10000000000000000" }) {
        int64_t back = 7;
        EXPECT_FALSE(ParseSelectionLine(bad, back)) << bad;
        EXPECT_EQ(back, 7);
    }
}

TEST(SelectionsLineTest, OnlyKeptMatchesAreListedInListOrder)
{
    TSelections selections(nullptr);
    QStringList lines { "stale" };
    LoadSelection(selections, lines);
    EXPECT_TRUE(lines.isEmpty());

    selections.Add(SearchKeptTag, 0x30, 0x33, 0);
    selections.Add(SearchCurrentTag, 0x50, 0x53, 0);
    selections.Add(7, 0x60, 0x61, 0);
    selections.Add(SearchKeptTag, 0x10, 0x13, 0);
    LoadSelection(selections, lines);
    EXPECT_EQ(lines, QStringList({ "0000000000000030", "0000000000000010" }));
}

class SelectionsWindowTest : public ::testing::Test
{
protected:
    SelectionsWindowTest()
    {
        MainWindow.resize(800, 600);
        Keeper = std::make_unique<TSelectionsKeeper>(
            &MainWindow, [this](QStringList& AValue) { AValue = ActiveLines; },
            [this](int64_t AAddress) { Focused.push_back(AAddress); });
    }

    // A real double click on a line of the list.
    void DoubleClickRow(int ARow)
    {
        QListWidget* list = Keeper->dlgSelections()->ListBox;
        QPoint at = list->visualItemRect(list->item(ARow)).center();
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                 QEvent::MouseButtonRelease }) {
            QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    }

    QWidget MainWindow;
    QStringList ActiveLines; // what the active page would list
    std::vector<int64_t> Focused;
    std::unique_ptr<TSelectionsKeeper> Keeper;
};

TEST_F(SelectionsWindowTest, OpensOneModelessToolWindowFilledFromTheActivePage)
{
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
    Keeper->RefreshSelections(); // nothing open: nothing to do
    ActiveLines = { "0000000000000010", "00000000000001A0" };
    Keeper->ShowSelected1Click();
    TdlgSelections* window = Keeper->dlgSelections();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据 (2)")) << "the title counts the matches";
    EXPECT_EQ(window->size(), QSize(325, 307));
    // The desktop's font, lines a little taller than its letters.
    EXPECT_EQ(window->font(), QApplication::font());
    EXPECT_EQ(window->ListBox->geometry(), window->rect());
    EXPECT_EQ(window->ListBox->sizeHintForRow(0), window->ListBox->fontMetrics().height() + 4);
    EXPECT_EQ(window->Lines(), ActiveLines);

    // The menu entry again takes the same window and brings it up to date.
    ActiveLines = { "0000000000000020" };
    Keeper->ShowSelected1Click();
    EXPECT_EQ(Keeper->dlgSelections(), window);
    EXPECT_EQ(window->Lines(), ActiveLines);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据 (1)"));
    ActiveLines.clear();
    Keeper->RefreshSelections();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据"));
}

TEST_F(SelectionsWindowTest, EscapeClosesTheWindow)
{
    Keeper->ShowSelected1Click();
    QTest::keyClick(Keeper->dlgSelections()->ListBox, Qt::Key_Escape);
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
}

TEST_F(SelectionsWindowTest, RefreshShowsTheKeptMatchesOfTheNowActivePage)
{
    Keeper->ShowSelected1Click();
    EXPECT_TRUE(Keeper->dlgSelections()->Lines().isEmpty()); // a page without kept matches
    ActiveLines = { "0000000000000400" }; // another tab became active
    Keeper->RefreshSelections();
    EXPECT_EQ(Keeper->dlgSelections()->Lines(), ActiveLines);
}

TEST_F(SelectionsWindowTest, ClosedWindowIsForgottenAndReopenedFreshAndFilled)
{
    Keeper->ShowSelected1Click();
    QPointer<TdlgSelections> first = Keeper->dlgSelections();
    first->close();
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // it freed itself

    ActiveLines = { "0000000000000008" };
    Keeper->ShowSelected1Click();
    ASSERT_NE(Keeper->dlgSelections(), nullptr);
    EXPECT_EQ(Keeper->dlgSelections()->Lines(), ActiveLines);
}

TEST_F(SelectionsWindowTest, DoubleClickMovesTheViewToTheLinesAddress)
{
    ActiveLines = { "0000000000000010", "00000000000001A0" };
    Keeper->ShowSelected1Click();
    DoubleClickRow(1);
    EXPECT_EQ(Focused, (std::vector<int64_t> { 0x1A0 }));
}

TEST_F(SelectionsWindowTest, DoubleClickWithoutALineOrOnABadLineDoesNothing)
{
    ActiveLines = { "not an address" };
    Keeper->ShowSelected1Click();
    Keeper->SelectionsDblClick(); // no line selected
    DoubleClickRow(0);
    EXPECT_TRUE(Focused.empty());
}

} // namespace
