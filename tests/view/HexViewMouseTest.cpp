// Mouse input of the hex view: the hit test, clicks, Shift+click, dragging a selection,
// resizing columns by their grips and the double click on an address.
#include "tests/view/HexViewInputFixture.h"

namespace
{

using Pair = std::pair<int64_t, int64_t>;

// Drives the view with mouse calls at client points and checks the hit test, the selection, the
// caret, the column widths and the address base. Points mostly come from PointOf, which searches
// with the view's own hit test, or from MarginOf for a spot on no character. A drag is a
// MouseDown, one or more MouseMove calls and a MouseUp, and its result depends on the state kept
// since the press. Points must be looked up again after a change of layout, since they are plain
// pixel positions.
class THexViewMouseTest : public HexViewInputFixture
{
};

TEST_F(THexViewMouseTest, HitTestNamesColumnRowValueAndCharacter)
{
    const TPoint p = PointOf(2, TColumnType::ctOpcode, 3);
    const TMouseHitInfo hit = View.GetHitInfo(p.X, p.Y, ssShift);
    EXPECT_EQ(hit.SelectPoint.ValueOffset, 1) << "the fourth digit belongs to the second byte";
    EXPECT_EQ(hit.Shift, ssShift);
    EXPECT_FALSE(hit.OnHeader);
    EXPECT_EQ(hit.ColumnStart, CellLeft(TColumnType::ctOpcode) - View.TextMargin());
    EXPECT_EQ(hit.ColumnWidth, View.Header().GetColWidth(TColumnType::ctOpcode));

    // The header is 16 pixels high, so y = 5 falls inside it and no row is reported.
    const TMouseHitInfo header = View.GetHitInfo(p.X, 5, 0);
    EXPECT_TRUE(header.OnHeader);
    EXPECT_EQ(header.SelectPoint.RowIndex, -1);

    const TMouseHitInfo below = View.GetHitInfo(p.X, RowTop(10) + 2, 0);
    EXPECT_EQ(below.SelectPoint.RowIndex, -1) << "below the last row there is no row";

    // In the margin the row is known but no value is hit, which is how a caller tells the two
    // cases apart.
    const TMouseHitInfo margin = View.GetHitInfo(MarginOf(1, TColumnType::ctOpcode).X, RowTop(1) + 2, 0);
    EXPECT_EQ(margin.SelectPoint.RowIndex, 1);
    EXPECT_EQ(margin.SelectPoint.ValueOffset, -1);
    EXPECT_EQ(margin.SelectPoint.CharIndex, -1);
}

TEST_F(THexViewMouseTest, ClickOnADigitSelectsTheValueAndPlacesABlinkingCaret)
{
    View.SetReadOnly(false);
    Click(PointOf(1, TColumnType::ctOpcode, 5));
    // Character 5 of row 1 is in the third byte, 16 + 2 = 18.
    EXPECT_EQ(Sel(), Pair(18, 18));
    EXPECT_TRUE(View.CaretPosData().Enabled);
    EXPECT_TRUE(View.CaretPosData().Showed);
    EXPECT_EQ(View.CaretPosData().RowIndex, 1);
    EXPECT_EQ(View.CaretPosData().CharIndex, 5);
    EXPECT_TRUE(Host.TimerRunning(0));
    EXPECT_TRUE(Host.HasFocus);
    EXPECT_GE(CaretChanges, 1);
    // Press and release together make a single change of the selection.
    EXPECT_EQ(SelectionChanges, 1);
}

TEST_F(THexViewMouseTest, ReadOnlyClickSelectsWithoutCaretEvents)
{
    Click(PointOf(0, TColumnType::ctDescription, 7));
    EXPECT_EQ(Sel(), Pair(7, 7));
    EXPECT_FALSE(View.CaretPosData().Enabled);
    EXPECT_EQ(CaretChanges, 0);
    EXPECT_FALSE(Host.TimerRunning(0));
}

TEST_F(THexViewMouseTest, ShiftClickOverFourByteValuesEndsOnTheLastByteOfTheValue)
{
    View.SetByteViewMode(TByteViewMode::bvmHex32);
    Click(PointOf(0, TColumnType::ctOpcode, 1));
    // A value has 8 digits, so character 17 is in value 17 / 8 = 2, bytes 8 to 11, and the end
    // moves to 11.
    Click(PointOf(0, TColumnType::ctOpcode, 17), ssShift); // a digit of the third value
    EXPECT_EQ(Sel(), Pair(0, 11));
    // Backwards: the higher end (the anchor) grows to its value's last byte.
    Click(PointOf(1, TColumnType::ctOpcode, 0));
    // The anchor value covers bytes 16 to 19 and character 9 is in the value starting at 4. Going
    // backwards, the start becomes 19 and the end 4, so both values are covered whole.
    Click(PointOf(0, TColumnType::ctOpcode, 9), ssShift);
    EXPECT_EQ(Sel(), Pair(19, 4));
}

TEST_F(THexViewMouseTest, ClickOnAnAddressSelectsTheRow)
{
    // A click on the address takes the whole row, 3 * 16 = 48 to 63.
    Click(MarginOf(3, TColumnType::ctAddress));
    EXPECT_EQ(Sel(), Pair(48, 63));
}

TEST_F(THexViewMouseTest, ClickInTheWorkSpaceClearsTheSelectionAndKeepsTheCaret)
{
    // The work space column is added and given a width first, so that MarginOf finds a point
    // inside it.
    View.Header().SetColumns(
        { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription });
    View.Header().SetColWidth(TColumnType::ctWorkSpace, 60);
    View.SetReadOnly(false);
    Click(PointOf(2, TColumnType::ctOpcode, 4));
    ASSERT_EQ(Sel(), Pair(34, 34));
    const TCaretPosData caret = View.CaretPosData();
    Click(MarginOf(5, TColumnType::ctWorkSpace));
    // The caret must stay on row 2, character 4, although its value is no longer selected.
    EXPECT_EQ(Sel(), Pair(-1, -1));
    EXPECT_EQ(View.CaretPosData().RowIndex, caret.RowIndex);
    EXPECT_EQ(View.CaretPosData().CharIndex, caret.CharIndex);
}

TEST_F(THexViewMouseTest, DraggingExtendsTheSelectionAndReturningKeepsIt)
{
    // Must come before the points are looked up, because PointOf fails for characters outside the
    // window.
    View.FitColumnsToBestSize(); // the whole row's text in view
    const TPoint start = PointOf(0, TColumnType::ctOpcode, 2);
    View.MouseDown(TMouseButton::mbLeft, ssLeft, start.X, start.Y);
    const TPoint end = PointOf(2, TColumnType::ctOpcode, 10);
    View.MouseMove(ssLeft, end.X, end.Y);
    // The press was on character 2, byte 1; the drag reaches character 10 of row 2, byte 32 + 5 =
    // 37.
    EXPECT_EQ(Sel(), Pair(1, 37));
    const int changes = SelectionChanges;
    View.MouseMove(ssLeft, start.X, start.Y);
    EXPECT_EQ(Sel(), Pair(1, 37)) << "back on the pressed point the selection stays";
    EXPECT_EQ(SelectionChanges, changes);
    // Right of the pressed row's text: up to the row's last byte.
    TPoint beyond = PointOf(0, TColumnType::ctOpcode, 31);
    while (View.GetHitInfo(beyond.X, beyond.Y, 0).SelectPoint.CharIndex >= 0)
        ++beyond.X;
    // Makes sure the search stopped in the blank part of this column and did not run into the next
    // one.
    ASSERT_EQ(View.GetHitInfo(beyond.X, beyond.Y, 0).SelectPoint.Column, TColumnType::ctOpcode);
    View.MouseMove(ssLeft, beyond.X, beyond.Y);
    EXPECT_EQ(Sel(), Pair(1, 15));
    // The release is sent at the point in row 2, yet the selection checked below still ends at 15,
    // so releasing does not extend it.
    View.MouseUp(TMouseButton::mbLeft, 0, end.X, end.Y);
    EXPECT_FALSE(View.MousePressed());
    const TPoint later = PointOf(4, TColumnType::ctOpcode, 0);
    View.MouseMove(0, later.X, later.Y);
    EXPECT_EQ(Sel(), Pair(1, 15)) << "moving without a button selects nothing";
}

TEST_F(THexViewMouseTest, WithoutSelectOnMouseDownTheSelectionStartsWhenTheMouseMoves)
{
    View.SetSelectOnMouseDown(false);
    const TPoint start = PointOf(1, TColumnType::ctOpcode, 0);
    View.MouseDown(TMouseButton::mbLeft, ssLeft, start.X, start.Y);
    EXPECT_EQ(Sel(), Pair(-1, -1));
    const TPoint end = PointOf(1, TColumnType::ctOpcode, 6);
    View.MouseMove(ssLeft, end.X, end.Y);
    // The pressed point still serves as the anchor: row 1, character 0 is byte 16, and character 6
    // is byte 19.
    EXPECT_EQ(Sel(), Pair(16, 19));
    EXPECT_GE(SelectionChanges, 1);
}

TEST_F(THexViewMouseTest, DraggingAColumnGripResizesNeverBelowTheMinimum)
{
    const int32_t width = View.Header().GetColWidth(TColumnType::ctAddress);
    // The address column starts at x = 0, so its width is also the position of its right edge and
    // one pixel less is on the grip.
    const TPoint grip { width - 1, RowTop(1) + 2 };
    View.MouseMove(0, grip.X, grip.Y);
    EXPECT_EQ(Host.Cursor, crHSplit);
    View.MouseDown(TMouseButton::mbLeft, ssLeft, grip.X, grip.Y);
    ASSERT_TRUE(View.MousePressedHitInfo().OnSplitter);
    View.MouseMove(ssLeft, grip.X + 30, grip.Y);
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), width + 30);
    // Dragging to x = 0 would leave no width at all, so the minimum takes over.
    View.MouseMove(ssLeft, 0, grip.Y);
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), View.MinColumnWidth());
    View.MouseUp(TMouseButton::mbLeft, 0, 0, grip.Y);
    EXPECT_EQ(Sel(), Pair(-1, -1)) << "resizing selects nothing";
    View.MouseMove(0, 200, RowTop(1) + 2);
    EXPECT_EQ(Host.Cursor, crDefault);
}

