// Cost of drawing one full 1280 x 900 frame of hex rows on the QPainter surface: 55 rows of
// three text runs (values, characters, address) at fixed advances, as the row painter emits them.
#include "BenchMain.h"
#include "platform/TQtCanvas.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

constexpr int Rows = 55;
constexpr int RunLengths[] = { 48, 32, 16 };
// In pixels: at 8 per character the runs cover 150 to 534, 560 to 816 and 0 to 128, so none
// overlaps another.
constexpr int RunLefts[] = { 150, 560, 0 };

// Holds 48 characters, enough for the longest run; shorter runs draw a prefix of the same text, so
// no entry of RunLengths may exceed 48.
struct Frame {
    std::u16string Text;
    std::vector<int32_t> Dx;

    Frame()
    {
        const char16_t digits[] = u"0123456789ABCDEF";
        // 7 and 16 share no factor, so the text goes 0, 7, E, 5 and on through all sixteen digits
        // before repeating.
        for (int i = 0; i < 48; ++i)
            Text += digits[(i * 7) % 16];
        Dx.assign(Text.size(), 8);
    }
};

void DrawFrame(TQtCanvas& ACanvas, const Frame& AFrame, bool AOpaque)
{
    const int32_t rowHeight = 16;
    for (int r = 0; r < Rows; ++r) {
        int32_t y = r * rowHeight;
        for (size_t k = 0; k < std::size(RunLengths); ++k) {
            if (AOpaque)
                ACanvas.Brush().SetColor(k == 1 ? clHighlight : clWindow);
            else
                ACanvas.Brush().Style = TBrushStyle::bsClear;
            ACanvas.Font().SetColor(k == 1 ? clHighlightText : clWindowText);
            int32_t x = RunLefts[k];
            // Exactly the run's cell: the values of row 2 get 150, 32, 534, 48.
            TRect clip { x, y, x + RunLengths[k] * 8, y + rowHeight };
            ACanvas.ExtTextOut(x, y, clip, AFrame.Text.data(), RunLengths[k], AFrame.Dx.data());
        }
    }
}

void RunFrames(benchmark::State& AState, bool AOpaque)
{
    QImage image(1280, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Built outside the timed loop, so only drawing is measured.
    Frame frame;
    TQtCanvas canvas(image);
    canvas.Font().SetName(u"Consolas");
    canvas.Font().SetHeight(-13);
    for (auto _ : AState) {
        DrawFrame(canvas, frame, AOpaque);
        benchmark::ClobberMemory();
    }
    // 55 * 96 = 5280; the lengths repeat RunLengths and must change with it.
    AState.counters["chars/frame"] = Rows * (48 + 32 + 16);
    // The rate divides millions of frames by seconds and the inversion turns that into
    // microseconds per frame: 1000 frames in 0.5 s give 0.002, inverted 500.
    AState.counters["us/frame"] = benchmark::Counter(
        double(AState.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameOpaqueText(benchmark::State& AState)
{
    RunFrames(AState, true);
}
BENCHMARK(BM_FrameOpaqueText)->Unit(benchmark::kMicrosecond);

void BM_FrameTransparentText(benchmark::State& AState)
{
    RunFrames(AState, false);
}
BENCHMARK(BM_FrameTransparentText)->Unit(benchmark::kMicrosecond);

// Measuring a row's worth of text, as the view does when the font changes.
void BM_TextExtent(benchmark::State& AState)
{
    auto canvas = TQtCanvas::CreateMeasureCanvas();
    std::u16string text(64, u'W');
    for (auto _ : AState)
        benchmark::DoNotOptimize(canvas->TextExtent(text));
}
BENCHMARK(BM_TextExtent);

} // namespace

int main(int argc, char** argv)
{
    // Qt fonts need a live application object, which BENCHMARK_MAIN would not create.
    return RunQtBenchmarks<QApplication>(argc, argv);
}
