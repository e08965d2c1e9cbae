// Drawing of the data cells of a row: colour groups, selection, colour mix and contrast text;
// the caret cell, the hit test of a character and the offsets of the opcode header.
#include "view/TRowHexPainter.h"

#include "view/TCanvas.h"
#include "view/TCharEncoder.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TDefaultTextMetric.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"
#include "view/TSelections.h"
#include "view/TSystemColors.h"

#include <algorithm>

// Adds up only those of the two left columns that the header currently shows, so a hidden column
// takes no width.
int32_t TRowHexPainter::LeftColumnsWidth()
{
    const TCustomHexViewHeader& header = FOwner.Header();
    int32_t width = 0;
    for (TColumnType c : { TColumnType::ctWorkSpace, TColumnType::ctJmpLine })
        if (header.Columns().Contains(c))
            width += header.GetColWidth(c);
    return width;
}

// DrawColorGroups casts TextMetric() to TDefaultTextMetric without a check, so a metric class
// returned here has to be that type or derive from it.
TTextMetricClass TRowHexPainter::GetTextMetricClass()
{
    return &TDefaultTextMetric::Create;
}

// Applies the contrast choice that DoDrawToken left in FColorMixFontMode. With cmfmNone the font
// keeps the colour it already has.
void TRowHexPainter::UpdateFontColor(TCanvas& ACanvas, TColumnType AColumn)
{
    switch (FColorMixFontMode) {
    case TColorMixFontMode::cmfmLight:
        ACanvas.Font().SetColor(FOwner.ColorMap().SelectTextContrastLightColor());
        break;
    case TColorMixFontMode::cmfmDark:
        ACanvas.Font().SetColor(FOwner.ColorMap().SelectTextContrastDarkColor());
        break;
    case TColorMixFontMode::cmfmNone:
        break;
    }
}

void TRowHexPainter::DrawColumn(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect)
{
    // Both modes describe the column drawn last. Without this reset, a column that mixes no
    // colours would have its tokens split and recoloured by the previous column's mix.
    FColorMixMode = TColorMixMode::cmmNone;
    FColorMixFontMode = TColorMixFontMode::cmfmNone;
    switch (AColumn) {
    case TColumnType::ctWorkSpace:
        DrawWorkSpace(ACanvas, ARect);
        break;
    case TColumnType::ctAddress:
        DrawAddress(ACanvas, ARect);
        break;
    case TColumnType::ctOpcode:
        DrawOpcode(ACanvas, ARect);
        break;
    case TColumnType::ctDescription:
        DrawDescription(ACanvas, ARect);
        break;
    case TColumnType::ctComment:
        DrawComment(ACanvas, ARect);
        break;
    case TColumnType::ctNone:
    case TColumnType::ctJmpLine:
        DoDrawColumnBackground(ACanvas, AColumn, ARect);
        break;
    }
}

void TRowHexPainter::DrawOpcode(TCanvas& ACanvas, const TRect& ARect)
{
    // A true result means the background is already settled, so neither groups nor selections are
    // painted. FColorMixMode then stays cmmNone and DoDrawToken leaves the tokens whole.
    if (!DoDrawColumnBackground(ACanvas, TColumnType::ctOpcode, ARect)) {
        // The groups go first because the selection colours must cover them.
        if (FOwner.SeparateGroupByColor())
            DrawColorGroups(ACanvas, ARect);
        DrawDataBackground(ACanvas, TColumnType::ctOpcode, ARect);
    }
    // Moves the shared row cursor onto this row before its colour is read; clDefault stands for
    // the colour map's text colour.
    TColor color = FRawData.GetDataAtRowIndex(FRowIndex).Color();
    if (color == clDefault)
        color = FOwner.ColorMap().TextColor();
    ACanvas.Font().SetColor(color);
    DrawDataText(ACanvas, TColumnType::ctOpcode, ARect);
}

void TRowHexPainter::DrawDescription(TCanvas& ACanvas, const TRect& ARect)
{
    if (!DoDrawColumnBackground(ACanvas, TColumnType::ctDescription, ARect))
        DrawDataBackground(ACanvas, TColumnType::ctDescription, ARect);
    DrawDataText(ACanvas, TColumnType::ctDescription, ARect);
}

