// The selection list window: its rows from the kept matches (address, length, kind under a
// header), one window at most, refills, Escape, closing and reopening, and the double click
// that moves the view.
#include "app/TUiTranslation.h"
#include "app/uSelections.h"
#include "document/TDataSearch.h"
#include "view/TSelections.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

// Checks how kept matches turn into list rows and how a keeper runs the window that lists them.
// The first tests call the conversion functions directly. The fixture then gives a keeper two
// callbacks: one hands out ActiveRows in place of a page, the other records in Focused each
// address the view is asked to move to. A test sets ActiveRows before it shows or refreshes the
// window, because the rows reach it through that first callback.
TEST(SelectionsLineTest, SixteenUpperCaseDigits)
{
    struct Case {
        int64_t Address;
        const char* Line;
    };
    // The cases cover both ends of the range: 0 is all padding and the largest int64_t fills all
    // sixteen digits without any. 0x1A0 has three digits and so gets thirteen zeros in front.
    for (const Case& c : { Case { 0x1A0, "00000000000001A0" }, Case { 0, "0000000000000000" },
             Case { 0x7FFFFFFFFFFFFFFF, "7FFFFFFFFFFFFFFF" }, Case { 0xABCDEF12345, "00000ABCDEF12345" } })
        EXPECT_EQ(SelectionLine(c.Address), QString(c.Line));
}

TEST(SelectionsLineTest, OnlyKeptMatchesAreListedInListOrderWithTheirLengths)
{
    TSelections selections(nullptr);
    // Starts with a leftover row to show that loading replaces the list, even when there is
    // nothing to load.
    QList<TSelectionRow> rows { { 1, 1 } };
    LoadSelection(selections, rows);
    EXPECT_TRUE(rows.isEmpty());

    selections.Add(SearchKeptTag, 0x30, 0x33, 0);
    selections.Add(SearchCurrentTag, 0x50, 0x53, 0);
    selections.Add(7, 0x60, 0x61, 0);
    selections.Add(SearchKeptTag, 0x10, 0x10, 0);
    LoadSelection(selections, rows);
    // Both ends of a match are included, so 0x30 to 0x33 has length 4 and 0x10 to 0x10 has length
    // 1. The other two tags are left out, and 0x30 stays before 0x10 because rows follow the order
    // of adding, not the address.
    EXPECT_EQ(rows, (QList<TSelectionRow> { { 0x30, 4 }, { 0x10, 1 } }));
    EXPECT_EQ(SelectionLines(rows), QStringList({ "0000000000000030", "0000000000000010" }));
}

class SelectionsWindowTest : public ::testing::Test
{
protected:
    SelectionsWindowTest()
    {
        MainWindow.resize(800, 600);
        // Both callbacks capture the fixture, so they see whatever ActiveRows holds at the moment
        // of the call.
        Keeper = std::make_unique<TSelectionsKeeper>(
            &MainWindow, [this](QList<TSelectionRow>& AValue) { AValue = ActiveRows; },
            [this](int64_t AAddress) { Focused.push_back(AAddress); });
    }

    // Needs an open window: dlgSelections() is null before the first show and after a close.
    QTreeView* List() const { return Keeper->dlgSelections()->ListBox; }
    // The texts of a row as the list shows them, or of the header for -1.
    QStringList Texts(int ARow) const
    {
        QStringList out;
        const QAbstractItemModel* model = List()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            out << (ARow < 0 ? model->headerData(column, Qt::Horizontal) : model->index(ARow, column).data())
                       .toString();
        return out;
    }
    // A real double click on a line of the list.
    void DoubleClickRow(int ARow) { DoubleClickAt(List()->visualRect(List()->model()->index(ARow, 0)).center()); }
    void DoubleClickAt(QPoint at)
    {
        // The order in which Qt delivers a double click: the second press arrives as the double
        // click event itself and is followed by its own release.
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                 QEvent::MouseButtonRelease }) {
            // The buttons argument is the state after the event, so it is empty on a release. The
            // point is in viewport coordinates, as item views take their mouse input there.
            QMouseEvent e(type, at, List()->viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(List()->viewport(), &e);
        }
    }

    QWidget MainWindow;
    QList<TSelectionRow> ActiveRows; // what the active page would list
    std::vector<int64_t> Focused;
    // Declared last and so destroyed first, while the main window and the members its callbacks
    // use still exist.
    std::unique_ptr<TSelectionsKeeper> Keeper;
};

TEST_F(SelectionsWindowTest, OpensOneModelessToolWindowFilledFromTheActivePage)
{
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
    Keeper->RefreshSelections(); // nothing open: nothing to do
    ActiveRows = { { 0x10, 3 }, { 0x1A0, 1234567 } };
    Keeper->ShowSelected1Click();
    TdlgSelections* window = Keeper->dlgSelections();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据 (2)")) << "the title counts the matches";
    EXPECT_EQ(window->height(), 307);
    EXPECT_GE(window->width(), 325);
    // The desktop's font, lines a little taller than its letters.
    EXPECT_EQ(window->font(), QApplication::font());
    EXPECT_EQ(List()->geometry(), window->rect());
    EXPECT_EQ(List()->sizeHintForRow(0), List()->fontMetrics().height() + 4);
    EXPECT_EQ(window->Lines(), QStringList({ "0000000000000010", "00000000000001A0" }));
    EXPECT_EQ(window->Rows(), ActiveRows);

    // The menu entry again takes the same window and brings it up to date.
    ActiveRows = { { 0x20, 2 } };
    Keeper->ShowSelected1Click();
    // The same pointer proves that the open window was reused and not replaced by a second one.
    EXPECT_EQ(Keeper->dlgSelections(), window);
    EXPECT_EQ(window->Lines(), QStringList { "0000000000000020" });
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据 (1)"));
    ActiveRows.clear();
    Keeper->RefreshSelections();
    // With no matches the title drops the count altogether instead of showing a zero.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon - 所选数据"));
}

