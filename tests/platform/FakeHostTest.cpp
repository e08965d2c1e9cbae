// The fake host behaves like a window where view tests rely on it: focus and size changes reach
// the client once, timers fire only while running, and its canvases share its fixed metrics.
#include "tests/support/FakeHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Logs resize, focus and timer calls as text. The other callbacks stay silent, so an exact
// comparison of Log says nothing about painting, mouse or key calls.
class EventLog : public IHexViewClient
{
public:
    std::vector<std::string> Log;
    void HostCreated() override { }
    void HostDestroying() override { }
    void Paint(TCanvas&) override { }
    void Resize() override { Log.push_back("Resize"); }
    void ChangeScale(int32_t, int32_t) override { }
    void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override { }
    void MouseMove(TShiftState, int32_t, int32_t) override { }
    void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override { }
    void DblClick() override { }
    void ExtraMouseButton(TExtraMouseButton) override { }
    bool MouseWheel(TShiftState, int32_t, TPoint) override { return true; }
    void KeyDown(uint16_t&, TShiftState) override { }
    void KeyUp(uint16_t&, TShiftState) override { }
    void KeyPress(char16_t&) override { }
    void FocusChanged(bool AFocused) override { Log.push_back(AFocused ? "Focus" : "Blur"); }
    void Timer(int32_t AId) override { Log.push_back("Timer " + std::to_string(AId)); }
    void Scroll(TScrollBarKind, TScrollCode, int32_t) override { }
    bool QueryHint(TPoint, std::u16string&, TRect&) override { return false; }
    int32_t HintShowPause() const override { return 20; }
};

// SetFocusCalls counts each request, while the client hears only a change of state: two SetFocus
// calls give a count of 2 but a single "Focus", and the second KillFocus adds no "Blur".
TEST(FakeHostTest, FocusAndSizeChangesReachTheClientOnce)
{
    FakeHost host;
    EventLog client;
    host.Client = &client;
    host.SetFocus();
    host.SetFocus();
    host.KillFocus();
    host.KillFocus();
    host.ResizeClient(300, 200);
    EXPECT_EQ(client.Log, (std::vector<std::string> { "Focus", "Blur", "Resize" }));
    EXPECT_EQ(host.SetFocusCalls, 2);
    EXPECT_EQ(host.ClientWidth(), 300);
    EXPECT_EQ(host.ClientHeight(), 200);
}

// FireTimer stands in for the clock and returns whether the timer was running. Killing a stopped
// timer leaves no trace, so two KillTimer calls put one entry in KilledTimers.
TEST(FakeHostTest, TimersFireOnlyWhileRunning)
{
    FakeHost host;
    EventLog client;
    host.Client = &client;
    EXPECT_FALSE(host.FireTimer(0));
    host.SetTimer(0, 530);
    EXPECT_TRUE(host.FireTimer(0));
    host.KillTimer(0);
    host.KillTimer(0);
    EXPECT_FALSE(host.FireTimer(0));
    EXPECT_EQ(client.Log, (std::vector<std::string> { "Timer 0" }));
    EXPECT_EQ(host.StartedTimers, (std::vector<int32_t> { 0 }));
    EXPECT_EQ(host.KilledTimers, (std::vector<int32_t> { 0 }));
}

TEST(FakeHostTest, CanvasesShareTheHostsMetricsAndClip)
{
    FakeHost host(320, 240);
    host.CharWidth = 7;
    host.CharHeight = 14;
    auto paint = host.CreatePaintCanvas();
    EXPECT_EQ(paint->ClipRect(), (TRect { 0, 0, 320, 240 }));
    // Without a CellSize function the extent comes from the fixed cell: 3 characters of 7 pixels
    // make 21, and the height is one CharHeight.
    EXPECT_EQ(paint->TextExtent(u"abc"), (TSize { 21, 14 }));
    auto measure = host.CreateMeasureCanvas();
    EXPECT_EQ(measure->TextExtent(u"ab"), (TSize { 14, 14 }));
    // CellSize takes over from CharWidth and CharHeight and works from the font. Height is
    // negative here, so -20 gives a cell of 10 by 20, and two characters measure 20 by 20.
    host.CellSize = [](const TFont& AFont) { return TSize { -AFont.Height() / 2, -AFont.Height() }; };
    auto scaled = host.CreatePaintCanvas();
    scaled->Font().SetHeight(-20);
    EXPECT_EQ(scaled->TextExtent(u"ab"), (TSize { 20, 20 }));
}

TEST(RecordingCanvasTest, RecordsTextWithItsAdvancesAndTheStateOfTheMoment)
{
    RecordingCanvas canvas;
    const int32_t dx[] = { 8, 16, 8 };
    canvas.Brush().SetColor(clYellow);
    canvas.Font().SetColor(clRed);
    canvas.ExtTextOut(10, 20, { 10, 20, 50, 36 }, u"A B", 3, dx);
    // Changing the brush after the first text shows that each record holds a copy of the state: "A
    // B" must still read as opaque and yellow, and only "No data" is transparent.
    canvas.Brush().Style = TBrushStyle::bsClear;
    canvas.DrawText(u"No data", { 0, 0, 100, 16 }, DT_CENTER);
    ASSERT_EQ(canvas.Records.size(), 2u);
    const TCanvasRecord* text = canvas.FindText(u"A B");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Opaque());
    EXPECT_EQ(text->Brush.Color, clYellow);
    EXPECT_EQ(text->Font.Color, clRed);
    // Character 2 starts at the text's x plus the advances before it: 10 + 8 + 16 = 34.
    EXPECT_EQ(text->CharX(2, 8), 34);
    EXPECT_FALSE(canvas.FindText(u"No data")->Opaque());
    EXPECT_EQ(canvas.Texts(), (std::vector<std::u16string> { u"A B", u"No data" }));
}

} // namespace