// Without visible stored selections, the current selection is filled directly. Otherwise every
// visible selection is blended into one colour per byte and the result is painted in runs, which
// also sets FColorMixMode for the text drawn afterwards.
void TRowHexPainter::DrawDataBackground(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect)
{
    TSelections& selections = FOwner.Selections();
    const auto& visible = selections.VisibleIndex();
    if (visible.empty()) {
        DrawSelection(ACanvas, AColumn, ARect, FSelData);
        return;
    }
    InitColorMix(AColumn);
    for (int32_t index : visible) {
        const TSelection item = selections.GetItem(index);
        // A selection is stored as addresses and may span many rows; GetSelectData reduces its two
        // end points to the part that lies in this row.
        const TSelectPoint p1 = FOwner.AddressToSelectPoint(item.SelStart);
        const TSelectPoint p2 = FOwner.AddressToSelectPoint(item.SelEnd);
        MixSelection(FOwner.GetSelectData(FRowIndex, p1, p2), item.Color, false);
    }
    // The current selection is blended last and dims what is below it, so it stays recognisable on
    // top of stored selections.
    MixSelection(FSelData, SelectionColor(true), true);
    DrawColorMix(ACanvas, ARect);
}

void TRowHexPainter::DrawDataText(TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect)
{
    // A clear brush keeps the text from painting over the group and selection colours already
    // drawn beneath it.
    ACanvas.Brush().Style = TBrushStyle::bsClear;
    std::u16string text = ColumnAsString(AColumn);
    // The advances cover a full row; a handler's longer text is cut there rather than read past them.
    const auto count = size_t(std::max(TextMetric().InitCharCount(AColumn), 0));
    if (text.size() > count)
        text.resize(count);
    if (count > 0)
        DrawTokens(ACanvas, AColumn, ARect, text, TextMetric().CharPointer(AColumn, 0));
}

void TRowHexPainter::DrawColorGroups(TCanvas& ACanvas, const TRect& ARect)
{
    ACanvas.Brush().SetColor(FOwner.ColorMap().GroupColor());
    // Each rectangle is taken by copy, since it is shifted from column-relative to canvas
    // coordinates and the metric's own list must stay unshifted for the next row.
    for (TRect g : static_cast<TDefaultTextMetric&>(TextMetric()).ColorGroup()) {
        OffsetRect(g, ARect.Left, ARect.Top);
        g.Right = std::min(g.Right, ARect.Right);
        if (g.Width() > 0)
            ACanvas.FillRect(g);
    }
}

// Turns a selection style into an inclusive range of byte positions in the row. It returns false
// only for ssNone, leaving the outputs untouched. An empty row that is fully selected gives 0 to
// -1, which callers must treat as an empty range.
bool TRowHexPainter::SelectedRange(const TSelectData& ASelData, int32_t& AFirst, int32_t& ALast)
{
    // The last row may be short: with 40 data bytes in rows of 16, row 2 holds 8, so rowLast is 7
    // and a right selection from 3 covers 3 to 7.
    const auto rowLast = int32_t(FRawData.GetDataAtRowIndex(FRowIndex).RawLength()) - 1;
    const auto first = int32_t(ASelData.FirstSelectIndex);
    const auto second = int32_t(ASelData.SecondSelectIndex);
    switch (ASelData.SelectStyle) {
    case TSelectStyle::ssNone:
        return false;
    case TSelectStyle::ssAllSelected:
        AFirst = 0, ALast = rowLast;
        break;
    case TSelectStyle::ssLeftSelected:
        AFirst = 0, ALast = first;
        break;
    case TSelectStyle::ssCenterSelected:
        AFirst = first, ALast = second;
        break;
    case TSelectStyle::ssRightSelected:
        AFirst = first, ALast = rowLast;
        break;
    }
    return true;
}

