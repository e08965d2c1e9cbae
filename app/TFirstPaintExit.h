// TFirstPaintExit: the launch benchmark's finish line — ends the program as soon as the rows of an
// open file have been painted once, in full, so that start to exit measures launch to first frame.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class TdlgHexEditor;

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
