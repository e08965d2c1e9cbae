// What a user feels on files far larger than memory, measured on the real document page: open and
// first frame, a typed edit, a far jump and a page of scrolling, each with the repaint it causes
// (1280 x 900, QPainter into a QImage). Their baselines run in the same process: one pread of
// 64 MiB from the page cache, and a full frame painted again with no I/O. The cold rows open and
// jump in a real 4 GiB file whose pages were dropped from the page cache, against a cold pread of
// 1 MiB from it, all in wall time: waiting for the disk takes no CPU.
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

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace
{

using namespace benchpage;

// Opening a 64 GiB file and painting its first frame, which reads the pages it shows into the
// shown window and the window of stored bytes the change marks compare against. The page opens
// one file after another, so the new windows reuse the memory of the ones the last file left;
// AFreshMemory throws that memory away before each open, as the first open of the program finds it.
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

// FocusOnAddress 40 GiB away and back in a 64 GiB file; each jump moves both windows.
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

// ---- Cold reads -------------------------------------------------------------------------------

constexpr int64_t MiB = int64_t(1) << 20;
constexpr int64_t ColdFileSize = 4 * GiB;

std::string ColdFile()
{
    return benchfiles::RandomFile("cold_4g.bin", ColdFileSize);
}

// Drops every page of APath from the page cache, so the next reads wait for the disk.
void DropFromCache(const std::string& APath)
{
    const int fd = ::open(APath.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The I-th of a walk over the file in steps of a little over 1 GiB, page aligned: every place is
// far from the one before, and none comes back soon.
int64_t ColdPlace(int64_t AI)
{
    return (AI * (GiB + 37 * MiB)) % (ColdFileSize - 2 * MiB) / MiB * MiB + MiB / 2;
}

// Times AWork in wall time, dropping the file's pages before each run.
template <typename F> void ColdRuns(benchmark::State& AState, const std::string& APath, F AWork)
{
    int64_t i = 0;
    for (auto _ : AState) {
        DropFromCache(APath);
        const auto start = std::chrono::steady_clock::now();
        AWork(i++);
        AState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BaselineColdPread1MiB(benchmark::State& AState)
{
    const std::string path = ColdFile();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(size_t(MiB), 0);
    ColdRuns(AState, path, [&](int64_t AI) {
        if (::pread(fd, buffer.data(), size_t(MiB), ColdPlace(AI) - MiB / 2) != MiB)
            AState.SkipWithError("pread failed");
        benchmark::ClobberMemory();
    });
    ::close(fd);
}

void MetricColdOpenFirstFrame(benchmark::State& AState)
{
    const std::string path = ColdFile();
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    ColdRuns(AState, path, [&](int64_t) {
        page.Open(path);
        page.Paint();
    });
}

void MetricColdJumpFar(benchmark::State& AState)
{
    const std::string path = ColdFile();
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    page.OpenAt(path, 0);
    ColdRuns(AState, path, [&](int64_t AI) {
        page.View().FocusOnAddress(ColdPlace(AI + 1), TCaretChangeMode::ccmSetNewSelection);
        page.Paint();
    });
}

} // namespace

BENCHMARK(BaselinePread64MiB)->Name("Baseline/Pread64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricOpenFirstFrame)->Name("Metric/OpenFirstFrame")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricOpenFirstFrameFreshMemory)->Name("Metric/OpenFirstFrameFreshMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricEditKeystroke)->Name("Metric/EditKeystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricJumpFar)->Name("Metric/JumpFar")->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineFullFramePaint)->Name("Baseline/FullFramePaint")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricScrollPage)->Name("Metric/ScrollPage")->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineColdPread1MiB)->Name("Baseline/ColdPread1MiB")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MetricColdOpenFirstFrame)->Name("Metric/ColdOpenFirstFrame")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MetricColdJumpFar)->Name("Metric/ColdJumpFar")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
