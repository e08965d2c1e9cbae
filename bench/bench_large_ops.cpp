// Operations over ranges far larger than memory, on the real document page: a fill of a whole
// 64 GiB file with its repaint, undo and redo of it, a save of a 1 GiB fill, and Copy Bytes of
// 256 MiB and Copy as Text of 64 MiB into the desktop clipboard. Their baselines run in the same
// process: one pread of 64 MiB, writing 1 GiB of zeros the way dd does (1 MiB blocks over the file, then flushed), and
// the hex text built in a loop.
#include "BenchFiles.h"
#include "BenchMain.h"
#include "BenchPage.h"

#include "app/TQtClipboard.h"
#include "view/KvHexView.Actions.h"

#include <QClipboard>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace
{

using namespace benchpage;

constexpr int64_t MiB = int64_t(1) << 20;

void Resident(benchmark::State& AState, int64_t ABefore)
{
    AState.counters["resident_MiB"] = double(benchfiles::StatusBytes("VmRSS:")) / double(MiB);
    AState.counters["resident_before_MiB"] = double(ABefore) / double(MiB);
}

void FillWholeFile(TBenchPage& APage, int64_t ASize)
{
    APage.View().SelectAddressRange(0, ASize - 1);
    APage.Page().FillZeros();
    APage.Paint();
}

// The page over a 64 GiB sparse file with its first frame painted; false when it cannot run.
bool OpenSparse64GiB(benchmark::State& AState, TBenchPage& APage)
{
    if (!FrameFits(AState, APage))
        return false;
    APage.OpenAt(benchfiles::SparseFile("sparse_64g.bin", 64 * GiB), 0);
    return true;
}

// The whole of a 64 GiB sparse file filled with zeros, and the frame painted after it.
void MetricFillWhole64GiB(benchmark::State& AState)
{
    TBenchPage page;
    if (!OpenSparse64GiB(AState, page))
        return;
    const int64_t before = benchfiles::StatusBytes("VmRSS:");
    for (auto _ : AState) {
        FillWholeFile(page, 64 * GiB);
        AState.PauseTiming();
        page.Page().Undo();
        AState.ResumeTiming();
    }
    Resident(AState, before);
}

// Undo and redo, in turn, of that fill, each with its repaint.
void MetricUndoRedoFill64GiB(benchmark::State& AState)
{
    TBenchPage page;
    if (!OpenSparse64GiB(AState, page))
        return;
    FillWholeFile(page, 64 * GiB);
    const int64_t before = benchfiles::StatusBytes("VmRSS:");
    bool undo = true;
    for (auto _ : AState) {
        undo ? page.Page().Undo() : page.Page().Redo();
        undo = !undo;
        page.Paint();
    }
    Resident(AState, before);
}

// A file of ASize zero bytes that has its blocks on the disk, as a file that was written.
std::string WrittenZeroFile(const std::string& AName, int64_t ASize)
{
    const std::string path = benchfiles::TempPath(AName);
    if (benchfiles::FileSize(path) != ASize) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && ::posix_fallocate(fd, 0, ASize) != 0)
            std::perror(path.c_str());
        if (fd >= 0)
            ::close(fd);
    }
    return path;
}

// dd if=/dev/zero of=FILE bs=1M count=1024 conv=notrunc, then the flush every save does.
void BaselineDdZeros1GiB(benchmark::State& AState)
{
    const std::string path = WrittenZeroFile("zero_1g.bin", GiB);
    std::vector<uint8_t> block(size_t(MiB), 0);
    for (auto _ : AState) {
        int fd = ::open(path.c_str(), O_WRONLY);
        for (int64_t off = 0; off < GiB; off += MiB)
            if (::pwrite(fd, block.data(), size_t(MiB), off) != MiB)
                AState.SkipWithError("write failed");
        ::fdatasync(fd);
        ::close(fd);
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * GiB);
}

// A fill of the whole 1 GiB file saved in place: the old bytes go to the undo store first, then
// the fill is written and flushed.
void MetricSaveFill1GiB(benchmark::State& AState)
{
    const std::string path = WrittenZeroFile("zero_1g.bin", GiB);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    for (auto _ : AState) {
        AState.PauseTiming();
        // Closed first: the page's own lock would make the reopened file read-only.
        page.Page().Close();
        page.OpenAt(path, 0);
        FillWholeFile(page, GiB);
        AState.ResumeTiming();
        page.Page().Save();
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * GiB);
}