void TRowHexPainter::DrawSelection(
    TCanvas& ACanvas, TColumnType AColumn, const TRect& ARect, const TSelectData& ASelData)
{
    int32_t first = 0, last = 0;
    if (!SelectedRange(ASelData, first, last))
        return;
    TAbstractTextMetric& metric = TextMetric();
    // The width of the bytes before the selection gives its left edge; the right edge is then
    // clipped to the column.
    const int32_t left = metric.SelectionLength(AColumn, 0, first - 1);
    const int32_t right = std::min(left + metric.SelectionLength(AColumn, first, last), ARect.Width());
    if (right - left < 1)
        return;
    ACanvas.Brush().SetColor(SelectionColor(true));
    ACanvas.FillRect(Bounds(ARect.Left + left, ARect.Top, right - left, RowHeight()));
}

// Prepares one colour slot per byte position of a full row. The value 0 marks a slot that no
// selection has coloured yet.
void TRowHexPainter::InitColorMix(TColumnType AColumn)
{
    FColorMixColumn = AColumn;
    TAbstractTextMetric& metric = TextMetric();
    const int32_t positions = metric.FieldCount(FOwner.BytesInRow()) * metric.ValueMetric().ByteCount;
    FColorMix.assign(size_t(std::max(positions, 0)), 0);
}

void TRowHexPainter::MixSelection(const TSelectData& ASelData, TColor AColor, bool ADimExisting)
{
    int32_t first = 0, last = 0;
    if (SelectedRange(ASelData, first, last))
        MixColor(first, last, AColor, ADimExisting);
}

void TRowHexPainter::MixColor(int32_t AStart, int32_t AEnd, TColor AColor, bool ADimExisting)
{
    // System colours have to be resolved to real RGB first, because the blend works on separate
    // channels.
    const TColor c = ColorToRGB(AColor);
    // Clamping to the slots keeps the writes in bounds, and a range with its end before its start
    // simply skips the loop.
    AStart = std::max(AStart, 0);
    AEnd = std::min(AEnd, int32_t(FColorMix.size()) - 1);
    auto blend = [&](uint8_t ANew, uint8_t AOld) {
        // Dimming scales the old channel by 150/255 before averaging: old 255 and new 50 give (50
        // + 150) / 2 = 100, against 152 undimmed.
        const int32_t old = ADimExisting ? MulDiv(AOld, 150, 255) : AOld;
        return uint8_t((ANew + old) / 2);
    };
    for (int32_t i = AStart; i <= AEnd; ++i) {
        const TColor o = FColorMix[size_t(i)];
        // The first colour is stored as it is; averaging it with the empty marker would darken it.
        if (o == 0) {
            FColorMix[size_t(i)] = c;
            continue;
        }
        FColorMix[size_t(i)] = RGB(
            blend(GetRValue(c), GetRValue(o)), blend(GetGValue(c), GetGValue(o)), blend(GetBValue(c), GetBValue(o)));
    }
}

// Paints neighbouring slots of equal colour as one rectangle and records whether light, dark or
// both kinds occurred. Slots 0 0 A A A B give the runs 0-1, 2-4 and 5, the first of which is left
// unpainted.
void TRowHexPainter::DrawColorMix(TCanvas& ACanvas, const TRect& ARect)
{
    bool hasLight = false, hasDark = false;
    ACanvas.Brush().Style = TBrushStyle::bsSolid;
    TAbstractTextMetric& metric = TextMetric();
    const auto count = int32_t(FColorMix.size());
    int32_t x = 0;
    for (int32_t a = 0; a < count;) {
        const TColor k = FColorMix[size_t(a)];
        int32_t b = a;
        while (b + 1 < count && FColorMix[size_t(b + 1)] == k)
            ++b;
        const int32_t right = std::min(x + metric.SelectionLength(FColorMixColumn, a, b), ARect.Width());
        if (k != 0) {
            if (right > x) {
                ACanvas.Brush().SetColor(k);
                ACanvas.FillRect(Bounds(ARect.Left + x, ARect.Top, right - x, RowHeight()));
            }
            (IsColorDark(k) ? hasDark : hasLight) = true;
        }
        x = right;
        a = b + 1;
    }
    // Bit 1 stands for light and bit 2 for dark, so 3 means both. The cast depends on
    // TColorMixMode keeping these values.
    FColorMixMode = static_cast<TColorMixMode>((hasLight ? 1 : 0) | (hasDark ? 2 : 0));
}

