// Column layout of the hex view and the header row drawn over the rows.
#include "view/TCustomHexViewHeader.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCanvas.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"

#include <algorithm>

// Keeps which columns the hex view shows, with their captions and widths, and paints the header
// row from them. Each setter compares first, stores the new value and then reports through Changed
// to the owning view, so setting an equal value causes no notification. Changes to the column set
// or a width also refresh the cached total before that report. DrawHeader walks ViewColumns from
// left to right and hands each cell to DrawHeaderCell, which takes fonts, colours and text output
// from the owner and its painter.
TCustomHexViewHeader::TCustomHexViewHeader(TKvCustomHexView& AOwner)
    : FOwner(AOwner)
{
    // A virtual call inside a constructor runs this class's version, so an override in a derived
    // class is not reached from here.
    InitDefault();
}

void TCustomHexViewHeader::InitDefault()
{
    FDrawColumnSeparator = true;
    FVisible = true;
    FColumns = TKvHexViewColumnTypes { TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription };
    FColumnCaption[Index(TColumnType::ctJmpLine)] = u"Jumps";
    FColumnCaption[Index(TColumnType::ctAddress)] = u"Address";
    // Shown over the values only where they are no byte offsets: the values read as addresses.
    FColumnCaption[Index(TColumnType::ctOpcode)] = u"Value";
    FColumnCaption[Index(TColumnType::ctDescription)] = u"Description";
    FColumnCaption[Index(TColumnType::ctComment)] = u"Comment";
}

void TCustomHexViewHeader::Changed()
{
    FOwner.DoChange(TViewChangeCode::vccHeader);
}

void TCustomHexViewHeader::UpdateWidth()
{
    FWidth = 0;
    for (TColumnType c : ViewColumns)
        if (FColumns.Contains(c))
            FWidth += GetColWidth(c);
}

void TCustomHexViewHeader::SetColCaption(TColumnType Value, const std::u16string& NewCaption)
{
    if (FColumnCaption[Index(Value)] == NewCaption)
        return;
    FColumnCaption[Index(Value)] = NewCaption;
    Changed();
}

void TCustomHexViewHeader::SetColWidth(TColumnType Value, int32_t AWidth)
{
    // A width of 3 with a minimum of 10 is stored as 10, and the comparison below uses that
    // clamped value.
    const int32_t width = Value == TColumnType::ctNone ? 0 : std::max(AWidth, FOwner.MinColumnWidth());
    if (width == FColumnWidth[Index(Value)])
        return;
    FColumnWidth[Index(Value)] = width;
    // The width is summed before the view hears of it, so its recalculation sees the new layout.
    UpdateWidth();
    Changed();
}

void TCustomHexViewHeader::SetColumns(TKvHexViewColumnTypes Value)
{
    if (FColumns == Value)
        return;
    FColumns = Value;
    UpdateWidth();
    Changed();
}

void TCustomHexViewHeader::SetDrawColumnSeparator(bool Value)
{
    if (FDrawColumnSeparator == Value)
        return;
    FDrawColumnSeparator = Value;
    Changed();
}

void TCustomHexViewHeader::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Changed();
}

void TCustomHexViewHeader::DrawHeader(TCanvas& ACanvas, int32_t AOffsetX)
{
    const int32_t margin = FOwner.TextMargin();
    const int32_t rowHeight = FOwner.RowHeight();
    // The ctNone cell must come first: it fills the background that the captions are drawn over.
    DrawHeaderCell(ACanvas, TColumnType::ctNone, Bounds(margin, 0, FOwner.ClientWidth() - 2 * margin, rowHeight));
    int32_t x = AOffsetX;
    for (TColumnType c : ViewColumns) {
        if (!FColumns.Contains(c))
            continue;
        // Only the cell is inset by the margin; x advances by the full width, so neighbouring
        // captions stay two margins apart.
        DrawHeaderCell(ACanvas, c, Bounds(x + margin, 0, GetColWidth(c) - 2 * margin, rowHeight));
        x += GetColWidth(c);
    }
}

void TCustomHexViewHeader::DrawHeaderCell(TCanvas& ACanvas, TColumnType AColumn, TRect ARect)
{
    TAbstractPrimaryRowPainter& painter = *FOwner.DefaultPainter();
    // The painter can take over any cell, ctNone included; the background, line and text colour
    // set below are then left to it.
    if (painter.CustomHeaderColumns().Contains(AColumn)) {
        painter.DrawHeaderColumn(ACanvas, AColumn, ARect);
        return;
    }
    const THexViewColorMap& map = FOwner.ColorMap();
    if (AColumn == TColumnType::ctNone) {
        // Undoes the inset DrawHeader applied, so the fill covers the full client width.
        InflateRect(ARect, FOwner.TextMargin(), 0);
        ACanvas.Brush().SetColor(map.HeaderBackgroundColor());
        ACanvas.FillRect(ARect);
        ACanvas.Pen().Color = map.HeaderBorderColor();
        ACanvas.MoveTo(0, ARect.Bottom - 1);
        ACanvas.LineTo(ARect.Right, ARect.Bottom - 1);
        // The clear brush and the text colour stay set on the canvas for the caption cells that
        // follow.
        ACanvas.Brush().Style = TBrushStyle::bsClear;
        ACanvas.Font().SetColor(map.HeaderTextColor());
        return;
    }
    const bool right = AColumn == TColumnType::ctJmpLine || AColumn == TColumnType::ctAddress;
    painter.DrawHeaderText(ACanvas, ARect, GetColCaption(AColumn), right ? DT_RIGHT : DT_LEFT);
}
