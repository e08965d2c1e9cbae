// Scrolling of the hex view: 64-bit pixel offsets, the content extent, the visible rows, the
// scroll bars (scaled when the content outgrows their 32-bit range), wheel and resize.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TRawData.h"
#include "view/TSelections.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int64_t ScrollBarRange = 2147483647;
}

// The offset is 0 or negative while scrolled down: -320 with 16 pixel rows gives row 20. A
// positive offset of a row or more is put back to 0.
int64_t TKvCustomHexView::CurrentVisibleRow()
{
    if (FRowHeight == 0)
        return 0;
    const int64_t row = -FScrollOffset.Y / FRowHeight;
    if (row < 0) {
        FScrollOffset.Y = 0;
        return 0;
    }
    return row;
}

int32_t TKvCustomHexView::GetPageHeight() const
{
    const int32_t height = ClientHeight();
    if (FRowHeight == 0)
        return height;
    // The part of a row at the bottom, one further row and the header are taken off: 100 pixels
    // with 16 pixel rows and a header give 100 - 4 - 16 - 16 = 64. In a very low window the result
    // is negative, which is why KeyDown limits its page step to 0.
    return height - height % FRowHeight - FRowHeight - (FHeader->Visible() ? FRowHeight : 0);
}

int32_t TKvCustomHexView::VisibleRowCount() const
{
    return FRowHeight == 0 ? 0 : GetPageHeight() / FRowHeight;
}

// Asking for the range can raise vccVisibleRows, so IsRowVisible and Paint can raise it too. The
// new range is stored before the event, so a handler that asks again gets no second one. Without
// rows EndRow is -1.
TVisibleRowDiapason TKvCustomHexView::VisibleRowDiapason()
{
    TVisibleRowDiapason result;
    result.StartRow = CurrentVisibleRow();
    result.EndRow = std::min(result.StartRow + VisibleRowCount(), FRawData->Count() - 1);
    if (result != FLastDiapasone) {
        FLastDiapasone = result;
        DoChange(TViewChangeCode::vccVisibleRows);
    }
    return result;
}

bool TKvCustomHexView::IsRowVisible(int64_t ARowIndex)
{
    if (ARowIndex < 0)
        return false;
    const TVisibleRowDiapason rows = VisibleRowDiapason();
    return rows.StartRow <= ARowIndex && ARowIndex <= rows.EndRow;
}

int64_t TKvCustomHexView::GetRowTop(int64_t ARowIndex) const
{
    return FScrollOffset.Y + ARowIndex * FRowHeight + (FHeader->Visible() ? FRowHeight : 0);
}

int32_t TKvCustomHexView::GetLeftColumnsWidth() const
{
    return FDefaultPainter ? FDefaultPainter->LeftColumnsWidth() : 0;
}

// Stores each axis before reporting it, so a handler sees the new value. Nothing is limited to the
// content here; UpdateScrollBars and UpdateVerticalScrollBar do that.
void TKvCustomHexView::SetScrollOffset(int64_t AX, int64_t AY)
{
    if (AX != FScrollOffset.X) {
        FScrollOffset.X = AX;
        DoChange(TViewChangeCode::vccScrollX);
    }
    if (AY != FScrollOffset.Y) {
        FScrollOffset.Y = AY;
        DoChange(TViewChangeCode::vccScrollY);
    }
}

// Callers may pass an offset beyond either end, because UpdateVerticalScrollBar brings it back
// into range.
void TKvCustomHexView::SetVerticalOffset(int64_t AValue)
{
    SetScrollOffset(FScrollOffset.X, AValue);
    UpdateVerticalScrollBar();
}

void TKvCustomHexView::ScrollToRow(int64_t ARowIndex)
{
    SetVerticalOffset(-std::max<int64_t>(ARowIndex, 0) * FRowHeight);
}

void TKvCustomHexView::UpdateTextBoundary()
{
    FTextBoundary.X = FHeader->Width() + 2;
    if (FRowHeight == 0) {
        FTextBoundary.Y = 0;
        return;
    }
    // The remainder of the client height makes the lowest offset a whole number of rows. For 1000
    // rows of 16 pixels, a header and a client height of 100, the extent is 16000 + 16 + 4 =
    // 16020, and 100 - 16020 = -15920 is exactly 995 rows.
    FTextBoundary.Y = FRawData->Count() * FRowHeight + FRowHeight + ClientHeight() % FRowHeight;
    if (!FHeader->Visible())
        FTextBoundary.Y -= FRowHeight;
}

