// Extra selections: positions, notifications per item, removal by tag, the range error, update
// brackets and the visible index built from the rows on screen.
#include "tests/support/ErrorMessage.h"
#include "view/TSelections.h"

#include <gtest/gtest.h>

namespace
{

// A view of 1024 bytes from address 0 with 16 bytes per row and rows 10 to 40 on screen.
struct FakeView : ISelectionsOwner {
    TVisibleRowDiapason Rows { 10, 40 };
    int64_t Size = 1024;
    TVisibleRowDiapason VisibleRowDiapason() override { return Rows; }
    int64_t AddressToRowIndex(int64_t Value) override { return Value < 0 || Value >= Size ? -1 : Value / 16; }
};

class SelectionsTest : public ::testing::Test
{
protected:
    SelectionsTest()
    {
        List.SetOnChange([this](TObject* Sender) {
            EXPECT_EQ(Sender, &List);
            ++Changes;
            List.UpdateVisibleIndex();
        });
    }

    std::vector<int32_t> Tags() const
    {
        std::vector<int32_t> tags;
        for (int32_t i = 0; i < List.Count(); ++i)
            tags.push_back(List.GetItem(i).Tag);
        return tags;
    }

    FakeView View;
    TSelections List { &View };
    int Changes = 0;
};

} // namespace

TEST_F(SelectionsTest, AddReturnsThePositionAndKeepsTheValuesAsGiven)
{
    EXPECT_EQ(List.Add(7, 0x20, 0x10, clRed), 0);
    EXPECT_EQ(List.Add(7, 0x20, 0x10, clRed), 1); // duplicates are allowed
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(List.GetItem(0), (TSelection { 7, 0x20, 0x10, clRed }));
}

TEST_F(SelectionsTest, DropSelectionsAtTagRemovesEveryMatchAndKeepsTheOthersInOrder)
{
    for (int32_t tag : { 1, 2, 1, 3 })
        List.Add(tag, 0, 0, clBlue);
    Changes = 0;
    List.DropSelectionsAtTag(1);
    EXPECT_EQ(Tags(), (std::vector<int32_t> { 2, 3 }));
    EXPECT_EQ(Changes, 2);
}

TEST_F(SelectionsTest, ClearNotifiesOncePerItemAndEmptiesTheVisibleIndex)
{
    for (int i = 0; i < 3; ++i)
        List.Add(i, 0xB0, 0xB0, clBlue);
    ASSERT_EQ(List.VisibleIndex().size(), 3u);
    Changes = 0;
    List.Clear();
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_TRUE(List.VisibleIndex().empty());
}

TEST_F(SelectionsTest, PositionsOutsideTheListRaiseTheRangeError)
{
    List.Add(1, 0, 0, clBlue);
    for (int32_t index : { 1, -1 }) {
        EXPECT_THROW(List.GetItem(index), Exception);
        EXPECT_THROW(List.Delete(index), Exception);
    }
    EXPECT_EQ(MessageOf<Exception>([&] { List.GetItem(List.Count()); }), "List index out of bounds (1)");
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(SelectionsTest, VisibleIndexListsSelectionsThatOverlapTheVisibleRows)
{
    List.Add(0, 0x50, 0xA5, clBlue); // rows 5 to 10: its end is on screen
    List.Add(0, 0x290, 0x2A0, clBlue); // rows 41 to 42: below the screen
    List.Add(0, 0x50, 0x300, clBlue); // rows 5 to 48: neither end on screen, but it covers it
    List.Add(0, 0x2A0, 0x100, clBlue); // ends given in reverse: its end at row 16 is on screen
    List.Add(0, -5, 2000, clBlue); // both ends outside the data
    List.Add(0, 2000, 0x200, clBlue); // start outside the data, end on screen
    EXPECT_EQ(List.VisibleIndex(), (std::vector<int32_t> { 0, 2, 3, 5 }));

    View.Rows = { 41, 60 };
    List.UpdateVisibleIndex();
    EXPECT_EQ(List.VisibleIndex(), (std::vector<int32_t> { 1, 2, 3 }));
}

TEST_F(SelectionsTest, VisibleIndexFollowsRemovalsEvenWithoutAHandler)
{
    TSelections list(&View);
    list.Add(1, 0xA0, 0xA0, clBlue);
    list.Add(2, 0, 0, clBlue);
    list.Add(3, 0xB0, 0xB0, clBlue);
    list.UpdateVisibleIndex();
    ASSERT_EQ(list.VisibleIndex(), (std::vector<int32_t> { 0, 2 }));
    list.Delete(0);
    EXPECT_EQ(list.VisibleIndex(), (std::vector<int32_t> { 1 }));
    EXPECT_EQ(list.GetItem(1).Tag, 3);
}

TEST_F(SelectionsTest, UpdatesHoldBackNotificationsUntilTheLastEndUpdate)
{
    List.BeginUpdate();
    List.BeginUpdate();
    List.Add(1, 0, 0, clBlue);
    List.Add(2, 0, 0, clBlue);
    List.EndUpdate();
    EXPECT_EQ(Changes, 0);
    List.EndUpdate();
    EXPECT_EQ(Changes, 1);
    List.BeginUpdate();
    List.EndUpdate();
    EXPECT_EQ(Changes, 1); // nothing changed inside
}
