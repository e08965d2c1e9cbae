// Resident memory of the program with files open, in a process of its own so that nothing else
// it ran is counted: the whole main window showing one 64 GiB file (measured first, on a fresh
// process), four pages with a 4 GiB file scrolled from its start to its end against two 64 MiB
// windows per file, and ten 1 GiB files in tabs, each shown at its middle and one searched
// through, against the main window with no file open.
#include "BenchFiles.h"
#include "BenchMain.h"

#include "app/TPageFrameAdapter.h"
#include "app/TPageSearch.h"
#include "app/uDataFrame.h"
#include "app/uMain.h"
#include "platform/TQtCanvas.h"
#include "platform/uProcessHeap.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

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

// The program's main window with pages of its own kind, shown and painted as on screen.
class TMainWindow
{
public:
    TMainWindow()
        : FWindow([] { return std::make_unique<TPageFrameAdapter>(); })
    {
        FWindow.OnSavePrompt = [](const QString&, bool) { return QMessageBox::No; };
        FWindow.show();
        Repaint();
    }
    ~TMainWindow() { FWindow.close(); }

    // Opens APath in a new tab and shows it at AAddress.
    TPageFrame& Show(const std::string& APath, int64_t AAddress)
    {
        FWindow.OpenDocument(QString::fromStdString(APath), true);
        TPageFrame& page = dynamic_cast<TPageFrameAdapter&>(*FWindow.ActiveFrame()).Frame();
        page.OnFileProblem = [](const QString&) {};
        page.HexView()->FocusOnAddress(AAddress, TCaretChangeMode::ccmSetNewSelection);
        Repaint();
        return page;
    }
    // Paints the whole window as the screen would get it.
    void Repaint()
    {
        QApplication::processEvents();
        benchmark::DoNotOptimize(FWindow.grab());
    }

private:
    TdlgHexEditor FWindow;
};

void MetricResidentOneFile64GiB(benchmark::State& AState)
{
    const std::string path = benchfiles::SparseFile("sparse_64g.bin", 64 * GiB);
    int64_t resident = 0;
    for (auto _ : AState) {
        TMainWindow window;
        window.Show(path, 32 * GiB);
        resident = ResidentBytes();
    }
    AState.counters["resident_MiB"] = double(resident) / double(1 << 20);
}

// Searches the whole file for bytes it does not hold; false when the search did not say so.
bool SearchThrough(TPageFrame& APage)
{
    bool ended = false;
    APage.PageSearch().OnGetSearchBuff = [](std::vector<uint8_t>& ABuff) {
        ABuff = { 0x51, 0x75, 0x69 };
        return true;
    };
    APage.PageSearch().OnMessage = [&ended](const QString&) { ended = true; };
    APage.Search(TSearchStyle::ssNew);
    return ended;
}

void MetricResidentTenFiles(benchmark::State& AState)
{
    constexpr int TabCount = 10;
    std::vector<std::string> paths;
    for (int i = 0; i < TabCount; ++i)
        paths.push_back(benchfiles::SparseFile("sparse_1g_" + std::to_string(i) + ".bin", GiB));
    int64_t resident = 0, empty = 0;
    for (auto _ : AState) {
        TMainWindow window;
        empty = ResidentBytes();
        for (int i = 0; i < TabCount; ++i) {
            TPageFrame& page = window.Show(paths[size_t(i)], GiB / 2);
            if (i == TabCount / 2 && !SearchThrough(page))
                AState.SkipWithError("the search did not end");
            window.Repaint();
        }
        resident = ResidentBytes();
    }
    AState.counters["resident_MiB"] = double(resident) / double(1 << 20);
    AState.counters["empty_MiB"] = double(empty) / double(1 << 20);
}

} // namespace

BENCHMARK(MetricResidentOneFile64GiB)
    ->Name("Metric/ResidentOneFile64GiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(MetricResidentFourFiles)->Name("Metric/ResidentFourFiles")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MetricResidentTenFiles)->Name("Metric/ResidentTenFiles")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // As quillon's main does: the heap on huge pages makes what it holds resident 2 MiB at a time.
    PlaceHeapOnHugePages();
    return RunQtBenchmarks<QApplication>(argc, argv);
}