constexpr int64_t CopySize = 256 * MiB;

// The same text as Copy Bytes makes, built with BytesToHexText a megabyte at a time.
void BaselineBytesToHexText256MiB(benchmark::State& AState)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(CopySize));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131);
    for (auto _ : AState) {
        std::u16string text;
        text.reserve(size_t(2 * CopySize));
        for (int64_t off = 0; off < CopySize; off += MiB)
            text += BytesToHexText(bytes.data() + off, int32_t(MiB));
        benchmark::DoNotOptimize(text.data());
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * CopySize);
}

// A copy of a selection of ASize bytes of a page-cached file, the whole command as a user runs
// it: the page's copy into the desktop clipboard. Peak memory is measured from the resident size
// before the copy, against the text's size (Copy Bytes: 2 characters of two bytes per byte; the
// row dump of Copy as Text is longer, and its bytes are held beside it). The progress reports are
// timed: how long after the command the first comes, and the longest stretch the window goes
// without one (from the command to the first, between two, from the last to the end).
void MetricCopy(benchmark::State& AState, TCopyStyle AStyle, int64_t ASize)
{
    const int64_t CopySize = ASize;
    const std::string path = benchfiles::RandomFile("random_" + std::to_string(ASize / MiB) + "m.bin", CopySize);
    TBenchPage page;
    if (!FrameFits(AState, page))
        return;
    page.OpenAt(path, 0);
    page.View().SelectAddressRange(0, CopySize - 1);
    using TClock = std::chrono::steady_clock;
    TClock::time_point last;
    double first = 0, gap = 0;
    bool reported = false;
    const auto lap = [&] {
        const TClock::time_point now = TClock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        gap = std::max(gap, ms);
        last = now;
        return ms;
    };
    page.Page().OnProgress = [&](const QString&) -> TProgressFunc {
        return [&](int64_t, int64_t) {
            const double ms = lap();
            if (!reported)
                first = std::max(first, ms);
            reported = true;
            return true;
        };
    };
    int64_t before = 0, peak = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        before = benchfiles::StatusBytes("VmRSS:");
        // Resets the peak resident size to the present one.
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        reported = false;
        AState.ResumeTiming();
        last = TClock::now();
        page.Page().CopySelected(AStyle, TQtClipboard::Instance());
        lap();
        peak = std::max(peak, benchfiles::StatusBytes("VmHWM:") - before);
    }
    const qsizetype textLength = QApplication::clipboard()->text().size();
    QByteArray bytes;
    if (textLength < 2 * CopySize || !ClipboardBytes(QApplication::clipboard()->mimeData(), bytes)
        || bytes.size() != CopySize)
        AState.SkipWithError("the clipboard does not hold the copy");
    AState.counters["peak_growth_MiB"] = double(peak) / double(MiB);
    AState.counters["text_MiB"] = double(2 * textLength) / double(MiB);
    AState.counters["first_progress_ms"] = first;
    AState.counters["longest_gap_ms"] = gap;
    AState.SetBytesProcessed(int64_t(AState.iterations()) * CopySize);
}

} // namespace

BENCHMARK(BaselinePread64MiB)->Name("Baseline/Pread64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricFillWhole64GiB)->Name("Metric/FillWhole64GiB")->Unit(benchmark::kMillisecond);
BENCHMARK(MetricUndoRedoFill64GiB)->Name("Metric/UndoRedoFill64GiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineDdZeros1GiB)->Name("Baseline/DdZeros1GiB")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MetricSaveFill1GiB)->Name("Metric/SaveFill1GiB")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BaselineBytesToHexText256MiB)->Name("Baseline/BytesToHexText256MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time: the selection's bytes are read ahead on other threads while they are turned into text.
BENCHMARK_CAPTURE(MetricCopy, CopyBytes, TCopyStyle::csBytes, CopySize)
    ->Name("Metric/CopyBytes256MiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(MetricCopy, CopyAsText, TCopyStyle::csAsText, 64 * MiB)
    ->Name("Metric/CopyAsText64MiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
