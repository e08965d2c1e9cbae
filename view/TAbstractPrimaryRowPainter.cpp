// Row layout and the cells every row painter draws the same way: work space, address, comment,
// the column bands of the background, the token-by-token text output and the header texts.
#include "view/TAbstractPrimaryRowPainter.h"

#include "view/TAbstractTextMetric.h"
#include "view/TCanvas.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"

#include <algorithm>

namespace
{

// Puts a value back when the scope ends, also when a handler raised.
template <class T> class TRestore
{
public:
    // AValue is taken by copy, so passing the variable itself as both arguments saves its current
    // value.
    TRestore(T& ARef, T AValue)
        : FRef(ARef)
        , FValue(AValue)
    {
    }
    ~TRestore() { FRef = FValue; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    // The guarded variable must outlive the guard.
    T& FRef;
    T FValue;
};

// Gives the canvas its font back when the scope ends, also when a token handler raised.
class TFontRestore
{
public:
    TFontRestore(TCanvas& ACanvas, const TFont& ASaved)
        : FCanvas(ACanvas)
        , FSaved(ASaved)
    {
    }
    ~TFontRestore() { FCanvas.Font().Assign(FSaved); }
    TFontRestore(const TFontRestore&) = delete;
    TFontRestore& operator=(const TFontRestore&) = delete;

private:
    TCanvas& FCanvas;
    // Held by reference, not copied: the saved font must outlive the guard and stay unchanged
    // while it is active.
    const TFont& FSaved;
};

} // namespace

// The saved font is allocated once per painter and refilled by each DrawTokens call, which spares
// an allocation for every cell.
TAbstractPrimaryRowPainter::TAbstractPrimaryRowPainter(TKvCustomHexView& AOwner)
    : TBasePainter(AOwner)
    , FSavedFont(std::make_unique<TFont>())
{
}

// Defined where TFont is a complete type, which the unique_ptr needs to delete it.
TAbstractPrimaryRowPainter::~TAbstractPrimaryRowPainter() = default;

// Counts for the current row's own length, so a short row gets fewer characters than a full one.
// SetRowIndex must have chosen the row first.
int32_t TAbstractPrimaryRowPainter::CharCount(TColumnType AColumn)
{
    if (AColumn != TColumnType::ctOpcode && AColumn != TColumnType::ctDescription)
        return 0;
    return TextMetric().CharCount(AColumn, FRawData.GetDataAtRowIndex(FRowIndex).RawLength());
}

// The default for painters without a caret: false, APos left alone, and a single NUL character in
// AChar.
bool TAbstractPrimaryRowPainter::GetCaretPosition(
    const TCaretPosData& ACaretPosData, TPoint& APos, std::u16string& AChar)
{
    AChar.assign(1, u'\0');
    return false;
}

void TAbstractPrimaryRowPainter::SetRowIndex(int64_t ARowIndex)
{
    // Checked before the assignment, so a refused index leaves the current row as it was.
    if (ARowIndex < 0)
        throw Exception(Format("Invalid Row Index %lld", static_cast<long long>(ARowIndex)));
    FRowIndex = ARowIndex;
}

// Paints the row at AOffset and moves AOffset.Y down by one row height, so that a caller can draw
// rows one after another with the same point.
void TAbstractPrimaryRowPainter::DrawRow(TCanvas& ACanvas, TPoint& AOffset)
{
    // The cell methods read FSelData to pick their background, so it has to be fetched before the
    // first column is drawn.
    FSelData = FOwner.GetSelectData(FRowIndex);
    const TCustomHexViewHeader& header = FOwner.Header();
    const int32_t rowHeight = RowHeight();
    const int32_t margin = TextMargin();
    {
        // X moves from column to column while drawing. The guard returns it to the row's left edge
        // at the end of the block, also when a handler raised.
        TRestore<int32_t> restoreX(AOffset.X, AOffset.X);
        // ctNone stands for the whole row and comes first, so the columns are painted over it.
        DrawColumn(ACanvas, TColumnType::ctNone, Bounds(AOffset.X, AOffset.Y, header.Width(), rowHeight));
        for (TColumnType c : ViewColumns) {
            if (!header.Columns().Contains(c))
                continue;
            const int32_t width = header.GetColWidth(c);
            // The cell loses the margin on both sides while the step to the next column uses the
            // full width: width 100 and margin 4 give a cell of 92 starting at X + 4.
            DrawColumn(ACanvas, c, Bounds(AOffset.X + margin, AOffset.Y, width - 2 * margin, rowHeight));
            AOffset.X += width;
        }
    }
    AOffset.Y += rowHeight;
}

void TAbstractPrimaryRowPainter::DrawBackground(TCanvas& ACanvas, bool AMousePressed, const TMouseHitInfo& AHitInfo)
{
    const TCustomHexViewHeader& header = FOwner.Header();
    // Starts at the horizontal scroll offset so that the bands move together with the rows.
    int32_t x = int32_t(FOwner.ScrollOffset().X);
    const TRect clip = ACanvas.ClipRect();
    // Fills the whole clip area first; the separators drawn per column would otherwise be covered.
    DrawColumnBackground(ACanvas, TColumnType::ctNone, clip, false);
    for (TColumnType c : ViewColumns) {
        if (!header.Columns().Contains(c))
            continue;
        const int32_t width = header.GetColWidth(c);
        // Highlighted only while the mouse button is down on the splitter of this very column.
        const bool active = AMousePressed && AHitInfo.OnSplitter && AHitInfo.SelectPoint.Column == c;
        DrawColumnBackground(ACanvas, c, Bounds(x, clip.Top, width, clip.Height()), active);
        x += width;
    }
    // The banner asks for a file; an empty file is open and shows an empty data area instead.
    if (FRawData.Count() == 0 && !FOwner.DataStream() && !FOwner.NoDataText().empty())
        DrawNoDataBox(ACanvas);
}

void TAbstractPrimaryRowPainter::DrawNoDataBox(TCanvas& ACanvas)
{
    const THexViewColorMap& map = FOwner.ColorMap();
    const int32_t rowHeight = RowHeight();
    const int32_t vertical = FOwner.ToDpi(6);
    // The box sits on the third row. With a row height of 20 and a vertical padding of 6 it spans
    // 40..60, grown to 34..66.
    TRect r { 0, 2 * rowHeight, FOwner.ClientWidth(), 3 * rowHeight };
    InflateRect(r, -FOwner.ToDpi(16), vertical);
    ACanvas.Brush().SetColor(map.InfoBackgroundColor());
    ACanvas.Pen().Color = map.InfoBorderColor();
    ACanvas.Rectangle(r);
    // Takes the vertical padding off again, so the text gets exactly the height of one row.
    InflateRect(r, 0, -vertical);
    ACanvas.Font().SetColor(map.InfoTextColor());
    ACanvas.DrawText(FOwner.NoDataText(), r, DT_CENTER);
}

void TAbstractPrimaryRowPainter::DrawColumnBackground(
    TCanvas& ACanvas, TColumnType AColumn, const TRect& ABand, bool ASplitterActive)
{
    const THexViewColorMap& map = FOwner.ColorMap();
    // ctNone is the only case that fills an area; for the other columns just the line at the right
    // edge of the band is drawn.
    if (AColumn == TColumnType::ctNone) {
        ACanvas.Brush().SetColor(map.BackgroundColor());
        ACanvas.FillRect(ABand);
        return;
    }
    if (!FOwner.Header().DrawColumnSeparator())
        return;
    // The wide bar goes first so that the thin separator stays visible on top of it.
    if (ASplitterActive) {
        ACanvas.Pen().Width = 2 * FOwner.SplitMargin();
        ACanvas.Pen().Color = map.SelectInactiveColor();
        ACanvas.MoveTo(ABand.Right, 0);
        ACanvas.LineTo(ABand.Right, ABand.Bottom);
        // The pen belongs to the canvas, so its width is put back before the separator and later
        // painting use it.
        ACanvas.Pen().Width = 1;
    }
    ACanvas.Pen().Color = map.HeaderColumnSeparatorColor();
    ACanvas.MoveTo(ABand.Right, 0);
    ACanvas.LineTo(ABand.Right, ABand.Bottom);
}

// Returns whether a handler painted the background; DrawAddress and DrawComment set the selection
// brush only if none did. CharIndex and ValueOffset stay 0 because the call concerns the whole
// cell.
bool TAbstractPrimaryRowPainter::DoDrawColumnBackground(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect)
{
    TDrawParam param;
    param.AddrVA = FRawData.GetDataAtRowIndex(FRowIndex).Address();
    param.Column = AColumn;
    param.RowIndex = FRowIndex;
    return FOwner.DoDrawColumnBackground(ACanvas, param, ARect);
}

void TAbstractPrimaryRowPainter::DoDrawToken(
    TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect, const char16_t* AToken, int32_t& ATokenLen)
{
    FOwner.DoDrawToken(ACanvas, ATokenParam, ARect, AToken, ATokenLen);
}

// Draws the text in pieces whose lengths a handler may choose, so that each can have its own font.
// ACharWidths must hold an advance for each character of AText, since it is walked in step with
// the text.
void TAbstractPrimaryRowPainter::DrawTokens(
    TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect, const std::u16string& AText, const int32_t* ACharWidths)
{
    if (AText.empty())
        return;
    // The copy has to be made before the guard is created, because the guard restores from it.
    FSavedFont->Assign(ACanvas.Font());
    TFontRestore restoreFont(ACanvas, *FSavedFont);
    int32_t remaining = int32_t(AText.size());
    const char16_t* p = AText.data();
    const int32_t* widths = ACharWidths;
    int32_t xShift = 0;
    TDrawParam param;
    param.AddrVA = FOwner.RowToAddress(FRowIndex, 0);
    param.Column = AColumn;
    param.RowIndex = FRowIndex;
    while (remaining > 0) {
        // Each round offers all of the remaining text; without a handler that shortens it, the
        // cell is drawn in one call.
        int32_t tokenLen = remaining;
        TRect tokenRect = ARect;
        tokenRect.Left = ARect.Left + xShift;
        DoDrawToken(ACanvas, param, tokenRect, p, tokenLen);
        // A handler may only shorten the token; a length below one would never finish the text.
        tokenLen = std::clamp(tokenLen, 1, remaining);
        // Comes after the handler, so it works on the font as the handler left it.
        UpdateFontColor(ACanvas, AColumn);
        ACanvas.ExtTextOut(tokenRect.Left, tokenRect.Top, tokenRect, p, tokenLen, widths);
        p += tokenLen;
        remaining -= tokenLen;
        if (remaining > 0) {
            // Moves the parameters to the next token. If a handler cuts ten characters of width 8
            // down to four, the next token has CharIndex 4 and starts 32 pixels further right.
            param.CharIndex += tokenLen;
            param.ValueOffset = TextMetric().CharIndexToValueOffset(AColumn, param.CharIndex);
            // The address follows the value that the token starts in, so a handler can tell which
            // bytes it is colouring.
            param.AddrVA = FOwner.RowToAddress(FRowIndex, param.ValueOffset);
            for (int32_t i = 0; i < tokenLen; ++i)
                xShift += widths[i];
            // The next token starts from the font the cell began with (the guard restores the last).
            ACanvas.Font().Assign(*FSavedFont);
        }
        widths += tokenLen;
    }
}

void TAbstractPrimaryRowPainter::DrawFixedPitchText(
    TCanvas& ACanvas, TColumnType AColumn, const std::u16string& AText, const TRect& ARect)
{
    // DrawTokens needs one advance per character, so the single width is repeated. The member
    // buffer keeps its memory between cells.
    FFixedPitch.assign(AText.size(), FOwner.CharWidth());
    DrawTokens(ACanvas, AColumn, ARect, AText, FFixedPitch.data());
}

void TAbstractPrimaryRowPainter::DrawWorkSpace(TCanvas& ACanvas, TRect ARect)
{
    const THexViewColorMap& map = FOwner.ColorMap();
    ACanvas.Font().SetColor(map.TextColor());
    DoDrawColumnBackground(ACanvas, TColumnType::ctWorkSpace, ARect);
    // A clear brush lets the text go over the background just drawn without filling behind it.
    ACanvas.Brush().Style = TBrushStyle::bsClear;
    ACanvas.Font().SetColor(map.WorkSpaceTextColor());
    UpdateFontColor(ACanvas, TColumnType::ctWorkSpace);
    // Undoes the text margin that DrawRow added and leaves a small gap instead. ARect is a copy,
    // so the shift stays local.
    ARect.Left = ARect.Left - TextMargin() + FOwner.ToDpi(2);
    ACanvas.DrawText(ColumnAsString(TColumnType::ctWorkSpace), ARect, 0);
}

void TAbstractPrimaryRowPainter::DrawAddress(TCanvas& ACanvas, TRect ARect)
{
    ACanvas.Font().SetColor(FOwner.ColorMap().TextColor());
    // A handler that painted the background keeps its own brush; otherwise the address shows the
    // selection colour as soon as any part of the row is selected.
    if (!DoDrawColumnBackground(ACanvas, TColumnType::ctAddress, ARect))
        ACanvas.Brush().SetColor(SelectionColor(FSelData.SelectStyle != TSelectStyle::ssNone));
    UpdateFontColor(ACanvas, TColumnType::ctAddress);
    ACanvas.DrawText(ColumnAsString(TColumnType::ctAddress), ARect, DT_RIGHT);
}

void TAbstractPrimaryRowPainter::DrawComment(TCanvas& ACanvas, TRect ARect)
{
    const std::u16string text = ColumnAsString(TColumnType::ctComment);
    // Without a comment nothing is painted, and the background handler is not called either.
    if (text.empty())
        return;
    if (!DoDrawColumnBackground(ACanvas, TColumnType::ctComment, ARect))
        ACanvas.Brush().SetColor(SelectionColor(FSelData.SelectStyle != TSelectStyle::ssNone));
    // Set after the background handler, so a font colour chosen there does not carry over to the
    // comment.
    ACanvas.Font().SetColor(FOwner.ColorMap().TextCommentColor());
    DrawFixedPitchText(ACanvas, TColumnType::ctComment, text, ARect);
}

void TAbstractPrimaryRowPainter::DrawHeaderColumn(TCanvas& ACanvas, TColumnType AColumn, TRect ARect)
{
    const std::u16string text = GetHeaderColumnText(AColumn);
    if (!text.empty()) {
        // These two columns use the same advances as the row cells, which keeps each header text
        // above its values; the other headers are simply centred.
        if (AColumn == TColumnType::ctOpcode || AColumn == TColumnType::ctDescription) {
            // The advances are those of a full row; a longer text is cut there.
            const int32_t len = std::min<int32_t>(int32_t(text.size()), TextMetric().InitCharCount(AColumn));
            ACanvas.ExtTextOut(ARect.Left, ARect.Top, ARect, text.data(), len, TextMetric().CharPointer(AColumn, 0));
        } else {
            ACanvas.DrawText(text, ARect, DT_CENTER);
        }
    }
    // Drawn for a column without header text too.
    DrawHeaderSeparator(ACanvas, ARect);
}

// An editable column is walked character by character, so that single digits can be typed over.
// Otherwise the caret moves by a whole value.
int32_t TAbstractPrimaryRowPainter::CaretStep(TColumnType AColumn)
{
    if (!FOwner.ReadOnly() && AcceptCaret(AColumn))
        return 1;
    return TextMetric().ValueWidthInChar(AColumn);
}

// Adds up the widths of the visible columns in front of AColumn, in the order DrawRow uses. The
// result is the full column without the text margin: visible widths of 20 and 80 ahead of it put
// Left at AOffset.X + 100.
TRect TAbstractPrimaryRowPainter::ColumnRect(const TPoint& AOffset, TColumnType AColumn)
{
    const TCustomHexViewHeader& header = FOwner.Header();
    TRect r = Bounds(AOffset.X, AOffset.Y, header.GetColWidth(AColumn), RowHeight());
    for (TColumnType c : ViewColumns) {
        if (c == AColumn)
            break;
        if (header.Columns().Contains(c))
            OffsetRect(r, header.GetColWidth(c), 0);
    }
    return r;
}
