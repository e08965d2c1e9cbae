// A view that substitutes its own row model through the factory: comments, row colours and
// small row separators reach the painting.
#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/THexViewColorMap.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Every third row has a comment, a colour of its own and a separator under it.
class MarkedRows : public TRawData
{
public:
    using TRawData::TRawData;
    // Only the marked row returns text. An empty string from the other rows has to mean no
    // comment, which the count at the end of the first test checks.
    std::u16string Comment() override { return Marked() ? u"note" : u""; }
    TColor Color() override { return Marked() ? RGB(1, 2, 3) : TRawData::Color(); }
    bool DrawRowSmallSeparator() override { return Marked(); }

private:
    // Rows count from 0, so the marked ones are 1, 4, 7 and so on. The fixture's 64 bytes make
    // rows 0 to 3, which leaves row 1 as the only marked row.
    bool Marked() { return RowIndex() % 3 == 1; }
};

class MarkedRowsView : public TKvCustomHexView
{
public:
    // A virtual call made while the base class is still being constructed would not reach the
    // override of GetRawDataClass below. In this body the override is already in effect.
    MarkedRowsView() { InitializeView(); }

protected:
    std::unique_ptr<TRawData> GetRawDataClass() override { return std::make_unique<MarkedRows>(*this); }
};

class TDerivedViewTest : public ::testing::Test
{
protected:
    TDerivedViewTest()
    {
        // The host and the view point at each other. View is declared after Host and so is
        // destroyed first, while its host still exists.
        Host.Client = &View;
        View.SetHost(&Host);
        View.Header().SetColumns(
            { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctComment });
        View.SetDataStream(new MemoryStream(PatternBytes(64)), 0, TStreamOwnership::soOwned);
        // Each colour index gets its own red part, 200 for the first and one more for each next,
        // so a check on one map entry cannot pass with another entry's colour. The green of 190
        // also keeps them all apart from the row's RGB(1, 2, 3).
        for (size_t i = 0; i < HexViewColorCount; ++i)
            View.ColorMap().SetColor(THexViewColor(i), RGB(uint8_t(200 + i), 190, 180));
    }

    FakeHost Host { 800, 200 };
    MarkedRowsView View;
};

TEST_F(TDerivedViewTest, MarkedRowGetsItsCommentColourAndSeparator)
{
    auto canvas = Host.CreatePaintCanvas();
    View.Paint(*canvas);
    const THexViewColorMap& map = View.ColorMap();
    const int32_t top1 = int32_t(View.GetRowTop(1)), top2 = int32_t(View.GetRowTop(2));

    const TCanvasRecord* comment = canvas->FindText(u"note");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->From.Y, top1);
    EXPECT_EQ(comment->Font.Color, map.TextCommentColor());
    // One advance of 8 pixels for each of the four characters.
    EXPECT_EQ(comment->Dx, (std::vector<int32_t> { 8, 8, 8, 8 }));
    EXPECT_TRUE(comment->Opaque());
    EXPECT_EQ(comment->Brush.Color, map.BackgroundColor());

    // Row 1 holds bytes 0x10 to 0x1F, drawn as one run of 32 digits. The row's own colour applies
    // to the values, while the comment above keeps the map's comment colour.
    const TCanvasRecord* values = canvas->FindText(u"101112131415161718191A1B1C1D1E1F");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Font.Color, RGB(1, 2, 3));

    std::vector<const TCanvasRecord*> dotted;
    for (const TCanvasRecord* line : canvas->OpsOf(TCanvasOp::Line))
        if (line->Pen.Style == TPenStyle::psDot)
            dotted.push_back(line);
    ASSERT_EQ(dotted.size(), 1u);
    const int32_t left = View.Header().GetColWidth(TColumnType::ctWorkSpace);
    // The line starts at the right edge of the work space and lies on the last pixel line of row
    // 1, one above the top of row 2.
    EXPECT_EQ(dotted[0]->From, (TPoint { left, top2 - 1 }));
    EXPECT_EQ(dotted[0]->To, (TPoint { View.Header().Width(), top2 - 1 }));
    EXPECT_EQ(dotted[0]->Pen.Color, map.RowSeparatorColor());
    EXPECT_EQ(dotted[0]->Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(dotted[0]->Brush.Color, map.BackgroundColor());
    // Only the marked row has a comment.
    const auto texts = canvas->Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), u"note"), 1);
}

TEST_F(TDerivedViewTest, WorkSpaceShowsWhatTheQueryHandlerGives)
{
    View.SetOnQueryComment([](TObject*, int64_t addr, TColumnType col, std::u16string& text) {
        // The text is left untouched for other cells. Address 0x20 is the first byte of row 2 at
        // 16 bytes a row, hence GetRowTop(2) below.
        if (col == TColumnType::ctWorkSpace && addr == 0x20)
            text = u"*";
    });
    auto canvas = Host.CreatePaintCanvas();
    View.Paint(*canvas);
    const TCanvasRecord* mark = canvas->FindText(u"*");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Rect.Left, 2);
    EXPECT_EQ(mark->Rect.Top, int32_t(View.GetRowTop(2)));
    EXPECT_EQ(mark->Font.Color, View.ColorMap().WorkSpaceTextColor());
    EXPECT_EQ(mark->Brush.Style, TBrushStyle::bsClear);
}

} // namespace
