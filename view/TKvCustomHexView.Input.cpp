// Mouse and keyboard input of the hex view: pressing, dragging and releasing (selection and
// column resizing), the double click, the caret keys and the typed characters.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TRawData.h"

#include <algorithm>

namespace
{
// Keyboard moves walk the values or the text column; from any other column they use the values.
TColumnType KeyboardColumn(TColumnType AColumn)
{
    return AColumn == TColumnType::ctDescription ? AColumn : TColumnType::ctOpcode;
}
} // namespace

// ---- Mouse ----------------------------------------------------------------------------------------

void TKvCustomHexView::MouseDown(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y)
{
    // Focus is taken for every button, ahead of the left-button test, so a right click also
    // directs the keyboard to the view.
    if (FHost)
        FHost->SetFocus();
    if (AButton != TMouseButton::mbLeft)
        return;
    FMousePressed = true;
    // The hit is kept for as long as the button is held: MouseMove measures a resize from it and
    // uses its point as the anchor of a drag, MouseUp asks it whether a column was being resized,
    // and Paint hands it to the background painter.
    FMousePressedHitInfo = GetHitInfo(X, Y, AShift);
    const TMouseHitInfo& hit = FMousePressedHitInfo;
    if (IgnoreMouseDown(hit))
        return;
    // On an ordinary grip ColumnWidth is the present width, so the press alone changes nothing. At
    // the window's right border GetHitInfo has already cut it to the mouse: a 300 pixel column
    // whose edge lies 50 pixels beyond the mouse gets 250 here.
    if (hit.OnSplitter) {
        FHeader->SetColWidth(hit.SelectPoint.Column, hit.ColumnWidth);
        Invalidate();
        return;
    }
    if (FRawData->Count() == 0 || hit.SelectPoint.RowIndex < 0)
        return;
    // The order of the tests decides. A double click is looked at before Shift, so with both the
    // row is selected. With FSelectOnMouseDown off, a plain click passes ccmNone and MouseMove
    // starts the selection once the mouse leaves the pressed point.
    TCaretChangeMode mode;
    const TColumnType column = hit.SelectPoint.Column;
    if (hit.OnHeader)
        mode = TCaretChangeMode::ccmNone;
    else if (column == TColumnType::ctNone || column == TColumnType::ctWorkSpace || column == TColumnType::ctJmpLine)
        mode = TCaretChangeMode::ccmReset;
    else if (AShift & ssDouble)
        mode = TCaretChangeMode::ccmSelectRow;
    else if (AShift & ssShift)
        mode = TCaretChangeMode::ccmContinueSelection;
    else
        mode = FSelectOnMouseDown ? TCaretChangeMode::ccmSetNewSelection : TCaretChangeMode::ccmNone;
    UpdateCaretPosition(hit.SelectPoint, mode);
    Invalidate();
}

