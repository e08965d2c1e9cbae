// Keyboard input of the hex view: the caret keys in editable and read-only views, Shift
// selection, the ends of the data, page steps, and the caret's blinking and focus.
#include "tests/view/HexViewInputFixture.h"

namespace
{

using Pair = std::pair<int64_t, int64_t>;

// Sends keys to the view and follows the caret and the selection they leave. Most tests place the
// caret with PlaceCaret, press a key, and compare the caret's row and character or the selected
// byte range. SetUp of the base binds 160 bytes, ten rows of 32 hex digits, and tests needing a
// short last row or more rows bind again. The view starts read-only, where keys move a selection
// without an enabled caret, so tests of the caret itself first turn that off. The blink tests also
// need focus, because the timer depends on both focus and a caret.
class THexViewKeyboardTest : public HexViewInputFixture
{
protected:
    void PlaceCaret(int64_t ARow, int32_t AChar, TColumnType AColumn = TColumnType::ctOpcode)
    {
        View.SetCaretPos(AColumn, ARow, AChar);
    }
    const TCaretPosData& Caret() const { return View.CaretPosData(); }
    // Builds a point on the first value of a row without a hit test, so it can name a row that
    // does not exist.
    static TSelectPoint MakePoint(int64_t ARow)
    {
        TSelectPoint p;
        p.Column = TColumnType::ctOpcode;
        p.RowIndex = ARow;
        p.ValueOffset = 0;
        p.CharIndex = 0;
        return p;
    }
};

TEST_F(THexViewKeyboardTest, ArrowsMoveTheCaretByOneCharacterAcrossRows)
{
    View.SetReadOnly(false);
    struct Case {
        uint16_t Key;
        int64_t Row;
        int32_t Char;
        int64_t ExpectedRow;
        int32_t ExpectedChar;
    };
    const Case cases[] = {
        { VK_RIGHT, 1, 4, 1, 5 }, { VK_LEFT, 1, 4, 1, 3 },
        { VK_RIGHT, 1, 31, 2, 0 }, // past the row's end onto the next row
        { VK_LEFT, 1, 0, 0, 31 }, // before the row's start onto the previous row's end
        { VK_DOWN, 1, 7, 2, 7 }, { VK_UP, 1, 7, 0, 7 },
        { VK_UP, 0, 7, 0, 0 }, // on the first row: to the first character of the data
        { VK_DOWN, 9, 7, 9, 31 }, // on the last row: to its last character
        { VK_HOME, 5, 9, 0, 0 }, { VK_END, 5, 9, 9, 31 }, { VK_LEFT, 0, 0, 0, 0 }, // nothing before the first character
        { VK_RIGHT, 9, 31, 9, 31 }, // nothing after the last
    };
    for (const Case& c : cases) {
        PlaceCaret(c.Row, c.Char);
        Key(c.Key);
        EXPECT_EQ(Caret().RowIndex, c.ExpectedRow) << "key " << c.Key << " from " << c.Row << ":" << c.Char;
        EXPECT_EQ(Caret().CharIndex, c.ExpectedChar) << "key " << c.Key << " from " << c.Row << ":" << c.Char;
        EXPECT_TRUE(Caret().Enabled);
        // Two digits make a byte: row 1, character 5 gives 16 + 2 = 18.
        const int64_t byte = c.ExpectedRow * 16 + c.ExpectedChar / 2;
        // Keys that cannot move the caret, such as Left at the very first character, are left out
        // of the selection check.
        if (c.Row != c.ExpectedRow || c.Char != c.ExpectedChar)
            EXPECT_EQ(Sel(), Pair(byte, byte)) << "the selection follows the caret: key " << c.Key;
    }
}

TEST_F(THexViewKeyboardTest, TheLastShorterRowLimitsTheCaret)
{
    // Nine full rows take 144 bytes. The remaining 6 bytes have 12 digits, so character 30 of the
    // row above is pulled back to 11.
    Bind(150); // the last row holds 6 bytes
    View.SetReadOnly(false);
    PlaceCaret(8, 30);
    Key(VK_DOWN);
    EXPECT_EQ(Caret().RowIndex, 9);
    EXPECT_EQ(Caret().CharIndex, 11);
    Key(VK_END);
    EXPECT_EQ(Caret().CharIndex, 11);
}

TEST_F(THexViewKeyboardTest, PageDownMovesByTheVisibleRowsAndKeepsTheCharacter)
{
    Host.ResizeClient(640, 22 * 16);
    // The row numbers below rest on a page of 20 rows: 3 + 20 = 23, while 90 + 20 would pass the
    // last row, 99.
    ASSERT_EQ(View.VisibleRowCount(), 20);
    Bind(16 * 100);
    View.SetReadOnly(false);
    PlaceCaret(3, 5);
    Key(VK_NEXT);
    EXPECT_EQ(Caret().RowIndex, 23);
    EXPECT_EQ(Caret().CharIndex, 5);
    EXPECT_TRUE(View.IsRowVisible(23)) << "the caret row is scrolled into view";
    Key(VK_PRIOR);
    EXPECT_EQ(Caret().RowIndex, 3);
    EXPECT_EQ(Caret().CharIndex, 5);
    PlaceCaret(90, 5);
    Key(VK_NEXT);
    EXPECT_EQ(Caret().RowIndex, 99) << "near the end Page Down goes to the last character";
    EXPECT_EQ(Caret().CharIndex, 31);
}

TEST_F(THexViewKeyboardTest, ReadOnlyArrowsMoveAOneValueSelection)
{
    // The view is still read-only here. A value takes two bytes, so Right moves the selection by 2
    // and Down by a row of 16, from 2 to 18.
    View.SetByteViewMode(TByteViewMode::bvmHex16);
    PlaceCaret(0, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(Sel(), Pair(2, 3));
    Key(VK_RIGHT);
    EXPECT_EQ(Sel(), Pair(4, 5));
    Key(VK_LEFT);
    EXPECT_EQ(Sel(), Pair(2, 3));
    Key(VK_DOWN);
    EXPECT_EQ(Sel(), Pair(18, 19));
    EXPECT_FALSE(Caret().Enabled);
    EXPECT_EQ(CaretChanges, 0);
}

TEST_F(THexViewKeyboardTest, ShiftSelectionStartsAtTheCaretNotAnOlderAnchor)
{
    View.SetReadOnly(false);
    View.SelectAddressRange(100, 110); // an older selection
    PlaceCaret(1, 4); // byte 18
    // KeyDown is called directly because the Key helper would release the keys between the steps,
    // while Shift has to stay down across both arrows.
    uint16_t key = VK_SHIFT; // the Shift key alone goes down first
    View.KeyDown(key, ssShift);
    key = VK_RIGHT;
    View.KeyDown(key, ssShift);
    key = VK_RIGHT;
    View.KeyDown(key, ssShift);
    key = VK_SHIFT;
    View.KeyUp(key, 0);
    // The anchor is byte 18, where the caret stood when Shift went down. Two steps right bring the
    // caret to character 6, which is byte 19.
    EXPECT_EQ(View.SelStart(), 18);
    EXPECT_EQ(Caret().CharIndex, 6);
    EXPECT_EQ(View.SelEnd(), 19);
    key = VK_END;
    View.KeyDown(key, ssShift);
    EXPECT_EQ(Sel(), Pair(18, 159)) << "Shift+End selects to the end of the data";
}

TEST_F(THexViewKeyboardTest, KeysWithoutACaretStartAtTheData)
{
    View.SetReadOnly(false);
    // Without a caret there is no row to move down from, so the key places one on row 0 instead of
    // row 1.
    Key(VK_DOWN);
    EXPECT_EQ(Caret().RowIndex, 0);
    EXPECT_EQ(Caret().Column, TColumnType::ctOpcode);
}

TEST_F(THexViewKeyboardTest, TheTextColumnStepsByCharacters)
{
    // The text column has one character per byte, so 15 is the last of its row and Right goes on
    // to byte 16.
    PlaceCaret(0, 15, TColumnType::ctDescription);
    Key(VK_RIGHT);
    EXPECT_EQ(Caret().RowIndex, 1);
    EXPECT_EQ(Caret().CharIndex, 0);
    EXPECT_EQ(Caret().Column, TColumnType::ctDescription);
    EXPECT_EQ(Sel(), Pair(16, 16));
}

TEST_F(THexViewKeyboardTest, KeysKeepTheCaretSolidAndFocusControlsBlinking)
{
    View.SetReadOnly(false);
    Host.SetFocus();
    PlaceCaret(0, 0);
    ASSERT_TRUE(Host.TimerRunning(0));
    // One tick hides the caret, so the key press below has something to show again. Ctrl is used
    // because it does not move the caret.
    Host.FireTimer(0);
    ASSERT_FALSE(Caret().Showed);
    Key(VK_CONTROL, ssCtrl);
    EXPECT_TRUE(Caret().Showed) << "a key press shows the caret at once";
    EXPECT_TRUE(Host.TimerRunning(0));
    Host.KillFocus();
    EXPECT_FALSE(Host.TimerRunning(0));
    EXPECT_FALSE(Caret().Showed);
    Host.SetFocus();
    EXPECT_TRUE(Host.TimerRunning(0));
}

TEST_F(THexViewKeyboardTest, EndSelectsTheLastValueButNoBytePastTheData)
{
    Bind(55); // the last row holds 7 bytes: 48..54
    View.SetReadOnly(false);
    struct Case {
        TByteViewMode Mode;
        int64_t First;
    };
    // The last value starts at a multiple of its size within the row and is cut at byte 54. With
    // four-byte values it would span 52 to 55, so 52 to 54 is selected.
    for (const Case c : { Case { TByteViewMode::bvmHex8, 54 }, Case { TByteViewMode::bvmHex16, 54 },
             Case { TByteViewMode::bvmHex32, 52 }, Case { TByteViewMode::bvmHex64, 48 } }) {
        View.SetByteViewMode(c.Mode);
        PlaceCaret(0, 0);
        Key(VK_END);
        EXPECT_EQ(Sel(), Pair(c.First, 54)) << int(c.Mode);
    }
}

TEST_F(THexViewKeyboardTest, ArrowsFromTheAddressColumnLandOnTheRowsFirstValue)
{
    View.SetReadOnly(false);
    for (uint16_t key : { VK_RIGHT, VK_LEFT }) {
        // Clicking again in each round puts the caret back in the address column, where a point
        // has character index -1.
        Click(PointOf(3, TColumnType::ctAddress, -1));
        ASSERT_EQ(Caret().Column, TColumnType::ctAddress);
        Key(key);
        EXPECT_EQ(Caret().Column, TColumnType::ctOpcode) << key;
        EXPECT_EQ(Caret().RowIndex, 3) << key;
        EXPECT_EQ(Caret().CharIndex, 0) << key;
        EXPECT_EQ(Sel(), Pair(48, 48)) << key;
    }
}

TEST_F(THexViewKeyboardTest, TheBlinkTimerStopsWithoutACaret)
{
    View.SetReadOnly(false);
    Host.SetFocus();
    PlaceCaret(2, 0);
    ASSERT_TRUE(Host.TimerRunning(0));
    View.ClearSelection(true); // the caret is gone, the timer still runs
    // Reset here so that the count covers the tick alone.
    Host.FullInvalidations = 0;
    EXPECT_TRUE(Host.FireTimer(0));
    EXPECT_FALSE(Host.TimerRunning(0)) << "a tick without a caret ends the blinking";
    EXPECT_EQ(Host.FullInvalidations, 0) << "and repaints nothing";
    Host.KillFocus();
    Host.SetFocus();
    EXPECT_FALSE(Host.TimerRunning(0)) << "focus alone starts no blinking without a caret";
    PlaceCaret(2, 0);
    EXPECT_TRUE(Host.TimerRunning(0));
}

TEST_F(THexViewKeyboardTest, AnEmptyViewMapsNoAddressAndSelectsNothing)
{
    View.SetReadOnly(false);
    // Covers both ways of having no data: no stream at all and a stream of length zero. Each round
    // first binds real data and selects in it, so a selection surviving the change would show up.
    for (bool removeStream : { true, false }) {
        Bind(160);
        View.SelectAddressRange(0x10, 0x20);
        if (removeStream)
            View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
        else
            Bind(0);
        EXPECT_EQ(View.AddressToRowIndex(0x10), -1) << removeStream;
        View.SelectAddressRange(0, 0);
        // Row 0 does not exist now, so points naming it must not yield a selection.
        View.UpdateSelection(MakePoint(0), MakePoint(0));
        Click({ CellLeft(TColumnType::ctOpcode) + 1, RowTop(0) + 2 });
        Key(VK_END);
        EXPECT_EQ(Sel(), Pair(-1, -1)) << removeStream;
        EXPECT_FALSE(View.CopyCommandEnabled(TCopyStyle::csBytes)) << removeStream;
    }
}

} // namespace
