// Caret and selection of the hex view: the one place each of them changes, the share of a row
// a selection covers, the invalidation of their row bands and the caret's blinking.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TAbstractTextMetric.h"
#include "view/TRawData.h"

#include <algorithm>

namespace
{
constexpr int32_t CaretTimerId = 0;
}

void TKvCustomHexView::ClearSelection(bool ResetCaretPos)
{
    FSelStart = {};
    FSelEnd = {};
    FSelStartAddr = -1;
    FSelEndAddr = -1;
    if (ResetCaretPos) {
        FCaretPosData = {};
        FCaretPosData.RowIndex = -1;
    }
}

void TKvCustomHexView::SetCaretPos(TColumnType AColumn, int64_t ARowIndex, int32_t ACharIndex)
{
    UpdateCaretPosition(MakeSelectPoint(ARowIndex, ACharIndex, AColumn), TCaretChangeMode::ccmNone);
}

void TKvCustomHexView::SetSelStart(int64_t Value)
{
    UpdateSelection(AddressToSelectPoint(Value), FSelEnd);
}

void TKvCustomHexView::SetSelEnd(int64_t Value)
{
    UpdateSelection(FSelStart, AddressToSelectPoint(Value));
}

void TKvCustomHexView::SelectAddressRange(int64_t AStartAddr, int64_t AEndAddr)
{
    UpdateSelection(AddressToSelectPoint(AStartAddr), AddressToSelectPoint(AEndAddr));
}

void TKvCustomHexView::UpdateCaretPosition(const TSelectPoint& APoint, TCaretChangeMode AMode)
{
    StopCaretTimer();
    TSelectPoint point = APoint;
    switch (AMode) {
    case TCaretChangeMode::ccmNone:
        break;
    case TCaretChangeMode::ccmSetNewSelection:
        UpdateSelection(point, point);
        break;
    case TCaretChangeMode::ccmContinueSelection: {
        // The selection grows from its anchor while the caret is its moving end, so Shift
        // released and pressed again keeps extending it. A caret moved apart from the selection
        // (or with nothing selected) starts a new one where it stands.
        const TSelectPoint caret
            = MakeSelectPoint(FCaretPosData.RowIndex, FCaretPosData.CharIndex, FCaretPosData.Column);
        const bool caretAtEnd = FCaretPosData.CharIndex < 0
            || (caret.RowIndex == FSelEnd.RowIndex && caret.ValueOffset == FSelEnd.ValueOffset);
        const TSelectPoint anchor = FSelStart.RowIndex < 0 || (FShiftSelectionInit && !caretAtEnd) ? caret : FSelStart;
        FShiftSelectionInit = false;
        UpdateSelection(anchor, point);
        break;
    }
    case TCaretChangeMode::ccmSelectRow:
        UpdateSelection(
            MakeSelectPoint(point.RowIndex, 0, point.Column), MakeSelectPoint(point.RowIndex, -1, point.Column));
        break;
    case TCaretChangeMode::ccmSelectPointer: {
        static constexpr int32_t sizes[] = { 1, 2, 4, 8 };
        const int64_t address = RowToAddress(point.RowIndex, std::max(point.ValueOffset, 0));
        SelectAddressRange(address, address + sizes[size_t(FAddressMode)] - 1);
        break;
    }
    case TCaretChangeMode::ccmReset:
        UpdateSelection({}, {});
        point = {};
        break;
    }
    if (point.RowIndex < 0 || FRawData->Count() == 0)
        return;
    if (point.Column != TColumnType::ctNone)
        SetCaretRow(point.RowIndex);
    FCaretPosData.Column = point.Column;
    FCaretPosData.CharIndex = point.CharIndex;
    FCaretPosData.Showed = point.RowIndex >= 0 && point.ValueOffset >= 0 && point.CharIndex >= 0;
    TAbstractPrimaryRowPainter* painter = GetRowPainter(point.RowIndex);
    FCaretPosData.Enabled = !FReadOnly && painter && painter->AcceptCaret(point.Column);
    if (!FCaretPosData.Enabled)
        return;
    if (FCaretPosData.Showed) {
        SetCaretShowed(true);
        StartCaretTimer();
    }
    if (FOnCaretPosChange)
        FOnCaretPosChange(this);
}

