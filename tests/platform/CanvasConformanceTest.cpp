// What every drawing surface must agree on, run against the recording canvas of the tests and
// the QPainter canvas: state flow, change notifications, pen position and fixed-pitch measuring.
#include "platform/TQtCanvas.h"
#include "tests/support/RecordingCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// One drawing surface under test: a label and a factory that builds a canvas over the image the
// fixture owns. A new surface joins all the tests by getting an entry in Kinds.
struct CanvasKind {
    const char* Name;
    std::function<std::unique_ptr<TCanvas>(QImage&)> Create;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CanvasKind; without it a failing parameter would be printed as raw bytes.
void PrintTo(const CanvasKind& AKind, std::ostream* AOut)
{
    *AOut << AKind.Name;
}

const CanvasKind Kinds[] = {
    { "Recording", [](QImage&) -> std::unique_ptr<TCanvas> { return std::make_unique<RecordingCanvas>(); } },
    { "Qt", [](QImage& image) -> std::unique_ptr<TCanvas> { return std::make_unique<TQtCanvas>(image); } },
};

class CanvasConformanceTest : public ::testing::TestWithParam<CanvasKind>
{
protected:
    void SetUp() override
    {
        Image.fill(Qt::white);
        Canvas = GetParam().Create(Image);
        // Attached after the canvas is built, so the count starts with what the test itself does.
        Canvas->OnChange = [this] { ++Changes; };
    }

    // Declared before Canvas because members are destroyed in reverse order: the image must
    // outlive the canvas created on it.
    QImage Image { 64, 64, QImage::Format_ARGB32_Premultiplied };
    std::unique_ptr<TCanvas> Canvas;
    int Changes = 0;
};

TEST_P(CanvasConformanceTest, GivingTheBrushAColourMakesItSolid)
{
    // Starting from a clear brush makes sure the solid style checked below comes from SetColor and
    // not from a default.
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->Brush().SetColor(clRed);
    EXPECT_EQ(Canvas->Brush().Style, TBrushStyle::bsSolid);
    EXPECT_EQ(Canvas->Brush().Color, clRed);
}

TEST_P(CanvasConformanceTest, EveryDrawingOperationRaisesOnChangeOnce)
{
    const char16_t text[] = u"AB";
    const int32_t dx[] = { 8, 8 };
    const std::pair<const char*, std::function<void(TCanvas&)>> ops[] = {
        { "FillRect",
            [](TCanvas& c) {
                c.FillRect({ 1, 1, 5, 5 });
            } },
        { "Rectangle",
            [](TCanvas& c) {
                c.Rectangle({ 1, 1, 5, 5 });
            } },
        { "LineTo", [](TCanvas& c) { c.LineTo(10, 0); } },
        { "PatBlt",
            [](TCanvas& c) {
                c.PatBlt({ 1, 1, 5, 5 });
            } },
        { "ExtTextOut",
            [&](TCanvas& c) {
                c.ExtTextOut(0, 0, { 0, 0, 30, 20 }, text, 2, dx);
            } },
        { "ExtTextOut clear brush",
            [&](TCanvas& c) {
                // All the operations share one canvas, so the brush is still clear when DrawText
                // and TextOut run; reordering the entries changes what they cover.
                c.Brush().Style = TBrushStyle::bsClear;
                c.ExtTextOut(0, 0, { 0, 0, 30, 20 }, text, 2, nullptr);
            } },
        { "DrawText",
            [](TCanvas& c) {
                c.DrawText(u"Hello", { 0, 0, 60, 20 }, DT_CENTER);
            } },
        { "TextOut", [](TCanvas& c) { c.TextOut(2, 2, u"x"); } },
    };
    for (const auto& [name, op] : ops) {
        // Reset before each operation, so a count of 1 belongs to that operation alone and a
        // failure names it.
        Changes = 0;
        op(*Canvas);
        EXPECT_EQ(Changes, 1) << name;
    }
}

TEST_P(CanvasConformanceTest, StateChangesAndMeasuringRaiseNoOnChange)
{
    Canvas->Brush().SetColor(clBlue);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->Pen().Color = clRed;
    Canvas->Pen().Style = TPenStyle::psDot;
    Canvas->Pen().Width = 3;
    Canvas->Font().SetColor(clGreen);
    Canvas->Font().SetStyle(fsBold);
    Canvas->Font().SetHeight(-20);
    Canvas->MoveTo(3, 4);
    Canvas->TextExtent(u"measure");
    EXPECT_EQ(Changes, 0);
}

TEST_P(CanvasConformanceTest, LineToMovesThePenToItsEndPoint)
{
    Canvas->MoveTo(5, 6);
    EXPECT_EQ(Canvas->PenPos(), (TPoint { 5, 6 }));
    Canvas->LineTo(20, 6);
    EXPECT_EQ(Canvas->PenPos(), (TPoint { 20, 6 }));
    // Starts where the previous line ended; one horizontal and one vertical line show that both
    // coordinates follow.
    Canvas->LineTo(20, 30);
    EXPECT_EQ(Canvas->PenPos(), (TPoint { 20, 30 }));
}

TEST_P(CanvasConformanceTest, TheViewFontMeasuresFixedPitch)
{
    for (int32_t height : { -12, -18, -27 }) {
        Canvas->Font().SetHeight(height);
        TSize w = Canvas->TextExtent(u"W");
        EXPECT_GT(w.cx, 0) << height;
        EXPECT_GT(w.cy, 0) << height;
        EXPECT_EQ(Canvas->TextExtent(u"i").cx, w.cx) << height;
        // The width must scale exactly, with no rounding across the run: a cell of 7 gives 112 for
        // these 16 characters.
        EXPECT_EQ(Canvas->TextExtent(u"0123456789ABCDEF").cx, 16 * w.cx) << height;
        // Empty text still has the height of a line.
        EXPECT_EQ(Canvas->TextExtent(u"").cy, w.cy) << height;
    }
}

TEST_P(CanvasConformanceTest, BoldTextKeepsTheCellWidth)
{
    // Measured before the style changes, as the reference for the bold width.
    int32_t plain = Canvas->TextWidth(u"00");
    Canvas->Font().SetStyle(fsBold);
    EXPECT_EQ(Canvas->TextWidth(u"00"), plain);
}

// The label becomes the end of the test name, as in
// Canvases/CanvasConformanceTest.BoldTextKeepsTheCellWidth/Qt, so labels must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Canvases, CanvasConformanceTest, ::testing::ValuesIn(Kinds),
    [](const ::testing::TestParamInfo<CanvasKind>& info) { return std::string(info.param.Name); });

} // namespace
