// Character cells, selection widths, colour groups and conversions of the hex painter's text metric.
#include "view/TDefaultTextMetric.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace
{

using enum TByteViewMode;
using enum TColumnType;

// The view as far as a metric sees it; it adopts every metric, as the view does.
class FakeMetricOwner : public ITextMetricOwner
{
public:
    // The widths expected below follow from these values: 16 bytes in groups of 8, characters 8
    // wide and a margin of 8. A test changes them before it asks for the metric again.
    int32_t Row = 16, Group = 8, ColorGroup = 4, Char = 8, Height = 16, Margin = 8;
    bool ColorGroups = true;
    TByteViewMode Mode = bvmHex8;
    TAddressMode AddrMode = TAddressMode::am32bit;
    std::vector<std::unique_ptr<TAbstractTextMetric>> Metrics;

    int32_t BytesInRow() const override { return Row; }
    int32_t BytesInGroup() const override { return Group; }
    int32_t BytesInColorGroup() const override { return ColorGroup; }
    int32_t CharWidth() const override { return Char; }
    int32_t RowHeight() const override { return Height; }
    int32_t TextMargin() const override { return Margin; }
    bool SeparateGroupByColor() const override { return ColorGroups; }
    TByteViewMode ByteViewMode() const override { return Mode; }
    TAddressMode AddressMode() const override { return AddrMode; }
    // The unique_ptr takes ownership, so the metric lives as long as this owner and must not be
    // deleted elsewhere.
    void AddTextMetric(TAbstractTextMetric* AMetric) override { Metrics.emplace_back(AMetric); }
};

class TextMetricTest : public ::testing::Test
{
protected:
    // Creates the metric on the first call and updates it on every call, so changes to Owner take
    // effect with the next call. All calls return the same object, and a reference kept from an
    // earlier call sees the new layout too.
    TDefaultTextMetric& Metric()
    {
        if (!FMetric)
            FMetric = static_cast<TDefaultTextMetric*>(TDefaultTextMetric::Create(Owner));
        FMetric->Update();
        return *FMetric;
    }

    // Copies the widths out of the metric's own array, so the result stays as it was when a later
    // Metric() call updates the layout.
    std::vector<int32_t> Cells(TColumnType column)
    {
        TDefaultTextMetric& m = Metric();
        const int32_t* p = m.CharPointer(column, 0);
        return std::vector<int32_t>(p, p + m.InitCharCount(column));
    }

    std::vector<int32_t> Selections(TColumnType column)
    {
        TDefaultTextMetric& m = Metric();
        std::vector<int32_t> result;
        for (int32_t b = 0; b < m.SelectionCount(column); ++b)
            result.push_back(m.SelectionPosition(column, b));
        return result;
    }

    FakeMetricOwner Owner;

private:
    // Not owned: Owner.Metrics holds the object.
    TDefaultTextMetric* FMetric = nullptr;
};

} // namespace

TEST_F(TextMetricTest, MetricRegistersWithItsOwner)
{
    TDefaultTextMetric& m = Metric();
    ASSERT_EQ(Owner.Metrics.size(), 1u);
    EXPECT_EQ(Owner.Metrics[0].get(), &m);
}

TEST_F(TextMetricTest, Hex8CellsHaveValueGapsAndAGroupMarginButNothingAfterTheRow)
{
    const std::vector<int32_t> cells = Cells(ctOpcode);
    ASSERT_EQ(cells.size(), 32u);
    for (size_t k = 0; k < cells.size(); ++k) {
        // The row's end and the group's end are odd cells too, so they must be tested before the
        // general odd case. An odd cell closes a value: 8 + 8 gap = 16. Cell 15 also closes the
        // group of 8 bytes: 16 + 8 margin = 24.
        const int32_t expected = k == 31 ? 8 : k == 15 ? 24 : k % 2 == 1 ? 16 : 8;
        EXPECT_EQ(cells[k], expected) << "cell " << k;
    }
    EXPECT_EQ(Cells(ctDescription), std::vector<int32_t>(16, 8));
    EXPECT_EQ(Cells(ctAddress), std::vector<int32_t>(16, 8)) << "every other column uses the description cells";
}

