// Ending the program right after the first full paint of a file's rows, for the launch benchmark.
#include "app/TFirstPaintExit.h"

#include "app/IHexEditorPage.h"
#include "app/uMain.h"
#include "platform/THexViewWidget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
#include "moc_TFirstPaintExit.cpp"