void TKvCustomHexView::SetCaretRow(int64_t ARowIndex)
{
    if (FCaretPosData.RowIndex == ARowIndex)
        return;
    FCaretPosData.RowIndex = ARowIndex;
    if (IsRowVisible(ARowIndex))
        InvalidateCaretRow();
    else
        FocusOnRow(ARowIndex, TCaretChangeMode::ccmNone);
}

void TKvCustomHexView::UpdateSelection(const TSelectPoint& AStart, const TSelectPoint& AEnd)
{
    // A point past the last row (or in a view without data) selects nothing.
    const int64_t rows = FRawData->Count();
    const TSelectPoint start = AStart.RowIndex < rows ? AStart : TSelectPoint();
    const TSelectPoint end = AEnd.RowIndex < rows ? AEnd : TSelectPoint();
    if (start == FSelStart && end == FSelEnd)
        return;
    InvalidateSelection();
    FSelStart = start;
    FSelEnd = end;
    if (start.RowIndex < 0 || end.RowIndex < 0) {
        FSelStartAddr = -1;
        FSelEndAddr = -1;
    } else {
        // The addresses are the first and the last byte that is drawn selected, so the commands
        // acting on them touch exactly what the user sees.
        const bool swap = SelectPointsSwapped(start, end);
        const TSelectPoint& first = swap ? end : start;
        const TSelectPoint& last = swap ? start : end;
        const int64_t firstAddr = RowToAddress(first.RowIndex, 0) + SelectedRowSpan(first.RowIndex, first, last).First;
        const int64_t lastAddr = RowToAddress(last.RowIndex, 0) + SelectedRowSpan(last.RowIndex, first, last).Last;
        FSelStartAddr = swap ? lastAddr : firstAddr;
        FSelEndAddr = swap ? firstAddr : lastAddr;
    }
    DoSelectionChange();
    InvalidateSelection();
}

bool TKvCustomHexView::SelectPointsSwapped(const TSelectPoint& AStart, const TSelectPoint& AEnd)
{
    // Value offsets compare unsigned: a point without one stands for its row's end.
    return AEnd.RowIndex < AStart.RowIndex
        || (AEnd.RowIndex == AStart.RowIndex && uint32_t(AEnd.ValueOffset) < uint32_t(AStart.ValueOffset));
}

TKvCustomHexView::TRowSpan TKvCustomHexView::SelectedRowSpan(
    int64_t ARowIndex, const TSelectPoint& AFirst, const TSelectPoint& ALast)
{
    const int64_t length = FRawData->GetDataAtRowIndex(ARowIndex).RawLength();
    const int64_t lastByte = length > 0 ? length - 1 : 0;
    const int64_t byteCount = std::max<int64_t>(FTextMetric ? FTextMetric->ValueMetric().ByteCount : 1, 1);
    int64_t first = ARowIndex == AFirst.RowIndex ? std::clamp<int64_t>(AFirst.ValueOffset, 0, lastByte) : 0;
    int64_t last = ARowIndex == ALast.RowIndex && ALast.ValueOffset >= 0 ? ALast.ValueOffset : lastByte;
    // Whole values are drawn, and a row's last value may be cut short by the end of the data.
    first -= first % byteCount;
    last = std::min(last - last % byteCount + byteCount - 1, lastByte);
    return { first, last, lastByte };
}

TSelectData TKvCustomHexView::GetSelectData(int64_t ARowIndex)
{
    return GetSelectData(ARowIndex, FSelStart, FSelEnd);
}

