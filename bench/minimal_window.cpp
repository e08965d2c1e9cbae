// The smallest Qt Widgets program that shows one window, with one line of text in it as the
// classic first Qt program has: the launch benchmark's baseline. With --blank it shows no text at
// all, and then never starts the font system, which every program showing a word needs. It
// leaves as quillon does under the benchmark, right after its window's first paint.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

class TOneFrameWindow : public QWidget
{
public:
    explicit TOneFrameWindow(bool AText)
        : FText(AText)
    {
    }

protected:
    void paintEvent(QPaintEvent* AEvent) override
    {
        QPainter painter(this);
        painter.fillRect(AEvent->rect(), palette().window());
        if (FText)
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Hello, world"));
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
    const bool FText;
    bool FExitQueued = false;
};

} // namespace

int main(int argc, char** argv)
{
    const bool blank = argc > 1 && std::strcmp(argv[1], "--blank") == 0;
    QApplication app(argc, argv);
    TOneFrameWindow window(!blank);
    // About the size of quillon's first window, so both fill and flush as many pixels.
    window.resize(960, 640);
    window.show();
    return QApplication::exec();
}