// Without a held button only the cursor shape follows the mouse. With one, the kind of press
// decides between resizing a column and extending the selection. MouseWheel calls this too, after
// it has scrolled.
void TKvCustomHexView::MouseMove(TShiftState AShift, int32_t X, int32_t Y)
{
    const TMouseHitInfo hit = GetHitInfo(X, Y, AShift);
    if (!FMousePressed) {
        UpdateCursor(hit);
        return;
    }
    const TMouseHitInfo& pressed = FMousePressedHitInfo;
    if (pressed.OnSplitter) {
        // The width comes from the values at the press, not from the previous move, so nothing
        // adds up over a long drag. Pressed at X 200 on a 120 pixel column, a mouse at 170 gives
        // 90, and FMinColumnWidth is the floor.
        const int32_t width = std::max(pressed.ColumnWidth + X - pressed.CursorPos.X, FMinColumnWidth);
        FHeader->SetColWidth(pressed.SelectPoint.Column, width);
        UpdateTextBoundary();
        // To the left of the press the scroll bars wait for MouseUp. UpdateScrollBars may pull in
        // the horizontal offset when the content gets narrower, which would shift the column under
        // the mouse during the drag.
        if (X > pressed.CursorPos.X)
            UpdateScrollBars();
        Invalidate();
        return;
    }
    // Once FSelStart is the pressed point this block is passed over, and later moves only extend
    // the selection below.
    if (!FSelectOnMouseDown && FSelStart != pressed.SelectPoint && hit.SelectPoint != pressed.SelectPoint
        && hit.SelectPoint.RowIndex >= 0 && pressed.SelectPoint.RowIndex >= 0 && !pressed.OnHeader) {
        // The drag has left the pressed point: the selection starts there only now. Going
        // through UpdateSelection keeps the addresses in step with the points.
        UpdateSelection(pressed.SelectPoint, hit.SelectPoint);
    }
    // Extending needs a row under the mouse and a selection start to extend from. On the pressed
    // point itself there is nothing to extend yet.
    if (hit.SelectPoint.RowIndex < 0 || FSelStart.RowIndex < 0 || hit.SelectPoint == pressed.SelectPoint)
        return;
    const bool offCharacter = hit.SelectPoint.ValueOffset < 0 || hit.SelectPoint.CharIndex < 0;
    if (hit.SelectPoint.RowIndex == pressed.SelectPoint.RowIndex && offCharacter
        && GetRowPainter(hit.SelectPoint.RowIndex)) {
        // Beside the text of the pressed row: select up to the row's end or start.
        const int32_t charIndex = X > pressed.CursorPos.X ? -1 : 0;
        // The selection is set first and the caret then moved with ccmNone, because the end of the
        // selection (-1 or 0) differs from the point under the mouse that the caret gets.
        UpdateSelection(FSelStart, MakeSelectPoint(hit.SelectPoint.RowIndex, charIndex, hit.SelectPoint.Column));
        UpdateCaretPosition(hit.SelectPoint, TCaretChangeMode::ccmNone);
        return;
    }
    UpdateCaretPosition(hit.SelectPoint, TCaretChangeMode::ccmContinueSelection);
}

void TKvCustomHexView::MouseUp(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y)
{
    // This must be read before the flag is cleared. FMousePressedHitInfo outlives the press, so
    // its OnSplitter alone does not tell that a resize is going on; DblClick and FocusOnAddress
    // may have ended the press already.
    const bool resizing = FMousePressed && FMousePressedHitInfo.OnSplitter;
    FMousePressed = false;
    if (resizing) {
        // Catches up with the bars that MouseMove leaves alone while a column is being narrowed.
        UpdateTextBoundary();
        UpdateScrollBars();
    } else {
        StartCaretTimer();
    }
}

// Works from the caret and not from a mouse position, so the caret's column and row decide what
// was double-clicked.
void TKvCustomHexView::DblClick()
{
    // A double click on a row's address makes it the base of relative addresses; on the base
    // row again it switches relative addressing off.
    if (FAddressViewAutoToggle && FCaretPosData.Column == TColumnType::ctAddress && FCaretPosData.RowIndex >= 0) {
        // With the base at 0x1000, a row at 0x1010 makes 0x1010 the new base, and the row at
        // 0x1000 passes -1.
        const int64_t address = RowToAddress(FCaretPosData.RowIndex, 0);
        SetAddressViewOffsetBase(address == FAddressViewOffsetBase ? -1 : address);
    }
    // Ends the press, so that the next mouse move is not taken for a drag.
    FMousePressed = false;
}

void TKvCustomHexView::ExtraMouseButton(TExtraMouseButton AButton)
{
    if (AButton == TExtraMouseButton::xbBack)
        JumpUndo();
    else
        JumpRedo();
}

void TKvCustomHexView::UpdateCursor(const TMouseHitInfo& AHitInfo)
{
    // A cursor already chosen in the hit info wins; the split cursor replaces only the default
    // one.
    TCursor cursor = AHitInfo.Cursor;
    if (AHitInfo.OnSplitter && cursor == crDefault)
        cursor = crHSplit;
    if (FHost)
        FHost->SetCursor(cursor);
}

// Keeps the shift state for callers that are given none, such as QueryHint and the caret steps
// after an edit. The hit info carries the shift state, so a change looks up the cursor again
// although the mouse has not moved; during a press the cursor is left alone.
void TKvCustomHexView::UpdateSavedShift(TShiftState AShift)
{
    if (AShift == FSavedShift)
        return;
    FSavedShift = AShift;
    if (!FMousePressed && FHost) {
        const TPoint pos = FHost->CursorPos();
        UpdateCursor(GetHitInfo(pos.X, pos.Y, AShift));
    }
}

// ---- Keyboard ---------------------------------------------------------------------------------------