int32_t TKvCustomHexView::OffsetToScrollBar(int64_t AValue) const
{
    if (FTextBoundary.Y < ScrollBarRange)
        return int32_t(AValue);
    // With an extent of twice the bar's range, an offset of -4000 becomes -2000, and
    // ScrollBarToOffset turns 2000 back into 4000. One bar unit then covers two pixels, so the way
    // back is not exact to the pixel.
    return int32_t(std::nearbyint(double(AValue) * (double(ScrollBarRange) / double(FTextBoundary.Y))));
}

int64_t TKvCustomHexView::ScrollBarToOffset(int32_t AValue) const
{
    if (FTextBoundary.Y < ScrollBarRange)
        return AValue;
    const double offset = std::nearbyint(double(AValue) * (double(FTextBoundary.Y) / double(ScrollBarRange)));
    // The double compared with is 2 to the power of 63, one more than int64_t can hold; converting
    // such a value would be undefined.
    if (offset >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return int64_t(offset);
}

void TKvCustomHexView::UpdateScrollBars()
{
    // FHost is used unchecked from here on, so FHandleAllocated must not be set without a host.
    if (!FHandleAllocated)
        return;
    Invalidate();
    if (FScrollBars == TScrollStyle::ssNone) {
        // A window without scroll bars: keep the host's bars out of sight.
        FHost->ShowScrollBar(TScrollBarKind::sbHorizontal, false);
        FHost->ShowScrollBar(TScrollBarKind::sbVertical, false);
        return;
    }
    // When negative, d is the lowest offset allowed. A 500 pixel window over 620 pixels of content
    // gives -120, so an offset of -150 becomes -120; offsets from -2 upwards become 0.
    const int64_t d = ClientWidth() - FTextBoundary.X;
    if (d < 0) {
        int64_t x = FScrollOffset.X;
        if (x < d)
            x = d;
        if (x >= -2)
            x = 0;
        SetScrollOffset(x, FScrollOffset.Y);
        FHost->ShowScrollBar(TScrollBarKind::sbHorizontal, true);
        FHost->SetScrollInfo(
            TScrollBarKind::sbHorizontal, { 0, int32_t(FTextBoundary.X), ClientWidth(), int32_t(-x), int32_t(-x) });
    } else {
        SetScrollOffset(0, FScrollOffset.Y);
        FHost->ShowScrollBar(TScrollBarKind::sbHorizontal, false);
    }
    UpdateVerticalScrollBar();
}

void TKvCustomHexView::UpdateVerticalScrollBar()
{
    if (!FHandleAllocated)
        return;
    const int64_t d = ClientHeight() - FTextBoundary.Y;
    // Content that fits is put back to the top, since without a bar there would be no way to
    // scroll it back.
    if (d >= 0) {
        SetScrollOffset(FScrollOffset.X, 0);
        FHost->ShowScrollBar(TScrollBarKind::sbVertical, false);
        return;
    }
    int64_t y = FScrollOffset.Y;
    if (y < d)
        y = d;
    if (y > 0)
        y = 0;
    SetScrollOffset(FScrollOffset.X, y);
    FHost->ShowScrollBar(TScrollBarKind::sbVertical, true);
    // Position, extent and page go through the same scaling, so their proportions hold. The bar
    // counts from 0 upwards, hence the changed sign.
    const int32_t pos = -OffsetToScrollBar(FScrollOffset.Y);
    FHost->SetScrollInfo(TScrollBarKind::sbVertical,
        { 0, OffsetToScrollBar(FTextBoundary.Y), OffsetToScrollBar(ClientHeight()), pos, pos });
    Invalidate();
}

void TKvCustomHexView::InvalidateRows(int64_t AStartRow, int64_t AEndRow)
{
    if (!FHost || !FHandleAllocated)
        return;
    // The band ends at the top of AEndRow, so that row itself lies outside it, and the columns at
    // the left are left out.
    const TRect band { int32_t(GetLeftColumnsWidth() + FScrollOffset.X), ClampToInt32(GetRowTop(AStartRow)),
        ClientWidth(), ClampToInt32(GetRowTop(AEndRow)) };
    FHost->InvalidateRect(band);
}

void TKvCustomHexView::FocusOnRow(int64_t ARowIndex, TCaretChangeMode ACaretChangeMode)
{
    if (!IsRowVisible(ARowIndex)) {
        const TVisibleRowDiapason rows = VisibleRowDiapason();
        // A row above the range becomes the top row, and one below becomes the last: with rows 20
        // to 30 visible, row 50 gives top 40.
        const int64_t top = ARowIndex < rows.StartRow ? ARowIndex : ARowIndex - (rows.EndRow - rows.StartRow);
        SetVerticalOffset(-top * FRowHeight);
    }
    UpdateCaretPosition(MakeSelectPoint(ARowIndex, 0, TColumnType::ctOpcode), ACaretChangeMode);
}

void TKvCustomHexView::FocusOnAddress(int64_t Address, TCaretChangeMode ACaretChangeMode)
{
    const TSelectPoint point = AddressToSelectPoint(Address);
    if (point.RowIndex < 0)
        return;
    if (!IsRowVisible(point.RowIndex)) {
        // A target further down is brought to the top by focusing a row below it. With a client
        // height of 100, 16 pixel rows and a header, row 50 focuses row 54, and the range becomes
        // 50 to 54. The caret passes through that row and is put on the address afterwards.
        if (point.RowIndex <= CurrentVisibleRow())
            FocusOnRow(point.RowIndex, TCaretChangeMode::ccmNone);
        else if (FRowHeight > 0)
            FocusOnRow(std::min(point.RowIndex + ClientHeight() / FRowHeight - 2, FRawData->Count() - 1),
                TCaretChangeMode::ccmNone);
    }
    UpdateCaretPosition(point, ACaretChangeMode);
    // A press still held would make the next mouse move extend the selection from the old point.
    FMousePressed = false;
}

void TKvCustomHexView::Resize()
{
    if (FHandleAllocated && FRowHeight > 0) {
        UpdateTextBoundary();
        UpdateScrollBars();
    }
}

void TKvCustomHexView::Scroll(TScrollBarKind ABar, TScrollCode ACode, int32_t APos)
{
    if (ABar == TScrollBarKind::sbVertical) {
        if (FRowHeight == 0)
            return;
        // Offsets are negative, so scrolling up adds and scrolling down subtracts. The sum may
        // leave the content; SetVerticalOffset limits it.
        int64_t y = FScrollOffset.Y;
        switch (ACode) {
        case TScrollCode::scLineUp:
            y += FRowHeight;
            break;
        case TScrollCode::scLineDown:
            y -= FRowHeight;
            break;
        case TScrollCode::scPageUp:
            y += GetPageHeight();
            break;
        case TScrollCode::scPageDown:
            y -= GetPageHeight();
            break;
        case TScrollCode::scPosition:
        case TScrollCode::scTrack:
            // The host's own track position is preferred to APos, and it is scaled back to pixels
            // because the bar may be scaled.
            y = -ScrollBarToOffset(FHost ? FHost->GetScrollInfo(TScrollBarKind::sbVertical).TrackPos : APos);
            break;
        default:
            break;
        }
        // Whole rows only; the remainder takes the sign of the offset, moving a negative one towards 0.
        SetVerticalOffset(y - y % FRowHeight);
        return;
    }
    switch (ACode) {
    case TScrollCode::scLineUp:
        FScrollOffset.X += FCharWidth;
        break;
    case TScrollCode::scLineDown:
        FScrollOffset.X -= FCharWidth;
        break;
    case TScrollCode::scPageUp:
        FScrollOffset.X += ClientWidth();
        break;
    case TScrollCode::scPageDown:
        FScrollOffset.X -= ClientWidth();
        break;
    case TScrollCode::scPosition:
    case TScrollCode::scTrack:
        SetScrollOffset(-int64_t(APos), FScrollOffset.Y);
        break;
    default:
        break;
    }
    // Brings the horizontal offset back into the content, as the steps above do not check it.
    UpdateScrollBars();
}

bool TKvCustomHexView::MouseWheel(TShiftState AShift, int32_t AWheelDelta, TPoint AMousePos)
{
    // Ctrl changes the font size instead of scrolling. Otherwise a delta of 120 scrolls
    // FWheelMultiplyer rows, up when positive; without a vertical bar the wheel leaves the offset
    // alone.
    if (AShift & ssCtrl)
        ChangeFontSize(AWheelDelta > 0 ? 1 : -1);
    else if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth)
        SetVerticalOffset(FScrollOffset.Y + (FRowHeight * FWheelMultiplyer * AWheelDelta) / 120);
    // The content has moved under a resting mouse, so the cursor, or a selection being dragged, is
    // brought up to date.
    MouseMove(AShift, AMousePos.X, AMousePos.Y);
    return true;
}
