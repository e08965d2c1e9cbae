// A window for the hex view in tests: fixed client size and text metrics, and a record of what
// the view asked of it (repaints, scroll bars, timers, cursor, focus, beeps).
#pragma once

#include "tests/support/RecordingCanvas.h"
#include "view/IHexViewClient.h"
#include "view/IHexViewHost.h"

#include <array>
#include <map>
#include <vector>

class FakeHost : public IHexViewHost
{
public:
    explicit FakeHost(int32_t AWidth = 640, int32_t AHeight = 480);

    int32_t ClientWidth() const override { return Width; }
    int32_t ClientHeight() const override { return Height; }

    void Invalidate() override { ++FullInvalidations; }
    void InvalidateRect(const TRect&) override {}

    void SetScrollInfo(TScrollBarKind ABar, const TScrollInfo& AInfo) override;
    TScrollInfo GetScrollInfo(TScrollBarKind ABar) const override { return Bars[Index(ABar)]; }
    void ShowScrollBar(TScrollBarKind ABar, bool AShow) override { BarVisible[Index(ABar)] = AShow; }

    void SetTimer(int32_t AId, int32_t AIntervalMs) override;
    void KillTimer(int32_t AId) override;

    void SetCursor(TCursor ACursor) override { Cursor = ACursor; }
    bool Focused() const override { return HasFocus; }
    // Takes the focus and, like a real window, tells the client when it did not have it.
    void SetFocus() override;

    int32_t PixelsPerInch() const override { return Ppi; }
    int32_t CaretBlinkTime() const override { return BlinkTime; }
    TPoint CursorPos() const override { return MousePos; }
    void Beep() override { ++Beeps; }

    // A RecordingCanvas with this host's metrics; the host keeps no pointer to it.
    std::unique_ptr<TCanvas> CreateMeasureCanvas() override;

    // A canvas to paint a frame on: clipped to AClip, or to the whole client area.
    std::unique_ptr<RecordingCanvas> CreatePaintCanvas() const;
    std::unique_ptr<RecordingCanvas> CreatePaintCanvas(const TRect& AClip) const;

    // Test-side actions.
    bool TimerRunning(int32_t AId) const { return Timers.count(AId) != 0; }
    // Delivers Timer(AId) to the client; false (and nothing delivered) when it is not running.
    bool FireTimer(int32_t AId);
    // Takes the focus away and tells the client, as another window getting it would.
    void KillFocus();
    // Changes the client size and tells the client, as a real window resize does.
    void ResizeClient(int32_t AWidth, int32_t AHeight);
    void ClearRecords();

    static size_t Index(TScrollBarKind ABar) { return ABar == TScrollBarKind::sbHorizontal ? 0 : 1; }

    IHexViewClient* Client = nullptr;
    int32_t Width;
    int32_t Height;
    int32_t CharWidth = 8;
    int32_t CharHeight = 16;
    std::function<TSize(const TFont&)> CellSize;

    int FullInvalidations = 0;

    std::array<TScrollInfo, 2> Bars {};
    std::array<bool, 2> BarVisible { true, true };
    int ScrollInfoSets = 0;

    // Running timers: id -> interval; and every start and kill in order.
    std::map<int32_t, int32_t> Timers;
    std::vector<int32_t> StartedTimers;
    std::vector<int32_t> KilledTimers;

    TCursor Cursor = crDefault;
    bool HasFocus = false;
    int SetFocusCalls = 0;
    int32_t Ppi = 96;
    int32_t BlinkTime = 500;
    TPoint MousePos;
    int Beeps = 0;
};