void TKvCustomHexView::KeyDown(uint16_t& AKey, TShiftState AShift)
{
    RestartCaretTimer();
    UpdateSavedShift(AShift);
    // Shortcuts run before the caret keys, and the switch then reads the same AKey, so a jump has
    // finished before a caret key moves on from where it ended.
    ProcessShortCuts(AKey, AShift);
    switch (AKey) {
    case VK_SHIFT:
        FShiftSelectionInit = true;
        break;
    case VK_LEFT:
        MoveCaretLeft(AShift);
        break;
    case VK_RIGHT:
        MoveCaretRight(AShift);
        break;
    case VK_UP:
        MoveCaretUp(AShift, 0);
        break;
    case VK_DOWN:
        MoveCaretDown(AShift, 0);
        break;
    case VK_PRIOR:
        // MoveCaretUp goes one row beyond the delta. With 20 visible rows the delta is 19, and
        // from row 100 the search starts at row 80. The floor of 0 covers a window too low for a
        // full page, where the key moves a single row.
        MoveCaretUp(AShift, std::max(VisibleRowCount() - 1, 0));
        break;
    case VK_NEXT:
        MoveCaretDown(AShift, std::max(VisibleRowCount() - 1, 0));
        break;
    case VK_HOME:
        MoveCaretToStart(AShift);
        break;
    case VK_END:
        MoveCaretToEnd(AShift);
        break;
    default:
        break;
    }
}

void TKvCustomHexView::KeyUp(uint16_t& AKey, TShiftState AShift)
{
    UpdateSavedShift(AShift);
    if (AKey == VK_SHIFT)
        FShiftSelectionInit = false;
}

void TKvCustomHexView::KeyPress(char16_t& AKey)
{
    // A file just bound has no caret until it is clicked or moved; a character typed then goes
    // to the first byte, where the arrows would have put the caret, instead of nowhere.
    if (FCaretPosData.RowIndex < 0 && AKey >= u' ')
        MoveCaretToStart(0);
    EditChar(AKey);
}

// Finds the first row after ARowIndex whose painter accepts the caret, and returns the row count
// when there is none. MoveCaretDown compares with that count, while MoveCaretRight and
// MoveCaretToStart stop on the missing painter.
int64_t TKvCustomHexView::GetNextRowIndex(int64_t ARowIndex)
{
    const int64_t count = FRawData->Count();
    // The floor of 0 lets callers pass -1 to search from the first row.
    for (int64_t row = std::max<int64_t>(ARowIndex + 1, 0); row < count; ++row)
        if (TAbstractPrimaryRowPainter* painter = GetRowPainter(row); painter && painter->AcceptRow())
            return row;
    return count;
}

// The mirror of GetNextRowIndex, with -1 for no row. The start is capped at the last row, so
// passing the row count searches from the end.
int64_t TKvCustomHexView::GetPrevRowIndex(int64_t ARowIndex)
{
    for (int64_t row = std::min(ARowIndex - 1, FRawData->Count() - 1); row >= 0; --row)
        if (TAbstractPrimaryRowPainter* painter = GetRowPainter(row); painter && painter->AcceptRow())
            return row;
    return -1;
}

TCaretChangeMode TKvCustomHexView::GetCaretChangeMode(
    TAbstractPrimaryRowPainter* APainter, TColumnType AColumn, TShiftState AShift)
{
    if (AShift & ssShift)
        return TCaretChangeMode::ccmContinueSelection;
    // Without Shift the selection follows the caret, as a click makes it: a selection left
    // behind somewhere else would be what the next command acts on.
    return APainter ? TCaretChangeMode::ccmSetNewSelection : TCaretChangeMode::ccmNone;
}

// True when the caret has no character to step from: it is in neither the values nor the text, or
// its character index is negative.
bool TKvCustomHexView::CaretOffValues()
{
    const TColumnType column = FCaretPosData.Column;
    return (column != TColumnType::ctOpcode && column != TColumnType::ctDescription) || FCaretPosData.CharIndex < 0;
}

