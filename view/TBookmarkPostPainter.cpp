// Bookmark marks drawn after the rows and before the header.
#include "view/TBookmarkPostPainter.h"

#include "view/TCanvas.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"

// Draws a numbered box for each bookmark whose row lies from StartRow to EndRow, both included,
// provided the work-space column is present and there is data. Address 0 means an unset mark, and
// a negative row is skipped. Marks on the same row share one box position, so the highest number
// ends up on top.
void TBookmarkPostPainter::PostPaint(TCanvas& ACanvas, int64_t StartRow, int64_t EndRow, TPoint& Offset)
{
    if (!FOwner.Header().Columns().Contains(TColumnType::ctWorkSpace) || FRawData.Count() == 0)
        return;
    const THexViewColorMap& map = FOwner.ColorMap();
    const int32_t margin = TextMargin();
    for (TBookMark i = 0; i <= MaxBookMark; ++i) {
        const int64_t address = FOwner.GetBookMark(i);
        if (address == 0)
            continue;
        const int64_t row = FRawData.AddressToRowIndex(address);
        if (row < 0 || row < StartRow || row > EndRow)
            continue;
        TRect r = Bounds(Offset.X + margin, int32_t(FOwner.GetRowTop(row)), 2 * margin, RowHeight());
        const TRect frame { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 2 };
        ACanvas.Brush().SetColor(map.BookmarkBackgroundColor());
        ACanvas.Pen().Color = map.BookmarkBorderColor();
        ACanvas.Rectangle(frame);
        // The brush stays clear after the digit; SetColor makes it solid again for the next box.
        ACanvas.Brush().Style = TBrushStyle::bsClear;
        ACanvas.Font().SetColor(map.BookmarkTextColor());
        // Centres the digit: a 12-pixel box and an 8-pixel character give a shift of 2.
        OffsetRect(r, (r.Width() - FOwner.CharWidth()) / 2, -1);
        ACanvas.DrawText(std::u16string(1, char16_t(u'0' + i)), r, 0);
    }
}
