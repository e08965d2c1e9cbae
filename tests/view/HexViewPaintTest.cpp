// Painting of the hex view on the recording canvas: the no-data box, column separators, colour
// groups, selection and colour mix, contrast text, header offsets, bookmark marks, the caret
// and partial repaints.
#include "tests/view/HexViewFixture.h"

#include "view/TAbstractTextMetric.h"
#include "view/THexViewColorMap.h"

#include <string>

namespace
{

using THexViewPaintTest = HexViewFixture;

// Checks how the hex view paints by reading back the drawing operations kept by a recording
// canvas. A test attaches the view to a fake host, usually binds a number of bytes, sets up state
// such as a selection or a handler, paints, and then looks up records by text, operation or fill
// colour. The records stand in drawing order, so their positions also show what is painted over
// what. Lookups return pointers into the record array of one canvas, so they have to be repeated
// after a new paint.
const TCanvasRecord* FindTextAt(const RecordingCanvas& ACanvas, const std::u16string& AText)
{
    return ACanvas.FindText(AText);
}

// Subtracts the start of the record array, so the record must be non-null and come from this same
// canvas. A lower result means drawn earlier, which is how the tests compare the order of rows,
// marks and header.
size_t IndexOf(const RecordingCanvas& ACanvas, const TCanvasRecord* ARecord)
{
    return size_t(ARecord - ACanvas.Records.data());
}

TEST_F(THexViewPaintTest, EmptyViewShowsTheNoDataBoxInTheThirdRowLine)
{
    // There is no Bind before the first paint: the view is attached but has no data, and that is
    // the state that shows the box.
    Attach();
    View.SetNoDataText(u"No Data");
    auto canvas = PaintAll();
    const THexViewColorMap& map = View.ColorMap();
    auto boxes = canvas->OpsOf(TCanvasOp::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    // The third 16 pixel line runs from 32 to 48. The box reaches 6 pixels beyond it above and
    // below, so it spans 26 to 54, while the text keeps the exact line.
    EXPECT_EQ(boxes[0]->Rect, (TRect { 16, 2 * 16 - 6, 640 - 16, 3 * 16 + 6 }));
    EXPECT_EQ(boxes[0]->Brush.Color, map.InfoBackgroundColor());
    EXPECT_EQ(boxes[0]->Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(boxes[0]->Pen.Color, map.InfoBorderColor());
    const TCanvasRecord* text = FindTextAt(*canvas, u"No Data");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Op, TCanvasOp::DrawText);
    EXPECT_EQ(text->Rect, (TRect { 16, 32, 624, 48 }));
    EXPECT_EQ(text->Format, uint32_t(DT_CENTER));
    EXPECT_EQ(text->Font.Color, map.InfoTextColor());
    // The header still comes over the background.
    EXPECT_NE(FindTextAt(*canvas, u"Address"), nullptr);

    View.SetNoDataText(u"");
    EXPECT_TRUE(PaintAll()->OpsOf(TCanvasOp::Rectangle).empty());

    // An empty file is open: its data area stays empty, without the banner that asks for one.
    View.SetNoDataText(u"No Data");
    // The text is put back before binding, so that a missing box can only come from the bound
    // data.
    Bind(0);
    EXPECT_TRUE(PaintAll()->OpsOf(TCanvasOp::Rectangle).empty());
    EXPECT_EQ(FindTextAt(*PaintAll(), u"No Data"), nullptr);
}

TEST_F(THexViewPaintTest, ColumnSeparatorsStandRightOfEveryBandFromTheTop)
{
    Attach();
    Bind(64);
    const TColor separator = View.ColorMap().HeaderColumnSeparatorColor();
    auto canvas = PaintAll();
    std::vector<int32_t> xs;
    for (const TCanvasRecord* line : canvas->OpsOf(TCanvasOp::Line))
        if (line->Pen.Color == separator) {
            // The lines run over the full height of 480, through the header as well as the rows.
            EXPECT_EQ(line->From.Y, 0);
            EXPECT_EQ(line->To.Y, 480);
            EXPECT_EQ(line->Pen.Width, 1);
            xs.push_back(line->From.X);
        }
    // The bands are 130, 355 and 250 pixels wide. The last edge, at 735, lies beyond the 640
    // pixels of the window and is drawn all the same.
    EXPECT_EQ(xs, (std::vector<int32_t> { 130, 485, 735 }));

    View.Header().SetDrawColumnSeparator(false);
    canvas = PaintAll();
    for (const TCanvasRecord* line : canvas->OpsOf(TCanvasOp::Line))
        EXPECT_NE(line->Pen.Color, separator);
}

TEST_F(THexViewPaintTest, DraggedColumnEdgeIsABarUnderTheSeparator)
{
    Attach();
    Bind(64);
    // The hit info is filled in by hand and passed straight to the painter, so the dragged state
    // needs no mouse events.
    TMouseHitInfo hit;
    hit.OnSplitter = true;
    hit.SelectPoint.Column = TColumnType::ctAddress;
    auto canvas = Host.CreatePaintCanvas();
    View.DefaultPainter()->DrawBackground(*canvas, true, hit);
    auto lines = canvas->OpsOf(TCanvasOp::Line);
    // One wide bar and the three separators. The bar has to come first: it shares x 130 with the
    // address separator and would cover that thin line if drawn later.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->Pen.Width, 2 * View.SplitMargin());
    EXPECT_EQ(lines[0]->Pen.Color, View.ColorMap().SelectInactiveColor());
    EXPECT_EQ(lines[0]->From.X, 130);
    EXPECT_EQ(lines[1]->Pen.Width, 1);
    EXPECT_EQ(lines[1]->Pen.Color, View.ColorMap().HeaderColumnSeparatorColor());
    EXPECT_EQ(lines[1]->From.X, 130);
    EXPECT_EQ(lines[2]->Pen.Width, 1);
    EXPECT_EQ(lines[3]->Pen.Width, 1);
}

TEST_F(THexViewPaintTest, AlternateColourGroupsAreShadedBehindTheValues)
{
    Attach();
    Bind(64);
    auto canvas = PaintAll();
    const TAbstractTextMetric& metric = *View.TextMetric();
    const int32_t left = CellLeft(TColumnType::ctOpcode);
    auto groups = Fills(*canvas, View.ColorMap().GroupColor());
    std::vector<TRect> row1;
    for (const TCanvasRecord* r : groups)
        if (r->Rect.Top == RowTop(1))
            row1.push_back(r->Rect);
    // A byte starts where the length of the bytes before it ends: x(4) is the left edge plus the
    // length of bytes 0 to 3. For x(0) the range is 0 to -1, meaning no bytes.
    const auto x = [&](int32_t AByte) { return left + metric.SelectionLength(TColumnType::ctOpcode, 0, AByte - 1); };
    // Groups are four bytes wide and alternate, so bytes 0 to 3 and 8 to 11 are filled while 4 to
    // 7 and 12 to 15 are not.
    EXPECT_EQ(
        row1, (std::vector<TRect> { { x(0), RowTop(1), x(4), RowTop(2) }, { x(8), RowTop(1), x(12), RowTop(2) } }));
    // Nothing shaded in the description column.
    for (const TCanvasRecord* r : groups)
        EXPECT_LT(r->Rect.Right, CellLeft(TColumnType::ctDescription));
}

TEST_F(THexViewPaintTest, SelectedRowGetsOneFillPerCellAndItsAddressOnTheSelectionColour)
{
    Attach();
    Bind(64);
    // Both ends are included, so this is exactly the 16 bytes of row 1.
    View.SelectAddressRange(0x10, 0x1F);
    const THexViewColorMap& map = View.ColorMap();
    // Focus and HideSelection together choose the colour. The hidden case runs without focus, so
    // it does not settle how a focused view treats HideSelection.
    struct {
        const char* Name;
        bool Focused;
        bool HideSelection;
        TColor Expected;
    } const cases[] = {
        { "focused", true, false, map.SelectColor() },
        { "unfocused", false, false, map.SelectInactiveColor() },
        { "hidden", false, true, map.BackgroundColor() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.HasFocus = c.Focused;
        View.SetHideSelection(c.HideSelection);
        auto canvas = PaintAll();
        const TAbstractTextMetric& metric = *View.TextMetric();
        for (TColumnType column : { TColumnType::ctOpcode, TColumnType::ctDescription }) {
            std::vector<TRect> fills;
            // Group shading is still on in this test, so fills are picked by colour. One remaining
            // rectangle then shows that the selection is a single fill and not one per byte or
            // group.
            for (const TCanvasRecord* r : CellFills(*canvas, 1, column))
                if (r->Brush.Color == c.Expected)
                    fills.push_back(r->Rect);
            const int32_t left = CellLeft(column);
            if (c.Expected == map.BackgroundColor())
                continue; // the selection fill then looks like the background
            // The fill covers the whole row but never runs past the cell.
            const int32_t right = std::min(left + metric.SelectionLength(column, 0, 15),
                left + View.Header().GetColWidth(column) - 2 * View.TextMargin());
            EXPECT_EQ(fills, (std::vector<TRect> { { left, RowTop(1), right, RowTop(2) } }));
        }
        // The address is checked through the brush of its own text call: with a solid brush the
        // text paints its background itself.
        const TCanvasRecord* address = FindTextAt(*canvas, u"00000010");
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->Brush.Style, TBrushStyle::bsSolid);
        EXPECT_EQ(address->Brush.Color, c.Expected);
        EXPECT_EQ(address->Format, uint32_t(DT_RIGHT));
        // Row 2 is not selected, so its address must keep the normal background in all three
        // cases.
        const TCanvasRecord* other = FindTextAt(*canvas, u"00000020");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Brush.Color, map.BackgroundColor());
    }
}

TEST_F(THexViewPaintTest, ExtraSelectionBlendsWithTheSelectionDimmingWhatWasThere)
{
    Attach();
    Bind(64);
    // Without group shading the fills found in row 1 come from the two selections alone.
    View.SetSeparateGroupByColor(false);
    // The blend is expected to use the active selection colour, which applies only with focus.
    Host.HasFocus = true;
    const TColor s = RGB(200, 100, 50);
    const TColor x = RGB(10, 220, 90);
    View.ColorMap().SetSelectColor(s);
    View.Selections().Add(1, 0x10, 0x17, x);
    // The extra selection covers bytes 0 to 7 of the row and the normal one bytes 4 to 11. They
    // overlap in bytes 4 to 7, which gives three stretches: x alone, the blend, s alone.
    View.SelectAddressRange(0x14, 0x1B);
    auto canvas = PaintAll();
    // The extra colour is first dimmed to 150/255 and then averaged with the selection colour. For
    // red, 10 becomes 6 and (200 + 6) / 2 is 103; green gives (100 + 129) / 2 = 114 and blue (50 +
    // 53) / 2 = 51. MulDiv rounds, but the halving drops the remainder, so the painter must round
    // in the same places to match.
    const auto mix = [](uint8_t AS, uint8_t AX) { return uint8_t((AS + MulDiv(AX, 150, 255)) / 2); };
    const TColor blend
        = RGB(mix(GetRValue(s), GetRValue(x)), mix(GetGValue(s), GetGValue(x)), mix(GetBValue(s), GetBValue(x)));
    const TAbstractTextMetric& metric = *View.TextMetric();
    const int32_t left = CellLeft(TColumnType::ctOpcode);
    const auto at = [&](int32_t AByte) { return left + metric.SelectionLength(TColumnType::ctOpcode, 0, AByte - 1); };
    std::vector<std::pair<TRect, TColor>> fills;
    for (const TCanvasRecord* r : CellFills(*canvas, 1, TColumnType::ctOpcode))
        fills.emplace_back(r->Rect, r->Brush.Color);
    const int32_t top = RowTop(1), bottom = RowTop(2);
    EXPECT_EQ(fills,
        (std::vector<std::pair<TRect, TColor>> { { { at(0), top, at(4), bottom }, x },
            { { at(4), top, at(8), bottom }, blend }, { { at(8), top, at(12), bottom }, s } }));
}

TEST_F(THexViewPaintTest, BlackExtraSelectionsAreLeftUnfilled)
{
    Attach();
    Bind(64);
    View.SetSeparateGroupByColor(false);
    // Black counts as no fill for an extra selection. Group shading is off, so a fill found in
    // either column could only come from this entry.
    View.Selections().Add(1, 0x10, 0x17, clBlack);
    auto canvas = PaintAll();
    EXPECT_TRUE(CellFills(*canvas, 1, TColumnType::ctOpcode).empty());
    EXPECT_TRUE(CellFills(*canvas, 1, TColumnType::ctDescription).empty());
}

TEST_F(THexViewPaintTest, TextOverADarkBlendTakesTheLightContrastColourUpToTheColourChange)
{
    Attach();
    Bind(64);
    View.SetSeparateGroupByColor(false);
    const THexViewColorMap& map = View.ColorMap();
    // Text and extra selection are both dark here, which forces the painter to leave the normal
    // text colour for the light contrast one.
    View.ColorMap().SetTextColor(RGB(20, 20, 20));
    View.Selections().Add(1, 0x10, 0x13, RGB(30, 30, 60));
    auto canvas = PaintAll();
    std::vector<const TCanvasRecord*> tokens;
    // The limits on X keep out the address and the description, which are drawn on the same row.
    for (const TCanvasRecord* r : canvas->OpsOf(TCanvasOp::ExtTextOut))
        if (r->From.Y == RowTop(1) && r->From.X >= CellLeft(TColumnType::ctOpcode)
            && r->From.X < CellLeft(TColumnType::ctDescription) - 8)
            tokens.push_back(r);
    ASSERT_EQ(tokens.size(), 2u);
    // The coloured bytes 0x10 to 0x13 make eight digits, and the other twelve bytes of the row
    // make 24. The second token therefore starts after characters 0 to 7.
    EXPECT_EQ(tokens[0]->Text, u"10111213");
    EXPECT_EQ(tokens[0]->Font.Color, map.SelectTextContrastLightColor());
    EXPECT_EQ(tokens[1]->Text.size(), 24u);
    EXPECT_EQ(tokens[1]->Font.Color, map.TextColor());
    EXPECT_EQ(tokens[1]->From.X,
        CellLeft(TColumnType::ctOpcode) + View.TextMetric()->CharLength(TColumnType::ctOpcode, 0, 7));
}

TEST_F(THexViewPaintTest, TokenHandlerThatDrawsTakesOverTheTokenStyling)
{
    Attach();
    Bind(64);
    View.SetSeparateGroupByColor(false);
    View.ColorMap().SetTextColor(RGB(20, 20, 20));
    View.Selections().Add(1, 0x10, 0x13, RGB(30, 30, 60));
    int changes = 0;
    // The handler draws a bar two pixels wide in the first token of row 1 and leaves the length
    // alone. Drawing by itself is enough to switch off the painter's own styling, so neither the
    // split nor the light text colour of the dark blend test appears.
    View.SetOnDrawToken([&](TObject*, TCanvas& canvas, const TDrawParam& p, const TRect& r, const char16_t*, int32_t&) {
        if (p.RowIndex == 1 && p.Column == TColumnType::ctOpcode && p.CharIndex == 0)
            canvas.FillRect(TRect { r.Left, r.Top, r.Left + 2, r.Bottom });
    });
    // The canvas is created here and not by PaintAll, because the change handler has to be in
    // place before painting starts.
    auto canvas = Host.CreatePaintCanvas();
    canvas->OnChange = [&] { ++changes; };
    View.Paint(*canvas);
    const TCanvasRecord* whole = FindTextAt(*canvas, u"101112131415161718191A1B1C1D1E1F");
    ASSERT_NE(whole, nullptr) << "the token is not split at the colour change";
    EXPECT_EQ(whole->Font.Color, RGB(20, 20, 20));
    // One change is expected per record. A painter that put its own handler on the canvas to
    // notice drawing, and did not pass the call on, would leave this count short.
    EXPECT_EQ(changes, int(canvas->Records.size())) << "the canvas's own handler still hears every drawing";
}

TEST_F(THexViewPaintTest, LightBlendUnderDarkTextKeepsTheTextWhole)
{
    Attach();
    Bind(64);
    View.ColorMap().SetTextColor(RGB(20, 20, 20));
    // The same four bytes are coloured as in the dark blend test, but dark text stays readable on
    // this light colour. The background still changes after byte 0x13, and the 32 digits must come
    // out as one token regardless.
    View.Selections().Add(1, 0x10, 0x13, RGB(250, 250, 200));
    auto canvas = PaintAll();
    const TCanvasRecord* text = FindTextAt(*canvas, u"101112131415161718191A1B1C1D1E1F");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Font.Color, RGB(20, 20, 20));
}