void TKvCustomHexView::MoveCaretLeft(TShiftState AShift)
{
    TAbstractPrimaryRowPainter* painter = GetRowPainter(FCaretPosData.RowIndex);
    if (!painter)
        return MoveCaretToStart(AShift);
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    int64_t row = FCaretPosData.RowIndex;
    // From the address column (or beside the values) either way leads to the row's first value.
    int32_t c = CaretOffValues() ? 0 : FCaretPosData.CharIndex - painter->CaretStep(column);
    // Past the row's start the caret goes to the last step of the previous accepted row: 32
    // characters with a step of 2 give index 30. An empty column gives 0. With no such row the
    // caret stays where it is.
    if (c < 0) {
        row = GetPrevRowIndex(row);
        painter = GetRowPainter(row);
        if (!painter)
            return;
        c = std::max(painter->CharCount(column) - painter->CaretStep(column), 0);
    }
    UpdateCaretPosition(MakeSelectPoint(row, c, column), GetCaretChangeMode(GetRowPainter(row), column, AShift));
}

void TKvCustomHexView::MoveCaretRight(TShiftState AShift)
{
    TAbstractPrimaryRowPainter* painter = GetRowPainter(FCaretPosData.RowIndex);
    if (!painter)
        return MoveCaretToStart(AShift);
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    int64_t row = FCaretPosData.RowIndex;
    int32_t c = CaretOffValues() ? 0 : FCaretPosData.CharIndex + painter->CaretStep(column);
    if (c >= painter->CharCount(column)) {
        row = GetNextRowIndex(row);
        painter = GetRowPainter(row);
        if (!painter)
            return;
        // A row without characters in this column gets -1, which CaretOffValues recognises on the
        // next move.
        c = painter->CharCount(column) > 0 ? 0 : -1;
    }
    UpdateCaretPosition(MakeSelectPoint(row, c, column), GetCaretChangeMode(GetRowPainter(row), column, AShift));
}

void TKvCustomHexView::MoveCaretUp(TShiftState AShift, int64_t ADelta)
{
    // Without a caret the search starts above row 0, finds nothing and ends in MoveCaretToStart. A
    // page that reaches beyond the first row ends there as well.
    const int64_t row = GetPrevRowIndex(FCaretPosData.RowIndex < 0 ? 0 : FCaretPosData.RowIndex - ADelta);
    if (row < 0)
        return MoveCaretToStart(AShift);
    TAbstractPrimaryRowPainter* painter = GetRowPainter(row);
    if (!painter)
        return;
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    // The character index is kept where the row is long enough: index 30 on a row of 16 characters
    // becomes 15, and -1 becomes 0.
    const int32_t c = std::clamp(FCaretPosData.CharIndex, 0, std::max(painter->CharCount(column) - 1, 0));
    UpdateCaretPosition(MakeSelectPoint(row, c, column), GetCaretChangeMode(GetRowPainter(row), column, AShift));
}

void TKvCustomHexView::MoveCaretDown(TShiftState AShift, int64_t ADelta)
{
    // Without a caret -1 makes the first accepted row the target. A delta that runs past the last
    // row leads to MoveCaretToEnd.
    const int64_t row = GetNextRowIndex(FCaretPosData.RowIndex < 0 ? -1 : FCaretPosData.RowIndex + ADelta);
    if (row >= FRawData->Count())
        return MoveCaretToEnd(AShift);
    TAbstractPrimaryRowPainter* painter = GetRowPainter(row);
    if (!painter)
        return;
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    const int32_t c = std::clamp(FCaretPosData.CharIndex, 0, std::max(painter->CharCount(column) - 1, 0));
    UpdateCaretPosition(MakeSelectPoint(row, c, column), GetCaretChangeMode(GetRowPainter(row), column, AShift));
}

// Also the fallback of the other moves when the caret has no row, and of KeyPress before the first
// typed character. If no row accepts the caret, nothing changes.
void TKvCustomHexView::MoveCaretToStart(TShiftState AShift)
{
    const int64_t row = GetNextRowIndex(-1);
    TAbstractPrimaryRowPainter* painter = GetRowPainter(row);
    if (!painter)
        return;
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    UpdateCaretPosition(MakeSelectPoint(row, 0, column), GetCaretChangeMode(painter, column, AShift));
}

void TKvCustomHexView::MoveCaretToEnd(TShiftState AShift)
{
    const int64_t row = GetPrevRowIndex(FRawData->Count());
    TAbstractPrimaryRowPainter* painter = GetRowPainter(row);
    if (!painter)
        return;
    const TColumnType column = KeyboardColumn(FCaretPosData.Column);
    const int32_t c = std::max(painter->CharCount(column) - 1, 0);
    UpdateCaretPosition(MakeSelectPoint(row, c, column), GetCaretChangeMode(GetRowPainter(row), column, AShift));
}
