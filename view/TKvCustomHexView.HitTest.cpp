// What lies under a point of the hex view (column, row, value, character, header, column grip)
// and the hints that describe the cell under the mouse.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TRawData.h"

#include <algorithm>

TMouseHitInfo TKvCustomHexView::GetHitInfo(int64_t X, int64_t Y, TShiftState Shift)
{
    TMouseHitInfo result;
    result.CursorPos = { ClampToInt32(X), ClampToInt32(Y) };
    result.Shift = Shift;
    const int64_t sx = X - FScrollOffset.X;
    int64_t right = 0; // the right edge of the hit column in content X
    int32_t width = 0;
    for (TColumnType column : ViewColumns) {
        if (!FHeader->Columns().Contains(column))
            continue;
        width = FHeader->GetColWidth(column);
        right += width;
        if (sx > right + FSplitMargin)
            continue;
        result.SelectPoint.Column = column;
        result.ColumnWidth = width;
        if (FHeader->DrawColumnSeparator())
            result.OnSplitter = sx > right - FSplitMargin;
        // At the window's right border a column running past it can be shrunk from there:
        // the grip puts the column's edge at the mouse.
        if (!result.OnSplitter && X >= ClientWidth() - 2 * FSplitMargin) {
            result.ColumnWidth = ClampToInt32(width + sx - right);
            result.OnSplitter = result.ColumnWidth >= FMinColumnWidth;
        }
        break;
    }
    if (FHeader->Visible()) {
        result.OnHeader = 0 <= Y && Y <= FRowHeight;
        Y -= FRowHeight;
        if (result.OnHeader)
            return result;
    }
    const int64_t y = Y - FScrollOffset.Y;
    if (FRowHeight > 0 && y >= 0 && y / FRowHeight < FRawData->Count())
        result.SelectPoint.RowIndex = y / FRowHeight;
    result.ScrolledCursorPos = { ClampToInt32(sx), ClampToInt32(y) };
    if (result.OnSplitter || result.SelectPoint.RowIndex < 0 || result.SelectPoint.Column == TColumnType::ctNone)
        return result;
    result.ColumnStart = ClampToInt32(right - width);
    if (TAbstractPrimaryRowPainter* painter = GetRowPainter(result.SelectPoint.RowIndex))
        painter->UpdateHitInfo(result);
    return result;
}

void TKvCustomHexView::DoGetHint(const THintParam& AParam, std::u16string& AHint)
{
    if (FOnGetHint)
        FOnGetHint(this, AParam, AHint);
}

bool TKvCustomHexView::QueryHint(TPoint APos, std::u16string& AHint, TRect& ACursorRect)
{
    THintParam param;
    param.HitInfo = GetHitInfo(APos.X, APos.Y, FSavedShift);
    const TSelectPoint& point = param.HitInfo.SelectPoint;
    if (param.HitInfo.OnHeader || point.Column == TColumnType::ctNone || !GetRowPainter(point.RowIndex))
        return false;
    param.AddrVA = RowToAddress(point.RowIndex, point.ValueOffset);
    TAbstractPrimaryRowPainter* painter = GetRowPainter(point.RowIndex);
    param.CursorRect
        = painter->ColumnRect({ ClampToInt32(FScrollOffset.X), ClampToInt32(GetRowTop(point.RowIndex)) }, point.Column);
    DoGetHint(param, AHint);
    // The platform asks again once the mouse leaves this cell.
    ACursorRect = param.CursorRect;
    return !AHint.empty();
}