TEST_F(TextMetricTest, Hex8SelectionsSplitEveryGapAtItsMiddle)
{
    const std::vector<int32_t> sel = Selections(ctOpcode);
    ASSERT_EQ(sel.size(), 16u);
    // Two digits of 8 and half of the gap of 8 that follows: 16 + 4 = 20. Bytes inside a group get
    // half a gap on both sides, 4 + 16 + 4 = 24.
    EXPECT_EQ(sel[0], 20);
    EXPECT_EQ(sel[7], 28) << "12 from the gap before it, then its 8 and half of the 16 gap and margin";
    EXPECT_EQ(sel[8], 28);
    EXPECT_EQ(sel[15], 20);
    // Neighbouring selections touch: together they cover the whole text of the row.
    TDefaultTextMetric& m = Metric();
    // Both sides are 384: 32 cells of 8, 15 gaps of 8 and one margin of 8. A gap whose halves were
    // rounded the same way would break this sum for odd widths.
    EXPECT_EQ(m.SelectionLength(ctOpcode, 0, 15), m.CharLength(ctOpcode, 0, 31));
    // Cell 15 holds the whole 16 of gap and margin, but byte 7 owns only half of it: 200 - 8 =
    // 192.
    EXPECT_EQ(m.SelectionLength(ctOpcode, 0, 7), m.CharLength(ctOpcode, 0, 15) - 8);
    EXPECT_EQ(Selections(ctDescription), std::vector<int32_t>(16, 8));
}

TEST_F(TextMetricTest, OddGapsGiveTheSmallerHalfToTheEarlierValue)
{
    Owner.Margin = 7;
    const std::vector<int32_t> sel = Selections(ctOpcode);
    EXPECT_EQ(sel[7], 12 + 15) << "cells 23 + 8 = 31: 15 before the split, 16 after";
    EXPECT_EQ(sel[8], 16 + 12);
}

TEST_F(TextMetricTest, TextModeCellsAreAllOneCharacterWide)
{
    Owner.Mode = bvmText;
    // One cell per byte, and neither a gap nor a group margin after byte 7, although the group
    // size is still 8.
    EXPECT_EQ(Cells(ctOpcode), std::vector<int32_t>(16, 8));
    EXPECT_EQ(Cells(ctDescription), std::vector<int32_t>(16, 8));
    EXPECT_EQ(Selections(ctOpcode), std::vector<int32_t>(16, 8));
    EXPECT_EQ(Selections(ctDescription), std::vector<int32_t>(16, 8));
}

TEST_F(TextMetricTest, Hex32RowOfTenBytesEndsWithAShortValue)
{
    Owner.Mode = bvmHex32;
    Owner.Row = 10;
    TDefaultTextMetric& m = Metric();
    // The count rounds up: 4 + 4 + 2 bytes make three values.
    EXPECT_EQ(m.FieldCount(10), 3);
    EXPECT_EQ(m.InitCharCount(ctOpcode), 24);
    // Cells come in whole values, 3 x 4 = 12, although the row has only 10 bytes.
    EXPECT_EQ(m.InitCharCount(ctDescription), 12);
    EXPECT_EQ(m.SelectionCount(ctOpcode), 12);
    EXPECT_EQ(m.SelectionCount(ctDescription), 12);
    const std::vector<int32_t> sel = Selections(ctOpcode);
    ASSERT_EQ(sel.size(), 12u);
    // The first byte of a value carries the width of the whole value and its other bytes are 0, so
    // summing over bytes counts each value once.
    for (size_t b = 0; b < sel.size(); ++b)
        EXPECT_EQ(sel[b] != 0, b % 4 == 0) << "byte " << b;
    EXPECT_EQ(Cells(ctOpcode)[7], 16);
    EXPECT_EQ(Cells(ctOpcode)[15], 16 + 8) << "the second value closes the 8-byte group";
    // Cell 9 lies in the second value, cells 8 to 15, which starts at byte 4. The way back
    // likewise gives the first cell of the value that holds byte 6.
    EXPECT_EQ(m.CharIndexToValueOffset(ctOpcode, 9), 4);
    EXPECT_EQ(m.ValueOffsetToCharIndex(ctDescription, 6), 4);
    EXPECT_EQ(m.ValueOffsetToCharIndex(ctOpcode, 6), 8);
    // Five bytes touch two values, so both are counted in full: 2 x 8 and 2 x 4 cells.
    EXPECT_EQ(m.CharCount(ctOpcode, 5), 16);
    EXPECT_EQ(m.CharCount(ctDescription, 5), 8);
    EXPECT_EQ(m.ValueWidthInChar(ctOpcode), 8);
    EXPECT_EQ(m.ValueWidthInChar(ctDescription), 4);
}

TEST_F(TextMetricTest, WideValuesCloseAGroupEachAndKeepTheOvershoot)
{
    Owner.Mode = bvmHex64;
    Owner.Group = 12;
    // Bytes after each value: 8 (open), 16 -> margin, 4 left; 12 -> margin, 0; 8 (open), and the row's end.
    const std::vector<int32_t> cells = Cells(ctOpcode);
    ASSERT_EQ(cells.size(), 32u);
    EXPECT_EQ(cells[15], 16);
    EXPECT_EQ(cells[31], 8);
    Owner.Row = 32;
    const std::vector<int32_t> wide = Cells(ctOpcode);
    ASSERT_EQ(wide.size(), 64u);
    EXPECT_EQ(wide[15], 16);
    EXPECT_EQ(wide[31], 24);
    // The 4 bytes left over from the second value plus 8 reach 12 again. A count restarted at 0
    // would stand at 8 here, and this cell would be 16 wide.
    EXPECT_EQ(wide[47], 24);
    EXPECT_EQ(wide[63], 8);
}

