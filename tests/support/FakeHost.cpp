// The test window of the hex view.
#include "tests/support/FakeHost.h"

// Plain fields hold the window's state, which the view changes through the host calls and tests
// change directly or through the test-side actions. Focus and size are stored before Client is
// told, so a client that asks back sees the new values. Client may be null, and then nobody is
// notified.
FakeHost::FakeHost(int32_t AWidth, int32_t AHeight)
    : Width(AWidth)
    , Height(AHeight)
{
}

void FakeHost::SetScrollInfo(TScrollBarKind ABar, const TScrollInfo& AInfo)
{
    Bars[Index(ABar)] = AInfo;
    ++ScrollInfoSets;
}

void FakeHost::SetTimer(int32_t AId, int32_t AIntervalMs)
{
    Timers[AId] = AIntervalMs;
    StartedTimers.push_back(AId);
}

void FakeHost::KillTimer(int32_t AId)
{
    // Only a timer that was running is recorded as killed.
    if (Timers.erase(AId))
        KilledTimers.push_back(AId);
}

void FakeHost::SetFocus()
{
    // Counts every request, even one that finds the focus already here.
    ++SetFocusCalls;
    if (HasFocus)
        return;
    HasFocus = true;
    if (Client)
        Client->FocusChanged(true);
}

std::unique_ptr<TCanvas> FakeHost::CreateMeasureCanvas()
{
    return CreatePaintCanvas(TRect { 0, 0, 1, 1 });
}

std::unique_ptr<RecordingCanvas> FakeHost::CreatePaintCanvas() const
{
    return CreatePaintCanvas(TRect { 0, 0, Width, Height });
}

std::unique_ptr<RecordingCanvas> FakeHost::CreatePaintCanvas(const TRect& AClip) const
{
    auto canvas = std::make_unique<RecordingCanvas>(AClip, CharWidth, CharHeight);
    canvas->CellSize = CellSize;
    canvas->SetPixelsPerInch(Ppi);
    return canvas;
}

bool FakeHost::FireTimer(int32_t AId)
{
    if (!TimerRunning(AId) || !Client)
        return false;
    Client->Timer(AId);
    return true;
}

void FakeHost::KillFocus()
{
    if (!HasFocus)
        return;
    HasFocus = false;
    if (Client)
        Client->FocusChanged(false);
}

void FakeHost::ResizeClient(int32_t AWidth, int32_t AHeight)
{
    Width = AWidth;
    Height = AHeight;
    if (Client)
        Client->Resize();
}

void FakeHost::ClearRecords()
{
    // Only the records are reset; running timers, scroll bar values, focus and size stay as they
    // are.
    FullInvalidations = 0;
    ScrollInfoSets = 0;
    StartedTimers.clear();
    KilledTimers.clear();
    SetFocusCalls = 0;
    Beeps = 0;
}
