// The window a hex view lives in. The control never talks to the toolkit directly: it asks its
// host for the client size, scroll bars, timers, cursor, focus and resolution, and tells it
// what to repaint. platform/ implements it on a Qt widget; tests use a fake with fixed numbers.
#pragma once

#include "view/KvTypes.h"

#include <memory>

class TCanvas;

struct TScrollInfo {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Page = 0;
    int32_t Pos = 0;
    int32_t TrackPos = 0;
    friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};

class IHexViewHost {
public:
    virtual ~IHexViewHost() = default;

    // Size of the area the view paints, without scroll bars and border.
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;

    // Repaint requests: everything, or one rectangle of the client area.
    virtual void Invalidate() = 0;
    virtual void InvalidateRect(const TRect& ARect) = 0;

    virtual void SetScrollInfo(TScrollBarKind ABar, const TScrollInfo& AInfo) = 0;
    virtual TScrollInfo GetScrollInfo(TScrollBarKind ABar) const = 0;
    virtual void ShowScrollBar(TScrollBarKind ABar, bool AShow) = 0;

    // One-shot-free repeating timers, identified by number; a running timer is restarted.
    virtual void SetTimer(int32_t AId, int32_t AIntervalMs) = 0;
    virtual void KillTimer(int32_t AId) = 0;

    virtual void SetCursor(TCursor ACursor) = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;

    virtual int32_t PixelsPerInch() const = 0;
    // Milliseconds between two phases of a blinking caret.
    virtual int32_t CaretBlinkTime() const = 0;
    // The mouse position in client coordinates.
    virtual TPoint CursorPos() const = 0;
    virtual void Beep() = 0;

    // A private surface for measuring text in the view's font, never shown on screen.
    virtual std::unique_ptr<TCanvas> CreateMeasureCanvas() = 0;
};
