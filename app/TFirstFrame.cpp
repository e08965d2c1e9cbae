// Work put off until the window's first frame, and the launch benchmark's exit right after the
// first full paint of a file's rows.
#include "app/TFirstFrame.h"

#include "app/IHexEditorPage.h"
#include "app/uMain.h"
#include "platform/THexViewWidget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

// Watches AWindow's own paint events (every frame paints the window's background first). On the
// first one the job goes to the event loop twice over: the first turn comes after the frame is
// flushed, the second after whatever the frame's own widgets queued in that turn.
class TAfterFirstPaint : public QObject
{
public:
    TAfterFirstPaint(QWidget& AWindow, std::function<void()> AJob, int AFallbackMs)
        : QObject(&AWindow)
        , FJob(std::move(AJob))
    {
        AWindow.installEventFilter(this);
        QTimer::singleShot(AFallbackMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && !FQueued) {
            FQueued = true;
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { Run(); }); });
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    void Run()
    {
        if (!FJob)
            return;
        parent()->removeEventFilter(this);
        const std::function<void()> job = std::move(FJob);
        FJob = nullptr;
        deleteLater();
        job();
    }

    std::function<void()> FJob;
    bool FQueued = false;
};

} // namespace

void RunAfterFirstPaint(QWidget& AWindow, std::function<void()> AJob, int AFallbackMs)
{
    new TAfterFirstPaint(AWindow, std::move(AJob), AFallbackMs);
}

const char* const TFirstPaintExit::EnvironmentVariable = "QUILLON_EXIT_AFTER_FIRST_PAINT";

TFirstPaintExit::TFirstPaintExit(const TdlgHexEditor& AWindow, std::function<void()> AExit)
    : FWindow(AWindow)
    , FExit(std::move(AExit))
{
    qApp->installEventFilter(this);
}

TFirstPaintExit::~TFirstPaintExit()
{
    qApp->removeEventFilter(this);
}

std::unique_ptr<TFirstPaintExit> TFirstPaintExit::FromEnvironment(const TdlgHexEditor& AWindow)
{
    const char* value = std::getenv(EnvironmentVariable);
    if (!value || !*value)
        return nullptr;
    return std::make_unique<TFirstPaintExit>(AWindow, [] {
        std::fflush(nullptr);
        ::_exit(0);
    });
}

bool TFirstPaintExit::IsActiveFileView(const QWidget& AWidget) const
{
    const auto* host = qobject_cast<const THexViewWidget*>(AWidget.parent());
    if (!host || host->viewport() != &AWidget)
        return false;
    IHexEditorPage* page = FWindow.ActiveFrame();
    return page && page->Active() && page->Widget() && page->Widget()->isAncestorOf(host);
}

bool TFirstPaintExit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The filter sees the paint before the widget does; the exit is queued so that it runs once
    // the paint and the flush of the window's backing store are over.
    if (!FFinished && AEvent->type() == QEvent::Paint && AWatched->isWidgetType()) {
        const auto& widget = static_cast<const QWidget&>(*AWatched);
        if (IsActiveFileView(widget) && static_cast<QPaintEvent*>(AEvent)->rect().contains(widget.rect())) {
            FFinished = true;
            QTimer::singleShot(0, this, [this] { FExit(); });
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_TFirstFrame.cpp"
