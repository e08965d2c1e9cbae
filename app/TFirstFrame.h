// The first frame of the window: RunAfterFirstPaint puts off start-up work the first frame does not
// need, and TFirstPaintExit, the launch benchmark's finish line, ends the program right after it.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TdlgHexEditor;

// Runs AJob once, from the event loop, right after AWindow has painted for the first time (its
// frame is on its way to the screen by then), or after AFallbackMs when no paint comes, as for a
// window that starts minimised. Before the event loop runs nothing happens.
void RunAfterFirstPaint(QWidget& AWindow, std::function<void()> AJob, int AFallbackMs = 2000);

class TFirstPaintExit : public QObject
{
    Q_OBJECT
public:
    // Set to any non-empty value, it makes quillon leave right after that first paint. Only the
    // launch benchmark sets it: it is deliberately no option of the command line and no part of --help.
    static const char* const EnvironmentVariable;

    // Watches the whole application; AExit runs once, from the event loop right after the paint
    // (the frame is on its way to the screen by then), when the view of AWindow's active page
    // has painted all of itself while that page shows a file. An empty page's paint does not count.
    TFirstPaintExit(const TdlgHexEditor& AWindow, std::function<void()> AExit);
    ~TFirstPaintExit() override;
    TFirstPaintExit(const TFirstPaintExit&) = delete;
    TFirstPaintExit& operator=(const TFirstPaintExit&) = delete;

    // Made for AWindow when the environment asks for it, else null. It ends the process at once
    // with status 0: closing the file and tearing the window down are no part of launching.
    static std::unique_ptr<TFirstPaintExit> FromEnvironment(const TdlgHexEditor& AWindow);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Whether AWidget is the surface of the active page's view, with that page showing a file.
    bool IsActiveFileView(const QWidget& AWidget) const;

    const TdlgHexEditor& FWindow;
    std::function<void()> FExit;
    bool FFinished = false;
};
