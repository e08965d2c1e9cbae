// Scrolling of the hex view: the content extent, clamping to whole rows, the scroll bar codes,
// the wheel and the visible row range.
#include "tests/view/HexViewFixture.h"

namespace
{

// Scrolls a hex view in a fake host and checks its offset, the bar values handed to the host and
// the rows in view. The vertical offset is zero or negative, while the bar position is the same
// distance as a positive number. The shared setup binds 160 bytes; the font wheel test has its own
// class and prepares the host itself.
class THexViewScrollTest : public HexViewFixture
{
protected:
    // Ten rows of 16 pixels in a window 100 pixels high.
    void SetUp() override
    {
        Host.Height = 100;
        Attach();
        Bind(160);
    }
};

TEST_F(THexViewScrollTest, ContentExtentEndsOnAWholeRow)
{
    // Rows, header and 4 spare pixels make 180, so the largest scroll is 180 - 100 = 80. Without
    // the spare pixels it would be 76 and stop inside a row.
    EXPECT_EQ(View.TextBoundary().Y, 10 * 16 + 16 + 100 % 16);
    View.ScrollToRow(9);
    EXPECT_EQ(View.ScrollOffset().Y, -80) << "the largest scroll is five whole rows";
    EXPECT_EQ(View.VisibleRowDiapason(), (TVisibleRowDiapason { 5, 9 }));
    EXPECT_TRUE(Host.BarVisible[FakeHost::Index(TScrollBarKind::sbVertical)]);
    const TScrollInfo bar = Host.Bars[FakeHost::Index(TScrollBarKind::sbVertical)];
    EXPECT_EQ(bar.Max, 180);
    EXPECT_EQ(bar.Page, 100);
    EXPECT_EQ(bar.Pos, 80);
}

TEST_F(THexViewScrollTest, LineStepsSnapToWholeRows)
{
    // A full notch of 120 moves 48 pixels, so 55 moves 55 * 48 / 120 = 22.
    View.MouseWheel(0, -55, {}); // a fine wheel: 22 pixels down, not snapped
    ASSERT_EQ(View.ScrollOffset().Y, -22);
    // The step ends on the next row edge, 32, and not at 22 + 16 = 38.
    View.Scroll(TScrollBarKind::sbVertical, TScrollCode::scLineDown, 0);
    EXPECT_EQ(View.ScrollOffset().Y, -32);
    View.Scroll(TScrollBarKind::sbVertical, TScrollCode::scLineUp, 0);
    EXPECT_EQ(View.ScrollOffset().Y, -16);
}

TEST_F(THexViewScrollTest, WheelNotchesScrollByTheMultiplier)
{
    View.MouseWheel(0, -120, {});
    EXPECT_EQ(View.ScrollOffset().Y, -48);
    View.MouseWheel(0, 40, {});
    EXPECT_EQ(View.ScrollOffset().Y, -32);
    View.MouseWheel(ssCtrl, 120, {});
    EXPECT_EQ(View.ScrollOffset().Y, -32) << "Ctrl + wheel sizes the font";
    EXPECT_EQ(View.Font().Size(), 10);
}

TEST_F(THexViewScrollTest, ContentThatFitsHidesTheBarAndResetsTheOffset)
{
    View.ScrollToRow(3);
    Host.Height = 400;
    View.Resize();
    EXPECT_EQ(View.ScrollOffset().Y, 0);
    EXPECT_FALSE(Host.BarVisible[FakeHost::Index(TScrollBarKind::sbVertical)]);
}

TEST_F(THexViewScrollTest, HugeContentScalesTheBarAndItsEndShowsTheLastRow)
{
    const int64_t rows = int64_t(1) << 36; // 2^40 pixels of rows
    ZeroStream stream(rows * 16);
    View.SetDataStream(&stream, 0, TStreamOwnership::soReference);
    ASSERT_EQ(View.TextBoundary().Y, (int64_t(1) << 40) + 16 + 100 % 16);
    const size_t vertical = FakeHost::Index(TScrollBarKind::sbVertical);
    const TScrollInfo bar = Host.Bars[vertical];
    EXPECT_EQ(bar.Max, 2147483647);

    // The thumb's end is Max less one page, since Pos marks the top of the page.
    Host.Bars[vertical].TrackPos = bar.Max - bar.Page;
    View.Scroll(TScrollBarKind::sbVertical, TScrollCode::scTrack, Host.Bars[vertical].TrackPos);
    EXPECT_EQ(View.VisibleRowDiapason().EndRow, rows - 1) << "the thumb at its end shows the last row";
    EXPECT_EQ(View.ScrollOffset().Y % 16, 0);
    EXPECT_EQ(Host.Bars[vertical].Pos, bar.Max - bar.Page);

    Host.Bars[vertical].TrackPos = bar.Max / 2;
    View.Scroll(TScrollBarKind::sbVertical, TScrollCode::scTrack, bar.Max / 2);
    // One bar unit stands for about 512 pixels, or 32 rows, so the exact row cannot be expected.
    EXPECT_NEAR(double(View.CurrentVisibleRow()), double(rows / 2), double(rows) / 1e6) << "the middle is the middle";
    // The view only refers to the local stream, so it must let go before the stream is destroyed.
    View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
}

TEST_F(THexViewScrollTest, FocusOnAddressOutsideTheDataDoesNothing)
{
    View.ScrollToRow(2);
    const TCaretPosData caret = View.CaretPosData();
    // Just before the data, just past its end, and a value whose low 32 bits are zero, which would
    // pass for address 0 if narrowed.
    for (int64_t address : { int64_t(-1), int64_t(160), int64_t(1) << 40 }) {
        View.FocusOnAddress(address, TCaretChangeMode::ccmSetNewSelection);
        EXPECT_EQ(View.ScrollOffset().Y, -32);
        EXPECT_EQ(View.CaretPosData(), caret);
        EXPECT_EQ(View.SelStart(), -1);
    }
    View.FocusOnAddress(100, TCaretChangeMode::ccmSetNewSelection);
    EXPECT_EQ(View.SelStart(), 100);
    EXPECT_TRUE(View.IsRowVisible(6));
}

class THexViewFontWheelTest : public HexViewFixture
{
};

TEST_F(THexViewFontWheelTest, CtrlWheelKeepsTheTopRowWhileTheRowsChangeHeight)
{
    // The cell follows the font: a height of -12 gives 8 by 16 pixels.
    Host.CellSize = [](const TFont& f) { return TSize { -f.Height() * 2 / 3, -f.Height() * 4 / 3 }; };
    Host.Height = 200;
    Attach();
    Bind(16 * 1000);
    View.ScrollToRow(37);
    const int32_t rowHeight = View.RowHeight();
    // Two steps up and three down end one step smaller than the start.
    for (int32_t delta : { 120, 120, -120, -120, -120 }) {
        View.MouseWheel(ssCtrl, delta, { 10, 50 });
        EXPECT_EQ(View.CurrentVisibleRow(), 37) << "after a Ctrl+wheel step of " << delta;
        EXPECT_EQ(View.ScrollOffset().Y, -37 * int64_t(View.RowHeight()));
    }
    EXPECT_LT(View.RowHeight(), rowHeight);
}

TEST_F(THexViewScrollTest, EmptyViewHasNoVisibleRows)
{
    View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
    EXPECT_EQ(View.VisibleRowDiapason().EndRow, -1);
    // The -1 above marks an empty range and must not count as a visible row.
    EXPECT_FALSE(View.IsRowVisible(-1));
}

} // namespace
