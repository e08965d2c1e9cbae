// The paint pipeline of the hex view: background and column bands, the rows (narrowed to the
// invalid band on a partial repaint), the post painters, the header over the rows, the caret.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPostPainter.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCanvas.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TRawData.h"

void TKvCustomHexView::Paint(TCanvas& ACanvas)
{
    ACanvas.SetPixelsPerInch(FCurrentPPI);
    ACanvas.Font().Assign(FFont);
    // A row height of 0 means the characters have not been measured yet. This has to come before
    // the row calculations below, which depend on it, and after the canvas has its resolution and
    // font.
    if (FRowHeight == 0) {
        UpdateCharSize();
        UpdateTextMetrics();
    }
    TVisibleRowDiapason rows = VisibleRowDiapason();
    // The full range is kept for the post painters; rows is narrowed below for a partial repaint.
    const TVisibleRowDiapason visible = rows;
    const TRect clip = ACanvas.ClipRect();
    // A clip that starts below the first row height does not touch the header, so the header is
    // not redrawn then.
    const bool partial = clip != ClientRect() && clip.Top > FRowHeight;
    if (partial && FRowHeight > 0) {
        // Walks up from the last visible row to the rows at the clip's bottom and top. With 16
        // pixel rows, a header, no scrolling and EndRow 10, y starts at 176; a clip from 50 to 90
        // stops at 80 for EndRow 4 and at 48 for StartRow 2.
        int64_t y = GetRowTop(rows.EndRow);
        while (y > clip.Bottom) {
            y -= FRowHeight;
            --rows.EndRow;
        }
        rows.EndRow = std::max<int64_t>(rows.EndRow, 0);
        rows.StartRow = rows.EndRow;
        while (y > clip.Top) {
            y -= FRowHeight;
            --rows.StartRow;
        }
        rows.StartRow = std::max<int64_t>(rows.StartRow, 0);
    }
    TPoint offset { int32_t(FScrollOffset.X), int32_t(GetRowTop(rows.StartRow)) };
    // One more row covers the strip left at the bottom. In a 100 pixel window with a header and 16
    // pixel rows the range is 0 to 4, which ends at 96, and row 5 fills the rest.
    if (rows.EndRow < FRawData->Count() - 1)
        ++rows.EndRow;
    BeforePaint(rows);
    FDefaultPainter->DrawBackground(ACanvas, FMousePressed, FMousePressedHitInfo);
    DrawRows(ACanvas, rows.StartRow, rows.EndRow, offset);
    for (auto& postPainter : FPostPainters) {
        // Computed anew each time, from the full visible range, since DrawRows has moved the
        // offset down.
        offset = { int32_t(FScrollOffset.X), int32_t(GetRowTop(visible.StartRow)) };
        postPainter->PostPaint(ACanvas, visible.StartRow, visible.EndRow, offset);
    }
    if (FHeader->Visible() && !partial)
        FHeader->DrawHeader(ACanvas, int32_t(FScrollOffset.X));
    if (FCaretPosData.Showed && IsRowVisible(FCaretPosData.RowIndex)) {
        offset = { int32_t(FScrollOffset.X), int32_t(GetRowTop(FCaretPosData.RowIndex) - FRowHeight) };
        DrawCaret(ACanvas, offset);
    }
}

// AOffset is the running top of the next row. DrawRow must advance it itself; only a row without a
// painter is advanced here. The separator relies on this, as it is drawn one pixel above the new
// top.
void TKvCustomHexView::DrawRows(TCanvas& ACanvas, int64_t AStartRow, int64_t AEndRow, TPoint& AOffset)
{
    if (FRawData->Count() == 0 || AEndRow < AStartRow)
        return;
    for (int64_t row = AStartRow; row <= AEndRow; ++row) {
        if (TAbstractPrimaryRowPainter* painter = GetRowPainter(row))
            painter->DrawRow(ACanvas, AOffset);
        else
            AOffset.Y += FRowHeight;
        if (FRawData->GetDataAtRowIndex(row).DrawRowSmallSeparator())
            DrawRowSeparator(ACanvas, AOffset);
    }
}

void TKvCustomHexView::DrawRowSeparator(TCanvas& ACanvas, const TPoint& AOffset)
{
    ResetCanvas(ACanvas);
    ACanvas.Brush().Style = TBrushStyle::bsSolid;
    ACanvas.Pen().Color = FColorMap->RowSeparatorColor();
    ACanvas.Pen().Style = TPenStyle::psDot;
    const auto x = int32_t(FScrollOffset.X);
    ACanvas.MoveTo(FDefaultPainter->LeftColumnsWidth() + x, AOffset.Y - 1);
    ACanvas.LineTo(x + FHeader->Width(), AOffset.Y - 1);
    ACanvas.Pen().Style = TPenStyle::psSolid;
}

void TKvCustomHexView::ResetCanvas(TCanvas& ACanvas)
{
    ACanvas.Font().SetColor(FColorMap->TextColor());
    ACanvas.Font().SetStyle(0);
    ACanvas.Brush().SetColor(FColorMap->BackgroundColor());
}

void TKvCustomHexView::DrawCaret(TCanvas& ACanvas, TPoint& AOffset)
{
    if (!FCaretPosData.Enabled || !IsRowVisible(FCaretPosData.RowIndex))
        return;
    TAbstractPrimaryRowPainter* painter = GetRowPainter(FCaretPosData.RowIndex);
    if (!painter)
        return;
    std::u16string ch;
    // The painter turns the offset into the place of the caret's character and supplies that
    // character, which is then drawn again in the caret colours.
    if (!painter->GetCaretPosition(FCaretPosData, AOffset, ch) || ch.empty())
        return;
    ACanvas.Brush().SetColor(FColorMap->CaretColor());
    ACanvas.Font().SetColor(FColorMap->CaretTextColor());
    const TRect r = Bounds(AOffset.X, AOffset.Y, FCharWidth, FRowHeight);
    ACanvas.ExtTextOut(r.Left, r.Top, r, ch.data(), 1, nullptr);
}
