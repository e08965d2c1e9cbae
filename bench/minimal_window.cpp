// The smallest Qt Widgets program that shows one window: the launch benchmark's baseline. It
// leaves as quillon does under the benchmark, right after its window's first paint.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace
{

class TOneFrameWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent* AEvent) override
    {
        QPainter(this).fillRect(AEvent->rect(), palette().window());
        // Queued, so that it runs when the frame has gone to the screen.
        if (!FExitQueued && AEvent->rect().contains(rect())) {
            FExitQueued = true;
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
    }

private:
    bool FExitQueued = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TOneFrameWindow window;
    // About the size of quillon's first window, so both fill and flush as many pixels.
    window.resize(960, 640);
    window.show();
    return QApplication::exec();
}