// Address, length and kind under a header, in either language, every column readable whole
// without scrolling sideways.
TEST_F(SelectionsWindowTest, ColumnsShowAddressLengthAndKindUnderAHeader)
{
    // The second row has a full sixteen-digit address and a long number, so it puts the column
    // widths to the test.
    ActiveRows = { { 0x10, 3 }, { 0x7FFFFFFFFFFFFFF0, 1234567 } };
    struct Case {
        std::optional<TUiLanguage> Language;
        QStringList Header;
        QStringList Second;
    };
    // Formatted through the default locale, since the digit grouping differs between systems.
    const QString length = QLocale().toString(1234567);
    const Case cases[] = {
        { {}, { "地址", "长度", "类型" }, { "7FFFFFFFFFFFFFF0", length, "匹配" } },
        { TUiLanguage::English, { "Address", "Length", "Kind" }, { "7FFFFFFFFFFFFFF0", length, "Match" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header.join(' ').toStdString());
        std::optional<TUiTranslation> translation;
        // The translation has to be in place before the window is built, and it is removed at the
        // end of the pass, after the window has closed.
        if (c.Language)
            translation.emplace(*c.Language);
        Keeper->ShowSelected1Click();
        EXPECT_EQ(Texts(-1), c.Header);
        EXPECT_EQ(Texts(0), QStringList({ "0000000000000010", "3", c.Second[2] }));
        EXPECT_EQ(Texts(1), c.Second);
        EXPECT_FALSE(List()->header()->isHidden());
        // Columns no wider in total than the viewport leave nothing to scroll to sideways.
        EXPECT_LE(List()->header()->length(), List()->viewport()->width());
        const QFontMetrics fm = List()->fontMetrics();
        for (int column = 0; column < 3; ++column) {
            EXPECT_GE(List()->columnWidth(column), fm.horizontalAdvance(c.Header[column])) << column;
            EXPECT_GE(List()->columnWidth(column), fm.horizontalAdvance(c.Second[column])) << column;
        }
        // Makes the next pass build a new window, with its texts in that pass's language.
        Keeper->dlgSelections()->close();
    }
}

TEST_F(SelectionsWindowTest, EscapeClosesTheWindow)
{
    ActiveRows = { { 0x10, 3 } };
    Keeper->ShowSelected1Click();
    List()->setCurrentIndex(List()->model()->index(0, 0));
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
}

TEST_F(SelectionsWindowTest, RefreshShowsTheKeptMatchesOfTheNowActivePage)
{
    Keeper->ShowSelected1Click();
    // The window opens even when there is nothing to list.
    EXPECT_TRUE(Keeper->dlgSelections()->Lines().isEmpty()); // a page without kept matches
    ActiveRows = { { 0x400, 8 } }; // another tab became active
    Keeper->RefreshSelections();
    EXPECT_EQ(Keeper->dlgSelections()->Rows(), ActiveRows);
}

TEST_F(SelectionsWindowTest, ClosedWindowIsForgottenAndReopenedFreshAndFilled)
{
    Keeper->ShowSelected1Click();
    // A QPointer turns null when its object is deleted, so it can tell a freed window from one
    // that is merely closed.
    QPointer<TdlgSelections> first = Keeper->dlgSelections();
    first->close();
    EXPECT_EQ(Keeper->dlgSelections(), nullptr);
    // No event loop runs here, so the deferred deletion has to be delivered by hand. The keeper
    // has already forgotten the window by then.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // it freed itself

    ActiveRows = { { 8, 1 } };
    Keeper->ShowSelected1Click();
    ASSERT_NE(Keeper->dlgSelections(), nullptr);
    EXPECT_EQ(Keeper->dlgSelections()->Rows(), ActiveRows);
}

TEST_F(SelectionsWindowTest, DoubleClickOrEnterMovesTheViewToTheLinesAddress)
{
    ActiveRows = { { 0x10, 3 }, { 0x1A0, 3 } };
    Keeper->ShowSelected1Click();
    DoubleClickRow(1);
    EXPECT_EQ(Focused, (std::vector<int64_t> { 0x1A0 }));
    // Enter on the picked line does the same.
    QTest::keyClick(List(), Qt::Key_Up);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(Focused, (std::vector<int64_t> { 0x1A0, 0x10 }));
}

TEST_F(SelectionsWindowTest, DoubleClickWithoutAPickedLineDoesNothing)
{
    ActiveRows = { { 0x10, 3 } };
    Keeper->ShowSelected1Click();
    Keeper->SelectionsDblClick(); // no line picked
    EXPECT_TRUE(Focused.empty());
    // One line fills only the top of the list, so a point 5 pixels above the bottom edge hits no
    // item.
    DoubleClickAt(QPoint(10, List()->viewport()->height() - 5)); // below the last line
    EXPECT_TRUE(Focused.empty());
}

} // namespace
