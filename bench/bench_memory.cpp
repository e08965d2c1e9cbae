// Resident memory of four pages, each with a 4 GiB file scrolled from its start to its end, in a
// process of its own so that nothing else it ran is counted. The baseline is what the pages'
// windows hold by design: two 64 MiB windows per file.
#include "BenchFiles.h"
#include "BenchMain.h"

#include "app/uDataFrame.h"
#include "platform/TQtCanvas.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int64_t GiB = int64_t(1) << 30;
constexpr int64_t WindowSize = int64_t(64) << 20;
constexpr int FileCount = 4;

// The process's resident set in bytes, from the kernel's own account.
int64_t ResidentBytes()
{
    return benchfiles::StatusBytes("VmRSS:");
}

void Paint(TKvHexView& AView, QImage& AImage)
{
    TQtCanvas canvas(AImage);
    AView.Paint(canvas);
}

void MetricResidentFourFiles(benchmark::State& AState)
{
    std::vector<std::string> paths;
    for (int i = 0; i < FileCount; ++i)
        paths.push_back(benchfiles::SparseFile("sparse_4g_" + std::to_string(i) + ".bin", 4 * GiB));
    QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
    int64_t resident = 0;
    for (auto _ : AState) {
        std::vector<std::unique_ptr<TPageFrame>> pages;
        for (const std::string& path : paths) {
            auto page = std::make_unique<TPageFrame>();
            page->OnFileProblem = [](const QString&) {};
            page->resize(1280, 900);
            page->OpenFile(QString::fromStdString(path));
            TKvHexView& view = *page->HexView();
            // The first frame fills both windows at the start; then the view goes to the end.
            Paint(view, image);
            view.FocusOnAddress(4 * GiB - 1, TCaretChangeMode::ccmSetNewSelection);
            Paint(view, image);
            pages.push_back(std::move(page));
        }
        resident = ResidentBytes();
        AState.PauseTiming();
        pages.clear();
        AState.ResumeTiming();
    }
    AState.counters["resident_MiB"] = double(resident) / double(1 << 20);
    AState.counters["windows_MiB"] = double(FileCount * 2 * WindowSize) / double(1 << 20);
}

} // namespace

BENCHMARK(MetricResidentFourFiles)->Name("Metric/ResidentFourFiles")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
