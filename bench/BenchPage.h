// The real document page as the benchmarks drive it: a shown page whose view is one 1280 x 900
// frame painted with QPainter into an image, and the baseline of a repaint: one pread of 64 MiB.
#pragma once

#include "BenchFiles.h"
#include "app/uDataFrame.h"
#include "document/uDataStream.h"
#include "platform/THexViewWidget.h"
#include "platform/TQtCanvas.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace benchpage
{

constexpr int32_t FrameWidth = 1280;
constexpr int32_t FrameHeight = 900;
constexpr int64_t GiB = int64_t(1) << 30;
constexpr int64_t WindowSize = int64_t(64) << 20;

// A shown page whose view area is exactly one frame, and the image its frames are painted into.
class TBenchPage
{
public:
    TBenchPage()
        : FImage(FrameWidth, FrameHeight, QImage::Format_ARGB32_Premultiplied)
    {
        FPage.resize(FrameWidth, FrameHeight);
        FPage.show();
        // The scroll bars take their share of the page: grow it until the viewport is a frame.
        const int32_t dw = FrameWidth - FPage.HexViewWidget()->ClientWidth();
        const int32_t dh = FrameHeight - FPage.HexViewWidget()->ClientHeight();
        FPage.resize(FrameWidth + dw, FrameHeight + dh);
        QApplication::processEvents();
        FPage.OnFileProblem = [](const QString&) {};
    }
    ~TBenchPage() { FPage.Close(); }

    TPageFrame& Page() { return FPage; }
    TKvHexView& View() { return *FPage.HexView(); }

    void Paint()
    {
        TQtCanvas canvas(FImage);
        View().Paint(canvas);
    }
    void Open(const std::string& APath) { FPage.OpenFile(QString::fromStdString(APath)); }
    // Opens APath with AAddress in view and paints that frame once, so that its windows are full.
    void OpenAt(const std::string& APath, int64_t AAddress)
    {
        Open(APath);
        View().FocusOnAddress(AAddress, TCaretChangeMode::ccmSetNewSelection);
        Paint();
    }

private:
    TPageFrame FPage;
    QImage FImage;
};

inline bool FrameFits(benchmark::State& AState, TBenchPage& APage)
{
    const THexViewWidget& w = *APage.Page().HexViewWidget();
    if (w.ClientWidth() == FrameWidth && w.ClientHeight() == FrameHeight)
        return true;
    AState.SkipWithError("the view area is not 1280 x 900");
    return false;
}

inline void BaselinePread64MiB(benchmark::State& AState)
{
    const std::string path = benchfiles::RandomFile("pread_64m.bin", WindowSize);
    int fd = ::open(path.c_str(), O_RDONLY);
    // The target is touched once before timing, as a window that has been filled before.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(WindowSize)]);
    std::memset(buffer.get(), 0, size_t(WindowSize));
    for (auto _ : AState) {
        if (::pread(fd, buffer.get(), size_t(WindowSize), 0) != WindowSize) {
            AState.SkipWithError("pread failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    ::close(fd);
    AState.SetBytesProcessed(int64_t(AState.iterations()) * WindowSize);
}

} // namespace benchpage