// Notes that the canvas changed and passes the notification on, so the handler displaced by
// DoDrawToken still hears of it.
void TRowHexPainter::CanvasChange()
{
    FCanvasChanged = true;
    if (FCanvasFontChange)
        FCanvasFontChange();
}

// Over mixed colours, shortens the token to a stretch with one background colour and picks a light
// or dark font where the default would be hard to read. UpdateFontColor applies that choice.
void TRowHexPainter::DoDrawToken(
    TCanvas& ACanvas, const TDrawParam& ATokenParam, const TRect& ARect, const char16_t* AToken, int32_t& ATokenLen)
{
    FColorMixFontMode = TColorMixFontMode::cmfmNone;
    if (FColorMixMode == TColorMixMode::cmmNone) {
        TAbstractPrimaryRowPainter::DoDrawToken(ACanvas, ATokenParam, ARect, AToken, ATokenLen);
        return;
    }
    // Stand in for the canvas's own change handler while the token event runs, to learn whether
    // the handler drew anything; the handler is moved, not copied, so nothing is allocated.
    FCanvasFontChange = std::move(ACanvas.OnChange);
    ACanvas.OnChange = [this] { CanvasChange(); };
    // The destructor gives the canvas its handler back on every way out, including the early
    // returns below and an exception. Kept is then cleared explicitly because a moved-from
    // function has no guaranteed state and CanvasChange tests it.
    struct TPutBack {
        TCanvas& Canvas;
        std::function<void()>& Kept;
        ~TPutBack()
        {
            Canvas.OnChange = std::move(Kept);
            Kept = nullptr;
        }
    } putBack { ACanvas, FCanvasFontChange };
    FCanvasChanged = false;
    const int32_t oldLen = ATokenLen;
    TAbstractPrimaryRowPainter::DoDrawToken(ACanvas, ATokenParam, ARect, AToken, ATokenLen);
    // The token event shortened the token or touched the canvas, so its result stands and no
    // contrast is imposed.
    if (ATokenLen != oldLen || FCanvasChanged)
        return;
    const bool fontDark = FOwner.DefaultFontColorIsDark();
    // Dark text over purely light colours, or light text over purely dark ones, is readable
    // already and needs no split.
    if ((fontDark && FColorMixMode == TColorMixMode::cmmLight)
        || (FColorMixMode == TColorMixMode::cmmDark && !fontDark))
        return;
    const auto start = size_t(std::max(ATokenParam.ValueOffset, 0));
    if (start >= FColorMix.size())
        return;
    const TColor k = FColorMix[start];
    int32_t n = 0;
    for (size_t i = start; i < FColorMix.size() && n < ATokenLen && FColorMix[i] == k; ++i)
        ++n;
    // The run was counted in bytes, while the token length is in characters of the column.
    ATokenLen = TextMetric().CharCount(ATokenParam.Column, n);
    // Font and background are equally dark or equally light here, so the opposite font is chosen:
    // dark on dark becomes cmfmLight.
    if (k != 0 && IsColorDark(k) == fontDark)
        FColorMixFontMode = IsColorDark(k) ? TColorMixFontMode::cmfmLight : TColorMixFontMode::cmfmDark;
}

std::u16string TRowHexPainter::GetHeaderColumnText(TColumnType AColumn)
{
    switch (ByteViewMode()) {
    case TByteViewMode::bvmText:
        return FOwner.Encoder().DisplayName();
    case TByteViewMode::bvmAddress:
        return FOwner.Header().GetColCaption(TColumnType::ctOpcode);
    default:
        break;
    }
    const TValueMetric metric = TextMetric().ValueMetric();
    const bool hex = FOwner.AddressView() == TAddressView::avHex;
    std::u16string text;
    char buf[32];
    // The step is at least 1, so a ByteCount of 0 cannot stall the loop.
    for (int32_t off = 0; off < FOwner.BytesInRow(); off += std::max(metric.ByteCount, 1)) {
        const int n = hex ? snprintf(buf, sizeof buf, "%02X", unsigned(off)) : snprintf(buf, sizeof buf, "%d", off);
        // Pads each offset to the width of a value: with CharCount 4, offset 10 becomes 000A in
        // hex or 0010 in decimal. The offsets are joined without separators.
        if (n < metric.CharCount)
            text.append(size_t(metric.CharCount - n), u'0');
        text.append(buf, buf + n);
    }
    return text;
}