TEST_F(THexViewPaintTest, TokenHandlerSplitsTextAndItsStyleLastsOneToken)
{
    Attach();
    Bind(64);
    std::vector<TDrawParam> params;
    // The length is passed by reference. Setting it to 2 cuts the token there, and the painter
    // calls again for the rest, so the 32 digits of row 1 take 16 calls. For other rows and
    // columns the handler returns before touching it.
    View.SetOnDrawToken(
        [&](TObject*, TCanvas& canvas, const TDrawParam& p, const TRect&, const char16_t*, int32_t& len) {
            if (p.Column != TColumnType::ctOpcode || p.RowIndex != 1)
                return;
            params.push_back(p);
            len = 2;
            // ValueOffset counts bytes within the row and CharIndex counts characters, so byte
            // 0x13 has offset 3 and starts at character 6.
            if (p.ValueOffset == 3) {
                canvas.Font().SetColor(clRed);
                canvas.Font().SetStyle(fsBold);
            }
        });
    auto canvas = PaintAll();
    ASSERT_EQ(params.size(), 16u);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(params[size_t(i)].AddrVA, 0x10 + i);
        EXPECT_EQ(params[size_t(i)].CharIndex, 2 * i);
        EXPECT_EQ(params[size_t(i)].ValueOffset, i);
    }
    const TCanvasRecord* red = FindTextAt(*canvas, u"13");
    const TCanvasRecord* next = FindTextAt(*canvas, u"14");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(red->Font.Color, clRed);
    EXPECT_EQ(red->Font.Style, fsBold);
    // The handler changes the font only for offset 3 and never restores it. The painter has to set
    // the font again for each token, or the rest of the row would stay red and bold.
    EXPECT_EQ(next->Font.Color, View.ColorMap().TextColor());
    EXPECT_EQ(next->Font.Style, 0);
    EXPECT_EQ(
        next->From.X, CellLeft(TColumnType::ctOpcode) + View.TextMetric()->CharLength(TColumnType::ctOpcode, 0, 7));
}

