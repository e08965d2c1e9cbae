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
        TSelectPoint anchor = FSelStart;
        if (FShiftSelectionInit) {
            anchor = MakeSelectPoint(FCaretPosData.RowIndex, FCaretPosData.CharIndex, FCaretPosData.Column);
            FShiftSelectionInit = false;
        }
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
    if (AStart == FSelStart && AEnd == FSelEnd)
        return;
    InvalidateSelection();
    FSelStart = AStart;
    FSelEnd = AEnd;
    if (AStart.RowIndex < 0 || AEnd.RowIndex < 0) {
        FSelStartAddr = -1;
        FSelEndAddr = -1;
    } else {
        FSelStartAddr = RowToAddress(AStart.RowIndex, std::max(AStart.ValueOffset, 0));
        FSelEndAddr = RowToAddress(AEnd.RowIndex, AEnd.ValueOffset);
        // The higher end moves to the last byte of its value, so that min..max covers whole values.
        const bool forward = FSelStartAddr <= FSelEndAddr;
        if (TAbstractPrimaryRowPainter* painter = GetRowPainter(forward ? AEnd.RowIndex : AStart.RowIndex)) {
            const int32_t extra = painter->TextMetric().ValueMetric().ByteCount - 1;
            (forward ? FSelEndAddr : FSelStartAddr) += extra;
        }
    }
    DoSelectionChange();
    InvalidateSelection();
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
    const bool swap = AEnd.RowIndex < AStart.RowIndex
        || (AEnd.RowIndex == AStart.RowIndex && uint32_t(AEnd.ValueOffset) < uint32_t(AStart.ValueOffset));
    const TSelectPoint& first = swap ? AEnd : AStart;
    const TSelectPoint& last = swap ? AStart : AEnd;
    if (ARowIndex < first.RowIndex || ARowIndex > last.RowIndex)
        return result;
    const int64_t s = ARowIndex == first.RowIndex ? std::max(first.ValueOffset, 0) : 0;
    const int64_t length = FRawData->GetDataAtRowIndex(ARowIndex).RawLength();
    const int64_t lastByte = length > 0 ? length - 1 : 0;
    int64_t e = ARowIndex == last.RowIndex ? last.ValueOffset : lastByte;
    if (e < 0)
        e = lastByte;
    const int64_t byteCount = FTextMetric ? FTextMetric->ValueMetric().ByteCount : 1;
    if (s == 0) {
        if (e >= lastByte - byteCount + 1)
            result.SelectStyle = TSelectStyle::ssAllSelected;
        else
            result = { TSelectStyle::ssLeftSelected, e, 0 };
    } else if (e >= lastByte) {
        result = { TSelectStyle::ssRightSelected, s, 0 };
    } else {
        result = { TSelectStyle::ssCenterSelected, s, e };
    }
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

void TKvCustomHexView::StartCaretTimer()
{
    if (FCaretPosData.Enabled && FHost)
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
    if (!FCaretPosData.Enabled || !FHost)
        return;
    FHost->KillTimer(CaretTimerId);
    if (!FCaretPosData.Showed)
        SetCaretShowed(true);
    FHost->SetTimer(CaretTimerId, FHost->CaretBlinkTime());
}

void TKvCustomHexView::Timer(int32_t AId)
{
    if (AId == CaretTimerId)
        SetCaretShowed(!FCaretPosData.Showed);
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
