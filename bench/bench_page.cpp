// What a user feels on files far larger than memory, measured on the real document page: open and
// first frame, a typed edit, a far jump and a page of scrolling, each with the repaint it causes
// (1280 x 900, QPainter into a QImage). Their baselines run in the same process: one pread of
// 64 MiB from the page cache, and a full frame painted again with no I/O.
#include "BenchFiles.h"
#include "BenchPage.h"
#include "BenchMain.h"

#include "app/uDataFrame.h"
#include "document/uDataStream.h"
#include "platform/TQtCanvas.h"
#include "platform/THexViewWidget.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

using namespace benchpage;

// Opening a 64 GiB file and painting its first frame, which fills the shown window and the
// window of stored bytes the change marks compare against. The page opens one file after another,
// so the new windows reuse the blocks of the ones the last file left; AFreshMemory throws those
// blocks away before each open, as the first open after starting the program finds it.
void OpenFirstFrame(benchmark::State& AState, bool AFreshMemory)
{
    const std::string path = benchfiles::SparseFile("sparse_64g.bin", 64 * GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    for (auto _ : AState) {
        if (AFreshMemory) {
            AState.PauseTiming();
            page.Page().Close();
            TBufferedStream::ReleaseSpareWindows();
            AState.ResumeTiming();
        }
        page.Open(path);
        page.Paint();
    }
}

void MetricOpenFirstFrame(benchmark::State& AState)
{
    OpenFirstFrame(AState, false);
}

void MetricOpenFirstFrameFreshMemory(benchmark::State& AState)
{
    OpenFirstFrame(AState, true);
}

// One typed hex digit in a 4 GiB file scrolled to its middle: the edit empties the shown window,
// and the repaint refills it with the history laid over it.
void MetricEditKeystroke(benchmark::State& AState)
{
    const std::string path = benchfiles::SparseFile("sparse_4g_0.bin", 4 * GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    page.OpenAt(path, 2 * GiB);
    for (auto _ : AState) {
        // The character of a typed key, handed to the view as the window's key handler does.
        char16_t key = u'5';
        page.View().KeyPress(key);
        page.Paint();
    }
    if (!page.Page().UndoPresent())
        AState.SkipWithError("the keystroke made no edit");
}

// FocusOnAddress 40 GiB away and back in a 64 GiB file; each jump refills both windows.
void MetricJumpFar(benchmark::State& AState)
{
    const std::string path = benchfiles::SparseFile("sparse_64g.bin", 64 * GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    const int64_t near = 1 * GiB, far = near + 40 * GiB;
    page.OpenAt(path, near);
    bool there = false;
    for (auto _ : AState) {
        there = !there;
        page.View().FocusOnAddress(there ? far : near, TCaretChangeMode::ccmSetNewSelection);
        page.Paint();
    }
}

// A page of scrolling through the scroll bar, inside the window that is already filled.
void MetricScrollPage(benchmark::State& AState)
{
    const std::string path = benchfiles::SparseFile("sparse_4g_0.bin", 4 * GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    page.OpenAt(path, 2 * GiB);
    const int64_t firstRow = page.View().CurrentVisibleRow();
    for (auto _ : AState) {
        page.View().Scroll(TScrollBarKind::sbVertical, TScrollCode::scPageDown, 0);
        page.Paint();
    }
    const int64_t pages = int64_t(AState.iterations());
    if (page.View().CurrentVisibleRow() <= firstRow && pages > 0)
        AState.SkipWithError("the view did not scroll");
    // Every frame must have come from the window filled before timing.
    if ((page.View().CurrentVisibleRow() - firstRow) * page.View().BytesInRow() >= WindowSize / 2)
        AState.SkipWithError("scrolled out of the window");
}

// The same full frame painted again: the view's drawing with the windows already filled.
void BaselineFullFramePaint(benchmark::State& AState)
{
    const std::string path = benchfiles::SparseFile("sparse_4g_0.bin", 4 * GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    page.OpenAt(path, 2 * GiB);
    for (auto _ : AState)
        page.Paint();
}

} // namespace

BENCHMARK(BaselinePread64MiB)->Name("Baseline/Pread64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricOpenFirstFrame)->Name("Metric/OpenFirstFrame")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricOpenFirstFrameFreshMemory)->Name("Metric/OpenFirstFrameFreshMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricEditKeystroke)->Name("Metric/EditKeystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricJumpFar)->Name("Metric/JumpFar")->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineFullFramePaint)->Name("Baseline/FullFramePaint")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricScrollPage)->Name("Metric/ScrollPage")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
