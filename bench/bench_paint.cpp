// What a full frame of the hex view costs: 1280 x 900 pixels of 16-byte rows (work space,
// address, values, text) in bvmHex8 and bvmFloat64, painted on the tests' recording canvas (the
// view's own work plus recording) and on a QPainter into a QImage (what the screen pays).
#include "BenchMain.h"
#include "platform/TQtCanvas.h"
#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int32_t FrameWidth = 1280;
constexpr int32_t FrameHeight = 900;

// The fake window, measuring text with Qt's fonts when the frame is painted by Qt.
class BenchHost : public FakeHost
{
public:
    explicit BenchHost(bool AQtFonts)
        : FakeHost(FrameWidth, FrameHeight)
        , FQtFonts(AQtFonts)
    {
    }
    std::unique_ptr<TCanvas> CreateMeasureCanvas() override
    {
        if (FQtFonts)
            return TQtCanvas::CreateMeasureCanvas();
        return FakeHost::CreateMeasureCanvas();
    }

private:
    bool FQtFonts;
};

// A view over 1 MiB of varied bytes, scrolled into the middle, every column fitted.
struct PaintSetup {
    PaintSetup(TByteViewMode AMode, bool AQtFonts)
        : Host(AQtFonts)
    {
        Host.Client = &View;
        Host.HasFocus = true;
        View.SetHost(&Host);
        std::vector<uint8_t> bytes(1 << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 2654435761u >> 13);
        View.SetDataStream(new MemoryStream(std::move(bytes)), 0, TStreamOwnership::soOwned);
        View.Header().SetColumns(
            { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription });
        View.SetByteViewMode(AMode);
        View.FitColumnsToBestSize();
        View.ScrollToRow(1000);
        View.SelectAddressRange(1010 * 16 + 3, 1014 * 16 + 9);
        View.SetBookMark(1, 1005 * 16);
    }

    BenchHost Host;
    TKvHexView View;
};

void PaintOnRecordingCanvas(benchmark::State& AState, TByteViewMode AMode)
{
    PaintSetup setup(AMode, false);
    auto canvas = setup.Host.CreatePaintCanvas();
    for (auto _ : AState) {
        canvas->Clear();
        setup.View.Paint(*canvas);
        benchmark::DoNotOptimize(canvas->Records.data());
    }
    AState.counters["ops"] = double(canvas->Records.size());
}

void PaintOnQImage(benchmark::State& AState, TByteViewMode AMode)
{
    PaintSetup setup(AMode, true);
    QImage image(FrameWidth, FrameHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : AState) {
        TQtCanvas canvas(image);
        setup.View.Paint(canvas);
    }
    benchmark::DoNotOptimize(image.constBits());
}

} // namespace

BENCHMARK_CAPTURE(PaintOnRecordingCanvas, Hex8, TByteViewMode::bvmHex8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintOnRecordingCanvas, Float64, TByteViewMode::bvmFloat64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintOnQImage, Hex8, TByteViewMode::bvmHex8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintOnQImage, Float64, TByteViewMode::bvmFloat64)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