TEST_F(THexViewPaintTest, HeaderShowsOffsetsOrTheModeName)
{
    Attach();
    Bind(64);
    View.SetByteViewMode(TByteViewMode::bvmHex16);
    auto canvas = PaintAll();
    // Sixteen bytes in units of two give eight offsets, 0 to 0E, each written with four digits
    // like the values below them: 32 characters in all.
    const TCanvasRecord* offsets = FindTextAt(*canvas, u"00000002000400060008000A000C000E");
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->From, (TPoint { CellLeft(TColumnType::ctOpcode), 0 }));
    // The header uses the same character advances as the row text, which keeps each offset above
    // its value.
    const int32_t* advances = View.TextMetric()->CharPointer(TColumnType::ctOpcode, 0);
    EXPECT_EQ(offsets->Dx, std::vector<int32_t>(advances, advances + 32));
    EXPECT_EQ(offsets->Font.Color, View.ColorMap().HeaderTextColor());

    View.SetByteViewMode(TByteViewMode::bvmAddress);
    canvas = PaintAll();
    const TCanvasRecord* value = FindTextAt(*canvas, u"Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Format, uint32_t(DT_LEFT));

    View.SetByteViewMode(TByteViewMode::bvmText);
    canvas = PaintAll();
    // Searching for a blank name would prove nothing, so the name is checked first.
    ASSERT_FALSE(View.Encoder().DisplayName().empty());
    EXPECT_NE(FindTextAt(*canvas, View.Encoder().DisplayName()), nullptr);

    const TCanvasRecord* address = FindTextAt(*canvas, u"Address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->Format, uint32_t(DT_RIGHT));
    EXPECT_EQ(FindTextAt(*canvas, u"Description")->Format, uint32_t(DT_LEFT));
}

TEST_F(THexViewPaintTest, BookmarkBoxSitsInTheWorkSpaceWithItsDigit)
{
    Attach();
    Bind(64);
    // Setting one more bit adds a column and keeps the ones already shown.
    View.Header().SetColumns(TKvHexViewColumnTypes(uint8_t(View.Header().Columns().Bits() | 2)));
    // Bookmark 3 goes to address 0x10, so its box is expected in row 1 with the digit 3.
    View.SetBookMark(3, 0x10);
    const THexViewColorMap& map = View.ColorMap();
    auto canvas = PaintAll();
    auto boxes = canvas->OpsOf(TCanvasOp::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    const int32_t left = int32_t(View.ScrollOffset().X) + View.TextMargin();
    const int32_t top = RowTop(1);
    // The box is 14 pixels wide and 13 high, inset within the 16 by 16 square at the left of the
    // row.
    EXPECT_EQ(boxes[0]->Rect, (TRect { left + 1, top + 1, left + 16 - 1, top + 16 - 2 }));
    EXPECT_EQ(boxes[0]->Brush.Color, map.BookmarkBackgroundColor());
    EXPECT_EQ(boxes[0]->Pen.Color, map.BookmarkBorderColor());
    const TCanvasRecord* digit = FindTextAt(*canvas, u"3");
    ASSERT_NE(digit, nullptr);
    EXPECT_EQ(digit->Rect, (TRect { left + 4, top - 1, left + 20, top + 15 }));
    EXPECT_EQ(digit->Font.Color, map.BookmarkTextColor());
    // The digit's rectangle runs from left + 4 to left + 20, past the right edge of the box. A
    // solid brush would paint over the border there.
    EXPECT_EQ(digit->Brush.Style, TBrushStyle::bsClear);
    // Marks come after the rows and before the header.
    EXPECT_GT(IndexOf(*canvas, boxes[0]), IndexOf(*canvas, FindTextAt(*canvas, u"00000030")));
    EXPECT_LT(IndexOf(*canvas, boxes[0]), IndexOf(*canvas, FindTextAt(*canvas, u"Address")));

    // The bookmark is not cleared. Only the column goes, and the box has to go with it.
    View.Header().SetColumns(TKvHexViewColumnTypes { TColumnType::ctAddress, TColumnType::ctOpcode });
    EXPECT_TRUE(PaintAll()->OpsOf(TCanvasOp::Rectangle).empty());
}

TEST_F(THexViewPaintTest, CaretIsABlockCellDrawnLast)
{
    Attach();
    Bind(64);
    View.SetReadOnly(false);
    View.SetCaretPos(TColumnType::ctOpcode, 2, 3);
    // These two conditions are checked first, so that a caret that was never switched on is
    // reported here and not as a wrong last record.
    ASSERT_TRUE(View.CaretPosData().Showed);
    ASSERT_TRUE(View.CaretPosData().Enabled);
    auto canvas = PaintAll();
    // The caret cell is opaque and repeats the character under it, so it has to come after the row
    // text to stay visible.
    const TCanvasRecord& caret = canvas->Records.back();
    ASSERT_EQ(caret.Op, TCanvasOp::ExtTextOut);
    EXPECT_EQ(caret.Text, u"1"); // the second digit of byte 0x21
    // Character 3 starts after characters 0 to 2, hence the length of that range.
    const int32_t x = CellLeft(TColumnType::ctOpcode) + View.TextMetric()->CharLength(TColumnType::ctOpcode, 0, 2);
    EXPECT_EQ(caret.From, (TPoint { x, RowTop(2) }));
    EXPECT_EQ(caret.Rect, (TRect { x, RowTop(2), x + 8, RowTop(3) }));
    EXPECT_TRUE(caret.Opaque());
    EXPECT_TRUE(caret.Dx.empty());
    EXPECT_EQ(caret.Brush.Color, View.ColorMap().CaretColor());
    EXPECT_EQ(caret.Font.Color, View.ColorMap().CaretTextColor());

    // The hidden phase of the blinking draws no caret.
    View.Timer(0);
    EXPECT_NE(PaintAll()->Records.back().Brush.Color, View.ColorMap().CaretColor());
}

TEST_F(THexViewPaintTest, CaretPastTheRowTextHasNoCell)
{
    Attach();
    Bind(20);
    View.SetReadOnly(false);
    View.SetCaretPos(TColumnType::ctOpcode, 1, 8); // row 1 has four bytes, eight characters
    // The position itself is accepted and the caret counts as shown. Without this check the loop
    // below would also pass for a caret that was simply off.
    ASSERT_TRUE(View.CaretPosData().Showed);
    auto canvas = PaintAll();
    for (const TCanvasRecord* r : canvas->OpsOf(TCanvasOp::ExtTextOut))
        EXPECT_NE(r->Brush.Color, View.ColorMap().CaretColor());
}

TEST_F(THexViewPaintTest, RepaintBelowTheHeaderDrawsOnlyTheRowsOfItsBand)
{
    Attach();
    Bind(20 * 16);
    // Below the 16 pixel header, row 1 covers 32 to 48 and row 2 covers 48 to 64, so the band from
    // 40 to 60 cuts both. Row 3 starts at 64, outside it.
    auto canvas = PaintClip(TRect { 0, 40, 640, 60 });
    std::vector<std::u16string> addresses;
    // The header title is right-aligned too and is not filtered out, so a header painted by
    // mistake would also show up in this list.
    for (const TCanvasRecord* r : canvas->OpsOf(TCanvasOp::DrawText))
        if (r->Format == uint32_t(DT_RIGHT))
            addresses.push_back(r->Text);
    // Rows 1 and 2 meet the band; the next row follows as for a row cut by the bottom edge.
    EXPECT_EQ(addresses, (std::vector<std::u16string> { u"00000010", u"00000020", u"00000030" }));
    EXPECT_EQ(FindTextAt(*canvas, u"Address"), nullptr);
    EXPECT_TRUE(Fills(*canvas, View.ColorMap().HeaderBackgroundColor()).empty());
}

TEST_F(THexViewPaintTest, FullRepaintDrawsTheVisibleRowsPlusOneThenTheHeader)
{
    Attach();
    Bind(64 * 16);
    Host.Height = 100;
    // The height changes after the view was attached, so the view has to be told to take it over.
    View.Resize();
    auto canvas = PaintAll();
    // The header leaves 84 pixels. Rows 0 to 4 fill 16 to 96, and row 5 starts at 96.
    std::vector<std::u16string> addresses;
    for (const TCanvasRecord* r : canvas->OpsOf(TCanvasOp::DrawText))
        if (r->Format == uint32_t(DT_RIGHT) && r->Text != u"Address")
            addresses.push_back(r->Text);
    // 100 px: header, rows 0..4 partly or wholly visible, one more below.
    EXPECT_EQ(addresses,
        (std::vector<std::u16string> { u"00000000", u"00000010", u"00000020", u"00000030", u"00000040", u"00000050" }));
    const TCanvasRecord* header = FindTextAt(*canvas, u"Address");
    ASSERT_NE(header, nullptr);
    // Painting the header after the rows keeps a row that is scrolled partly under it from
    // covering the titles.
    EXPECT_GT(IndexOf(*canvas, header), IndexOf(*canvas, FindTextAt(*canvas, u"00000050")));
}

TEST_F(THexViewPaintTest, HiddenHeaderStartsRowZeroAtTheTop)
{
    Attach();
    Bind(64);
    View.Header().SetVisible(false);
    auto canvas = PaintAll();
    const TCanvasRecord* first = FindTextAt(*canvas, u"00000000");
    ASSERT_NE(first, nullptr);
    // With the header shown, row 0 would start at 16.
    EXPECT_EQ(first->Rect.Top, 0);
    EXPECT_EQ(FindTextAt(*canvas, u"Address"), nullptr);
}

TEST_F(THexViewPaintTest, HandledBackgroundSkipsTheSelectionButNotTheText)
{
    Attach();
    Bind(64);
    Host.HasFocus = true;
    View.SelectAddressRange(0x10, 0x1F);
    std::vector<TColumnType> columns;
    View.SetOnDrawColumnBackground([&](TObject*, TCanvas&, const TDrawParam& p, const TRect&, bool& handled) {
        if (p.RowIndex == 1)
            columns.push_back(p.Column);
        // The flag is set for all rows, while the list above records row 1 alone, so that it shows
        // the order of events within a single row.
        handled = p.Column == TColumnType::ctOpcode;
    });
    auto canvas = PaintAll();
    EXPECT_TRUE(CellFills(*canvas, 1, TColumnType::ctOpcode).empty());
    // Handling the background must not suppress the values: the digits of the selected row are
    // still drawn, as one token.
    EXPECT_NE(FindTextAt(*canvas, u"101112131415161718191A1B1C1D1E1F"), nullptr);
    // No comment column, an empty comment: no event for it.
    EXPECT_EQ(columns,
        (std::vector<TColumnType> {
            TColumnType::ctNone, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription }));
}

} // namespace