TEST_F(THexViewMouseTest, AColumnPastTheWindowEdgeShrinksFromThatEdge)
{
    Host.ResizeClient(300, 200);
    const int32_t opcodeLeft = CellLeft(TColumnType::ctOpcode) - View.TextMargin();
    // The test needs the column to run past the window's right edge; otherwise x = 299 would not
    // stand in for its grip.
    ASSERT_GT(opcodeLeft + View.Header().GetColWidth(TColumnType::ctOpcode), 300);
    const TMouseHitInfo hit = View.GetHitInfo(299, RowTop(0) + 2, 0);
    EXPECT_TRUE(hit.OnSplitter);
    EXPECT_EQ(hit.ColumnWidth, 299 - opcodeLeft);
    View.MouseDown(TMouseButton::mbLeft, ssLeft, 299, RowTop(0) + 2);
    // The press alone already cuts the width down to the visible part, before any movement.
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctOpcode), 299 - opcodeLeft);
    View.MouseUp(TMouseButton::mbLeft, 0, 299, RowTop(0) + 2);
}

TEST_F(THexViewMouseTest, DoubleClickOnAnAddressTogglesRelativeAddresses)
{
    const TPoint p = MarginOf(3, TColumnType::ctAddress);
    // Plays the events of a double click in order: a full click, the double click call, then a
    // second press marked ssDouble and its release. The second press must not leave the view in a
    // pressed state.
    auto doubleClick = [&] {
        Click(p);
        View.DblClick();
        View.MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, p.X, p.Y);
        View.MouseUp(TMouseButton::mbLeft, 0, p.X, p.Y);
    };
    doubleClick();
    // The base is the address of the clicked row, 3 * 16 = 48; -1 means that no base is set.
    EXPECT_EQ(View.AddressViewOffsetBase(), 48);
    EXPECT_FALSE(View.MousePressed());
    doubleClick();
    EXPECT_EQ(View.AddressViewOffsetBase(), -1);
    View.SetAddressViewAutoToggle(false);
    doubleClick();
    EXPECT_EQ(View.AddressViewOffsetBase(), -1);
}

TEST_F(THexViewMouseTest, DoubleClickOnAValueChangesNoAddressBase)
{
    const TPoint p = PointOf(3, TColumnType::ctOpcode, 0);
    Click(p);
    View.DblClick();
    EXPECT_EQ(View.AddressViewOffsetBase(), -1);
}

TEST_F(THexViewMouseTest, OtherButtonsTakeTheFocusButSelectNothing)
{
    const TPoint p = PointOf(1, TColumnType::ctOpcode, 0);
    // The right button gives the window focus without starting a press that later moves could turn
    // into a drag.
    View.MouseDown(TMouseButton::mbRight, ssRight, p.X, p.Y);
    EXPECT_TRUE(Host.HasFocus);
    EXPECT_FALSE(View.MousePressed());
    EXPECT_EQ(Sel(), Pair(-1, -1));
}

} // namespace