TEST_F(TextMetricTest, AddressModeShapesTheAddressView)
{
    Owner.Mode = bvmAddress;
    struct Case {
        TAddressMode Mode;
        TValueMetric Shape;
    };
    // A shape lists characters first, then bytes: an 8-bit address takes 2 hex digits for 1 byte.
    for (const Case& c : { Case { TAddressMode::am8bit, { 2, 1 } }, Case { TAddressMode::am16bit, { 4, 2 } },
             Case { TAddressMode::am32bit, { 8, 4 } }, Case { TAddressMode::am64bit, { 16, 8 } } }) {
        Owner.AddrMode = c.Mode;
        EXPECT_EQ(Metric().ValueMetric(), c.Shape) << int(c.Mode);
    }
    // The address mode is still am64bit from the loop's last round and must not affect any other
    // view mode.
    Owner.Mode = bvmInt16;
    EXPECT_EQ(Metric().ValueMetric(), DefaultValueMetric(bvmInt16));
}

TEST_F(TextMetricTest, EveryOtherCompletedColourGroupIsShaded)
{
    TDefaultTextMetric& m = Metric();
    // Bytes 0-3 take 20 + 3 x 24 = 92; bytes 8-11 start where the selection of byte 8 starts.
    ASSERT_EQ(m.ColorGroup().size(), 2u);
    EXPECT_EQ(m.ColorGroup()[0], Rect(0, 0, 92, 16));
    // Bytes 0 to 7 take 192, so the third colour group starts there; the second one, bytes 4 to 7,
    // stays unshaded.
    const int32_t start = m.SelectionLength(ctOpcode, 0, 7);
    EXPECT_EQ(m.ColorGroup()[1], Rect(start, 0, m.SelectionLength(ctOpcode, 0, 11), 16));

    // Twelve bytes make three groups, and the third, bytes 8 to 11, is complete at the row's end
    // and still shaded.
    Owner.Row = 12;
    ASSERT_EQ(Metric().ColorGroup().size(), 2u);
    EXPECT_EQ(Metric().ColorGroup()[1].Left, Metric().SelectionLength(ctOpcode, 0, 7));

    Owner.Row = 14; // the last group is incomplete and gets no rectangle
    EXPECT_EQ(Metric().ColorGroup().size(), 2u);

    Owner.ColorGroups = false;
    // The update must also drop the rectangles of the previous layout.
    EXPECT_TRUE(Metric().ColorGroup().empty());
}

TEST_F(TextMetricTest, ValuesWiderThanAColourGroupAreShadedOneByOne)
{
    Owner.Mode = bvmHex64;
    Owner.Row = 32;
    TDefaultTextMetric& m = Metric();
    // A value of 8 bytes spans two colour groups of 4 and cannot be split, so each value counts as
    // one group. Of the four values the first and third are shaded, the third starting after byte
    // 15.
    ASSERT_EQ(m.ColorGroup().size(), 2u);
    EXPECT_EQ(m.ColorGroup()[0], Rect(0, 0, m.SelectionLength(ctOpcode, 0, 7), 16));
    EXPECT_EQ(m.ColorGroup()[1].Left, m.SelectionLength(ctOpcode, 0, 15));
}

TEST_F(TextMetricTest, EmptyRangesAndZeroBytesGiveZero)
{
    TDefaultTextMetric& m = Metric();
    EXPECT_EQ(m.FieldCount(0), 0);
    // A last index before the first means an empty range.
    EXPECT_EQ(m.CharLength(ctOpcode, 5, 4), 0);
    EXPECT_EQ(m.SelectionLength(ctDescription, 3, 2), 0);
    EXPECT_EQ(m.CharLength(ctOpcode, 0, 2), 8 + 16 + 8);
    EXPECT_EQ(m.CharWidth(ctOpcode, 15), 24);
}

TEST_F(TextMetricTest, UpdateFollowsALayoutChange)
{
    EXPECT_EQ(Metric().InitCharCount(ctOpcode), 32);
    Owner.Row = 8;
    Owner.Char = 10;
    TDefaultTextMetric& m = Metric();
    EXPECT_EQ(m.InitCharCount(ctOpcode), 16);
    // Cell 15 closed a group in the longer row; now it ends the row, so it has neither gap nor
    // margin.
    EXPECT_EQ(m.CharWidth(ctOpcode, 15), 10);
    EXPECT_EQ(m.CharWidth(ctDescription, 7), 10);
}