TSelectData TKvCustomHexView::GetSelectData(int64_t ARowIndex, const TSelectPoint& AStart, const TSelectPoint& AEnd)
{
    TSelectData result;
    if (AStart.RowIndex < 0 || AEnd.RowIndex < 0)
        return result;
    const bool swap = SelectPointsSwapped(AStart, AEnd);
    const TSelectPoint& first = swap ? AEnd : AStart;
    const TSelectPoint& last = swap ? AStart : AEnd;
    if (ARowIndex < first.RowIndex || ARowIndex > last.RowIndex)
        return result;
    const TRowSpan span = SelectedRowSpan(ARowIndex, first, last);
    if (span.First == 0)
        result = span.Last >= span.LastByte ? TSelectData { TSelectStyle::ssAllSelected, 0, 0 }
                                            : TSelectData { TSelectStyle::ssLeftSelected, span.Last, 0 };
    else if (span.Last >= span.LastByte)
        result = { TSelectStyle::ssRightSelected, span.First, 0 };
    else
        result = { TSelectStyle::ssCenterSelected, span.First, span.Last };
    return result;
}

void TKvCustomHexView::InvalidateSelection()
{
    if (FSelStart.RowIndex < 0 || FSelEnd.RowIndex < 0)
        return;
    const TVisibleRowDiapason rows = VisibleRowDiapason();
    const int64_t first = std::max(std::min(FSelStart.RowIndex, FSelEnd.RowIndex), rows.StartRow);
    const int64_t last = std::min(std::max(FSelStart.RowIndex, FSelEnd.RowIndex), rows.EndRow);
    if (first <= last)
        InvalidateRows(first, last + 1);
}

void TKvCustomHexView::InvalidateCaretRow()
{
    if (IsRowVisible(FCaretPosData.RowIndex))
        InvalidateRows(FCaretPosData.RowIndex, FCaretPosData.RowIndex + 1);
    else
        Invalidate();
}

void TKvCustomHexView::SetCaretShowed(bool AValue)
{
    FCaretPosData.Showed = AValue;
    InvalidateCaretRow();
}

bool TKvCustomHexView::CaretPlaced()
{
    return FCaretPosData.Enabled && FCaretPosData.RowIndex >= 0 && FCaretPosData.RowIndex < FRawData->Count()
        && FCaretPosData.CharIndex >= 0;
}

void TKvCustomHexView::StartCaretTimer()
{
    if (CaretPlaced() && FHost)
        FHost->SetTimer(CaretTimerId, FHost->CaretBlinkTime());
}

void TKvCustomHexView::StopCaretTimer()
{
    if (FHost)
        FHost->KillTimer(CaretTimerId);
    SetCaretShowed(false);
}

// Every key press shows the caret at once and starts its blinking over, so it stays solid while
// keys are being pressed.
void TKvCustomHexView::RestartCaretTimer()
{
    if (!CaretPlaced() || !FHost)
        return;
    FHost->KillTimer(CaretTimerId);
    if (!FCaretPosData.Showed)
        SetCaretShowed(true);
    FHost->SetTimer(CaretTimerId, FHost->CaretBlinkTime());
}

void TKvCustomHexView::Timer(int32_t AId)
{
    if (AId != CaretTimerId)
        return;
    // Without a caret there is nothing to blink; a tick would only repaint the whole control.
    if (!CaretPlaced()) {
        if (FHost)
            FHost->KillTimer(CaretTimerId);
        FCaretPosData.Showed = false;
        return;
    }
    // A caret scrolled out of sight keeps its phase without repainting anything.
    if (IsRowVisible(FCaretPosData.RowIndex))
        SetCaretShowed(!FCaretPosData.Showed);
    else
        FCaretPosData.Showed = !FCaretPosData.Showed;
}

void TKvCustomHexView::FocusChanged(bool AFocused)
{
    if (AFocused) {
        InvalidateSelection();
        StartCaretTimer();
    } else {
        StopCaretTimer();
        InvalidateSelection();
    }
}