// Text and address modes have a single caption, drawn left-aligned, instead of one offset per
// value.
void TRowHexPainter::DrawHeaderColumn(TCanvas& ACanvas, TColumnType AColumn, TRect ARect)
{
    const TByteViewMode mode = ByteViewMode();
    if (mode == TByteViewMode::bvmText || mode == TByteViewMode::bvmAddress)
        DrawHeaderText(ACanvas, ARect, GetHeaderColumnText(AColumn), DT_LEFT);
    else
        TAbstractPrimaryRowPainter::DrawHeaderColumn(ACanvas, AColumn, ARect);
}

// On entry APos is the origin that ColumnRect works from; on success it becomes the bottom left
// corner of the caret's character cell. On failure APos is unchanged.
bool TRowHexPainter::GetCaretPosition(const TCaretPosData& ACaretPosData, TPoint& APos, std::u16string& AChar)
{
    AChar.clear();
    const TColumnType c = ACaretPosData.Column;
    if (!AcceptCaret(c) || ACaretPosData.CharIndex < 0 || (c != TColumnType::ctOpcode && c != TColumnType::ctDescription)
        || !FOwner.Header().Columns().Contains(c))
        return false;
    const int64_t rawLength = FRawData.GetDataAtRowIndex(ACaretPosData.RowIndex).RawLength();
    // An index equal to the count still passes here; the lookup below rejects it if the text has
    // no character there.
    if (ACaretPosData.CharIndex > TextMetric().CharCount(c, rawLength))
        return false;
    const std::u16string text = ColumnAsString(c);
    const auto index = size_t(ACaretPosData.CharIndex);
    const char16_t ch = index < text.size() ? text[index] : u'\0';
    AChar.assign(1, ch);
    if (ch == u'\0')
        return false;
    const int32_t w = TextMetric().CharLength(c, 0, ACaretPosData.CharIndex - 1);
    // A character starting beyond the text area gets no caret: in a column 100 wide with margins
    // of 5, w must stay below 90.
    if (w >= FOwner.Header().GetColWidth(c) - 2 * TextMargin())
        return false;
    APos.X = ColumnRect(APos, c).Left + TextMargin() + w;
    APos.Y += RowHeight();
    return true;
}

void TRowHexPainter::UpdateHitInfo(TMouseHitInfo& AHitInfo)
{
    TSelectPoint& point = AHitInfo.SelectPoint;
    if (point.Column != TColumnType::ctOpcode && point.Column != TColumnType::ctDescription)
        return;
    // Both stay -1 unless a character is hit, so a click in the margin or behind the last
    // character is told apart from a hit on index 0.
    point.ValueOffset = -1;
    point.CharIndex = -1;
    int32_t x = AHitInfo.ColumnStart + TextMargin();
    if (AHitInfo.ScrolledCursorPos.X < x)
        return;
    TAbstractTextMetric& metric = TextMetric();
    const auto length = int32_t(FRawData.GetDataAtRowIndex(point.RowIndex).RawLength());
    const bool opcode = point.Column == TColumnType::ctOpcode;
    // The opcode column may use several characters per byte, while the description is walked with
    // one per byte.
    const int32_t chars = opcode ? metric.CharCount(point.Column, length) : length;
    for (int32_t i = 0; i < chars; ++i) {
        x += metric.CharWidth(point.Column, i);
        // x is the right edge of character i, and a cursor exactly on it belongs to the next one.
        // From 10 with widths of 8, the edges are 18 and 26, so a cursor at 21 hits character 1.
        if (x <= AHitInfo.ScrolledCursorPos.X)
            continue;
        point.ValueOffset = CharIndexToValueOffset(point.Column, i);
        // An opcode character can map to a byte behind the row's data; that counts as a miss, so
        // both fields end up as -1.
        if (!opcode || point.ValueOffset < length)
            point.CharIndex = i;
        else
            point.ValueOffset = -1;
        return;
    }
}
