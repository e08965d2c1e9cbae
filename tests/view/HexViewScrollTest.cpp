// Scrolling of the hex view: the content extent, clamping to whole rows, the scroll bar codes,
// the wheel and the visible row range.
#include "tests/view/HexViewFixture.h"

namespace
{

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
    View.MouseWheel(0, -55, {}); // a fine wheel: 22 pixels down, not snapped
    ASSERT_EQ(View.ScrollOffset().Y, -22);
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

TEST_F(THexViewScrollTest, EmptyViewHasNoVisibleRows)
{
    View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
    EXPECT_EQ(View.VisibleRowDiapason().EndRow, -1);
    EXPECT_FALSE(View.IsRowVisible(-1));
}

} // namespace
