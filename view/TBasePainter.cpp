// The shared answers of every painter: text metric conversions, sizes, selection colour, header text.
#include "view/TBasePainter.h"

#include "view/TAbstractTextMetric.h"
#include "view/TCanvas.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"

// Answers the painters' common questions by asking the view on each call, so a new metric, mode,
// row height or colour is picked up the next time it is needed. The row model is the exception:
// its reference is bound once here, so the model must outlive the painter. The view must hold a
// text metric before a data column is converted, because TextMetric dereferences it.
TBasePainter::TBasePainter(TKvCustomHexView& AOwner)
    : FOwner(AOwner)
    , FRawData(AOwner.RawData())
{
}

TAbstractTextMetric& TBasePainter::TextMetric() const
{
    return *FOwner.TextMetric();
}

TByteViewMode TBasePainter::ByteViewMode() const
{
    return FOwner.ByteViewMode();
}

static bool IsDataColumn(TColumnType AColumn)
{
    return AColumn == TColumnType::ctOpcode || AColumn == TColumnType::ctDescription;
}

// Columns other than value and text have no value cells, so both conversions answer 0 for them
// without asking the metric.
int32_t TBasePainter::CharIndexToValueOffset(TColumnType AColumn, int32_t ACharIndex) const
{
    return IsDataColumn(AColumn) ? TextMetric().CharIndexToValueOffset(AColumn, ACharIndex) : 0;
}

int32_t TBasePainter::ValueOffsetToCharIndex(TColumnType AColumn, int32_t AValueOffset) const
{
    return IsDataColumn(AColumn) ? TextMetric().ValueOffsetToCharIndex(AColumn, AValueOffset) : 0;
}

int32_t TBasePainter::RowHeight() const
{
    return FOwner.RowHeight();
}

int32_t TBasePainter::TextMargin() const
{
    return FOwner.TextMargin();
}

TColor TBasePainter::SelectionColor(bool ASelected) const
{
    const THexViewColorMap& map = FOwner.ColorMap();
    if (!ASelected)
        return map.BackgroundColor();
    if (FOwner.Focused())
        return map.SelectColor();
    // Without focus, HideSelection makes selected cells look like unselected ones.
    return FOwner.HideSelection() ? map.BackgroundColor() : map.SelectInactiveColor();
}

void TBasePainter::DrawHeaderText(TCanvas& ACanvas, TRect ARect, const std::u16string& AText, uint32_t AFormat)
{
    const THexViewColorMap& map = FOwner.ColorMap();
    ACanvas.Font().SetColor(map.HeaderTextColor());
    ACanvas.DrawText(AText, ARect, AFormat);
    DrawHeaderSeparator(ACanvas, ARect);
}

void TBasePainter::DrawHeaderSeparator(TCanvas& ACanvas, TRect ARect)
{
    ACanvas.Pen().Color = FOwner.ColorMap().HeaderBorderColor();
    // Widening by the margin turns the text rectangle back into the column band: with a margin of
    // 4, a right edge of 96 becomes 100, where the line is drawn.
    InflateRect(ARect, TextMargin(), 0);
    ACanvas.MoveTo(ARect.Right, ARect.Top);
    ACanvas.LineTo(ARect.Right, ARect.Bottom);
}
