// The Qt host window: real Qt events arrive at the view as the right calls, and the view's
// requests (scroll bars, timers, cursor, focus, hints, repaints) reach Qt.
#include "platform/THexViewWidget.h"

#include "view/TCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Joins a name and its numbers with spaces; without arguments the name stands alone. Both the
// recorder and the expected lists use it, so the two sides agree on the format. Enum classes need
// a cast to int first.
std::string Describe(const char* AName, std::initializer_list<long long> AArgs)
{
    std::string s = AName;
    for (long long a : AArgs)
        s += " " + std::to_string(a);
    return s;
}

// Records every call as a short line, e.g. "MouseDown 0 9 10 20" (button, shift, x, y).
class RecordingClient : public IHexViewClient
{
public:
    std::vector<std::string> Calls;
    // Kept apart from Calls, because repaints come when Qt chooses and would upset exact
    // comparisons of the log.
    std::vector<TRect> PaintClips;
    // When set, KeyDown zeroes the key, which is how a client tells the host that it used the key.
    bool UseKeys = false;
    // The answer MouseWheel gives; false leaves the wheel event unaccepted.
    bool WheelUsed = true;
    // An empty text makes QueryHint return false, meaning there is no hint at that point.
    std::u16string Hint;
    // The area for which the hint holds. While the mouse stays inside it, the widget does not ask
    // again.
    TRect HintRect;
    // Lets a test answer a scroll request as a view would, by setting a new position from within
    // the call. It runs after the call has been logged.
    std::function<void(TScrollBarKind, TScrollCode, int32_t)> OnScroll;
    std::function<void(TCanvas&)> OnPaint;

    // Empties the log only. PaintClips, the hint, the flags and the handlers keep their values, so
    // tests reset those themselves.
    void Clear() { Calls.clear(); }
    void HostCreated() override { Calls.push_back("HostCreated"); }
    void HostDestroying() override { Calls.push_back("HostDestroying"); }
    void Paint(TCanvas& ACanvas) override
    {
        // The clip is noted before the handler draws, so a handler that changes it cannot alter
        // the record.
        PaintClips.push_back(ACanvas.ClipRect());
        if (OnPaint)
            OnPaint(ACanvas);
    }
    void Resize() override { Calls.push_back("Resize"); }
    void ChangeScale(int32_t ANew, int32_t AOld) override { Calls.push_back(Describe("ChangeScale", { ANew, AOld })); }
    void MouseDown(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) override
    {
        Calls.push_back(Describe("MouseDown", { int(AButton), AShift, X, Y }));
    }
    void MouseMove(TShiftState AShift, int32_t X, int32_t Y) override
    {
        Calls.push_back(Describe("MouseMove", { AShift, X, Y }));
    }
    void MouseUp(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) override
    {
        Calls.push_back(Describe("MouseUp", { int(AButton), AShift, X, Y }));
    }
    void DblClick() override { Calls.push_back("DblClick"); }
    void ExtraMouseButton(TExtraMouseButton AButton) override
    {
        Calls.push_back(Describe("ExtraMouseButton", { int(AButton) }));
    }
    bool MouseWheel(TShiftState AShift, int32_t ADelta, TPoint APos) override
    {
        Calls.push_back(Describe("MouseWheel", { AShift, ADelta, APos.X, APos.Y }));
        return WheelUsed;
    }
    void KeyDown(uint16_t& AKey, TShiftState AShift) override
    {
        // Logged before the key is zeroed, so the log shows the key that arrived even when the
        // client uses it.
        Calls.push_back(Describe("KeyDown", { AKey, AShift }));
        if (UseKeys)
            AKey = 0;
    }
    void KeyUp(uint16_t& AKey, TShiftState AShift) override { Calls.push_back(Describe("KeyUp", { AKey, AShift })); }
    void KeyPress(char16_t& AKey) override { Calls.push_back(Describe("KeyPress", { AKey })); }
    void FocusChanged(bool AFocused) override { Calls.push_back(Describe("FocusChanged", { AFocused })); }
    void Timer(int32_t AId) override { Calls.push_back(Describe("Timer", { AId })); }
    void Scroll(TScrollBarKind ABar, TScrollCode ACode, int32_t APos) override
    {
        Calls.push_back(Describe("Scroll", { int(ABar), int(ACode), APos }));
        if (OnScroll)
            OnScroll(ABar, ACode, APos);
    }
    bool QueryHint(TPoint APos, std::u16string& AHint, TRect& ACursorRect) override
    {
        Calls.push_back(Describe("QueryHint", { APos.X, APos.Y }));
        AHint = Hint;
        ACursorRect = HintRect;
        return !Hint.empty();
    }
    // A short pause in milliseconds, so that hint tests need to wait only a few dozen.
    int32_t HintShowPause() const override { return 20; }
};

// Runs a nested event loop for about AMs milliseconds, so that timers, paints and posted events
// are delivered meanwhile. A plain sleep would hold them all back.
void Wait(int AMs)
{
    QEventLoop loop;
    QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives each test a widget with a recording client attached and an empty log. The window stays
// hidden unless the test calls Show, since events sent directly arrive without it.
class HexViewWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Widget.resize(400, 300);
        Widget.SetClient(&Client);
        // Drops the HostCreated call that attaching has just logged.
        Client.Clear();
    }
    void TearDown() override { Widget.SetClient(nullptr); }

    // For tests that need real focus, repaints, layout or tool tips. The wait lets the calls
    // caused by showing and activating arrive, and Clear then drops them, so a test sees only what
    // it causes itself.
    void Show()
    {
        Widget.show();
        Widget.activateWindow();
        QApplication::setActiveWindow(&Widget);
        Wait(10);
        Client.Clear();
    }
    // AButton is the button that changed and AButtons those held after the event, as Qt reports
    // them. sendEvent delivers at once, so the calls are in the log on return.
    void SendMouse(QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons,
        Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QMouseEvent e(AType, APos, Widget.viewport()->mapToGlobal(APos), AButton, AButtons, AMods);
        QApplication::sendEvent(Widget.viewport(), &e);
    }
    // Returns whether the event was accepted. Qt offers an unaccepted key to the parent, which is
    // how a dialog gets to see it.
    bool SendKey(
        QEvent::Type AType, int AKey, Qt::KeyboardModifiers AMods, const QString& AText = {}, bool AAutoRepeat = false)
    {
        QKeyEvent e(AType, AKey, AMods, AText, AAutoRepeat);
        QApplication::sendEvent(&Widget, &e);
        return e.isAccepted();
    }
    // Only the angle is given and the pixel delta is left empty, as with an ordinary mouse wheel.
    // Returns whether the event was accepted.
    bool SendWheel(QPoint APos, QPoint AAngle, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QWheelEvent e(APos, Widget.viewport()->mapToGlobal(APos), QPoint(), AAngle, Qt::NoButton, AMods,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget.viewport(), &e);
        return e.isAccepted();
    }

    // Declared before the widget and so destroyed after it, because a widget that still has a
    // client calls it while being destroyed.
    RecordingClient Client;
    THexViewWidget Widget;
};

using Calls = std::vector<std::string>;

// Replacing a client tells the old one HostDestroying and the new one HostCreated. Destroying the
// widget counts as detaching too.
TEST_F(HexViewWidgetTest, ClientHearsWhenItIsAttachedAndDetached)
{
    RecordingClient other;
    Widget.SetClient(&other);
    EXPECT_EQ(Client.Calls, Calls { "HostDestroying" });
    EXPECT_EQ(other.Calls, Calls { "HostCreated" });
    Widget.SetClient(nullptr);
    auto temporary = std::make_unique<THexViewWidget>();
    RecordingClient last;
    temporary->SetClient(&last);
    last.Clear();
    // Destroyed explicitly while the client still exists: last is declared later than temporary
    // and would otherwise go first.
    temporary.reset();
    EXPECT_EQ(last.Calls, Calls { "HostDestroying" });
}

// The shift state joins the modifiers with the buttons still held after the event. A left release
// therefore carries ssAlt without ssLeft, and a right press with the middle button down carries
// both buttons.
TEST_F(HexViewWidgetTest, MouseButtonsArriveWithButtonAndModifierState)
{
    SendMouse(QEvent::MouseButtonPress, { 10, 20 }, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(QEvent::MouseMove, { 12, 22 }, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(QEvent::MouseButtonRelease, { 14, 24 }, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    SendMouse(QEvent::MouseButtonPress, { 5, 6 }, Qt::RightButton, Qt::RightButton | Qt::MiddleButton);
    SendMouse(QEvent::MouseButtonPress, { 7, 8 }, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(Client.Calls,
        (Calls {
            Describe("MouseDown", { int(TMouseButton::mbLeft), ssShift | ssLeft, 10, 20 }),
            Describe("MouseMove", { ssCtrl | ssLeft, 12, 22 }),
            Describe("MouseUp", { int(TMouseButton::mbLeft), ssAlt, 14, 24 }),
            Describe("MouseDown", { int(TMouseButton::mbRight), ssRight | ssMiddle, 5, 6 }),
            Describe("MouseDown", { int(TMouseButton::mbMiddle), ssMiddle, 7, 8 }),
        }));
}

// Only the left button gives a DblClick call, and it comes before the press. A double click of the
// right button arrives just as a press marked ssDouble.
TEST_F(HexViewWidgetTest, DoubleClickIsDblClickThenAPressMarkedDouble)
{
    SendMouse(QEvent::MouseButtonPress, { 3, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, { 3, 4 }, Qt::LeftButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonDblClick, { 3, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonDblClick, { 3, 4 }, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Client.Calls,
        (Calls {
            Describe("MouseDown", { int(TMouseButton::mbLeft), ssLeft, 3, 4 }),
            Describe("MouseUp", { int(TMouseButton::mbLeft), 0, 3, 4 }),
            "DblClick",
            Describe("MouseDown", { int(TMouseButton::mbLeft), ssLeft | ssDouble, 3, 4 }),
            Describe("MouseDown", { int(TMouseButton::mbRight), ssRight | ssDouble, 3, 4 }),
        }));
}

// With Ctrl or another button held, the press gives no call of any kind, not even MouseDown, so
// four presses leave two entries.
TEST_F(HexViewWidgetTest, ExtraButtonsCountOnlyWhenPressedAlone)
{
    SendMouse(QEvent::MouseButtonPress, { 1, 1 }, Qt::BackButton, Qt::BackButton);
    SendMouse(QEvent::MouseButtonPress, { 1, 1 }, Qt::ForwardButton, Qt::ForwardButton);
    SendMouse(QEvent::MouseButtonPress, { 1, 1 }, Qt::BackButton, Qt::BackButton, Qt::ControlModifier);
    SendMouse(QEvent::MouseButtonPress, { 1, 1 }, Qt::ForwardButton, Qt::ForwardButton | Qt::LeftButton);
    EXPECT_EQ(Client.Calls,
        (Calls { Describe("ExtraMouseButton", { int(TExtraMouseButton::xbBack) }),
            Describe("ExtraMouseButton", { int(TExtraMouseButton::xbForward) }) }));
}

// Deltas pass through unscaled, 120 being one notch, so a fine wheel's -40 arrives as a third of
// one. Five events give four calls, because the sideways turn is dropped.
TEST_F(HexViewWidgetTest, WheelArrivesInNotchUnitsAtTheClientPosition)
{
    EXPECT_TRUE(SendWheel({ 30, 40 }, { 0, 120 }));
    EXPECT_TRUE(SendWheel({ 30, 40 }, { 0, -40 }, Qt::ControlModifier));
    // Qt turns the wheel sideways under Alt; it is still the vertical wheel.
    EXPECT_TRUE(SendWheel({ 30, 40 }, { 240, 0 }, Qt::AltModifier));
    // A real sideways wheel is not the view's.
    EXPECT_FALSE(SendWheel({ 30, 40 }, { 120, 0 }));
    // A client that does not use the wheel is still asked, but the event stays unaccepted, so that
    // Qt can offer it to a parent.
    Client.WheelUsed = false;
    EXPECT_FALSE(SendWheel({ 30, 40 }, { 0, 120 }));
    EXPECT_EQ(Client.Calls,
        (Calls { Describe("MouseWheel", { 0, 120, 30, 40 }), Describe("MouseWheel", { ssCtrl, -40, 30, 40 }),
            Describe("MouseWheel", { ssAlt, 240, 30, 40 }), Describe("MouseWheel", { 0, 120, 30, 40 }) }));
}

// KeyDown names the key and KeyPress the character it typed, in that order. Expected is the whole
// log, so a case without a KeyPress entry also proves that none was sent.
TEST_F(HexViewWidgetTest, KeysArriveAsVirtualKeysFollowedByTheirCharacters)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        QString Text;
        Calls Expected;
    };
    // Text alone does not decide on a KeyPress: Delete carries 0x7f and Alt+X an "x", yet neither
    // gives one, while Backspace, Return and Escape do. "!" is reported as the key '1' that
    // carries it, and the keypad's 5 as VK_NUMPAD0 + 5, not as '5'.
    const Case cases[] = {
        { Qt::Key_Left, Qt::NoModifier, "", { Describe("KeyDown", { VK_LEFT, 0 }) } },
        { Qt::Key_Right, Qt::ShiftModifier, "", { Describe("KeyDown", { VK_RIGHT, ssShift }) } },
        { Qt::Key_Up, Qt::ControlModifier, "", { Describe("KeyDown", { VK_UP, ssCtrl }) } },
        { Qt::Key_Down, Qt::NoModifier, "", { Describe("KeyDown", { VK_DOWN, 0 }) } },
        { Qt::Key_PageUp, Qt::NoModifier, "", { Describe("KeyDown", { VK_PRIOR, 0 }) } },
        { Qt::Key_PageDown, Qt::NoModifier, "", { Describe("KeyDown", { VK_NEXT, 0 }) } },
        { Qt::Key_Home, Qt::ControlModifier, "", { Describe("KeyDown", { VK_HOME, ssCtrl }) } },
        { Qt::Key_End, Qt::NoModifier, "", { Describe("KeyDown", { VK_END, 0 }) } },
        { Qt::Key_Insert, Qt::NoModifier, "", { Describe("KeyDown", { VK_INSERT, 0 }) } },
        { Qt::Key_Delete, Qt::NoModifier, "\x7f", { Describe("KeyDown", { VK_DELETE, 0 }) } },
        { Qt::Key_Backspace, Qt::NoModifier, "\b",
            { Describe("KeyDown", { VK_BACK, 0 }), Describe("KeyPress", { 8 }) } },
        { Qt::Key_Return, Qt::NoModifier, "\r",
            { Describe("KeyDown", { VK_RETURN, 0 }), Describe("KeyPress", { 13 }) } },
        { Qt::Key_Enter, Qt::KeypadModifier, "\r",
            { Describe("KeyDown", { VK_RETURN, 0 }), Describe("KeyPress", { 13 }) } },
        { Qt::Key_Escape, Qt::NoModifier, "\x1b",
            { Describe("KeyDown", { VK_ESCAPE, 0 }), Describe("KeyPress", { 27 }) } },
        { Qt::Key_A, Qt::NoModifier, "a", { Describe("KeyDown", { 'A', 0 }), Describe("KeyPress", { 'a' }) } },
        { Qt::Key_F, Qt::ShiftModifier, "F", { Describe("KeyDown", { 'F', ssShift }), Describe("KeyPress", { 'F' }) } },
        { Qt::Key_7, Qt::NoModifier, "7", { Describe("KeyDown", { '7', 0 }), Describe("KeyPress", { '7' }) } },
        { Qt::Key_Exclam, Qt::ShiftModifier, "!",
            { Describe("KeyDown", { '1', ssShift }), Describe("KeyPress", { '!' }) } },
        { Qt::Key_5, Qt::KeypadModifier, "5",
            { Describe("KeyDown", { VK_NUMPAD0 + 5, 0 }), Describe("KeyPress", { '5' }) } },
        { Qt::Key_F5, Qt::NoModifier, "", { Describe("KeyDown", { VK_F1 + 4, 0 }) } },
        { Qt::Key_X, Qt::AltModifier, "x", { Describe("KeyDown", { 'X', ssAlt }) } },
        { Qt::Key_Space, Qt::NoModifier, " ", { Describe("KeyDown", { VK_SPACE, 0 }), Describe("KeyPress", { ' ' }) } },
    };
    for (const Case& c : cases) {
        Client.Clear();
        SendKey(QEvent::KeyPress, c.Key, c.Mods, c.Text);
        // The Qt key code is added to the message, to show which row of the table failed.
        EXPECT_EQ(Client.Calls, c.Expected) << c.Key;
    }
}

// Return and Escape are accepted only if the client zeroes the key, so a dialog can still use them
// for its buttons. An arrow key is accepted even when the client leaves it, as the first Left
// press shows.
TEST_F(HexViewWidgetTest, EnterAndEscapeTheViewLeavesGoOnToTheDialog)
{
    EXPECT_FALSE(SendKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    EXPECT_FALSE(SendKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
    EXPECT_TRUE(SendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
    Client.UseKeys = true;
    EXPECT_TRUE(SendKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
}

// A release marked as auto-repeat means that the key is still held down, so it is dropped: three
// releases give two KeyUp calls.
TEST_F(HexViewWidgetTest, KeyUpComesOnceAfterAutoRepeat)
{
    // X11 reports a modifier's release with the modifier still held; Qt clears it, and so does
    // the desktop: Shift's own KeyUp comes with Shift up.
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, "a");
    SendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(Client.Calls, (Calls { Describe("KeyUp", { 'A', ssCtrl }), Describe("KeyUp", { VK_SHIFT, 0 }) }));
}

TEST_F(HexViewWidgetTest, ScrollInfoRoundTripsAndMapsOntoTheQtBar)
{
    // The fields are minimum, maximum, page, position and track position.
    const TScrollInfo info { 0, 1000, 100, 250, 250 };
    Widget.SetScrollInfo(TScrollBarKind::sbVertical, info);
    EXPECT_EQ(Widget.GetScrollInfo(TScrollBarKind::sbVertical), info);
    QScrollBar* bar = Widget.verticalScrollBar();
    // The maximum of a TScrollInfo is the last unit of the content, while Qt's is the highest
    // position of the thumb: 1000 - 100 + 1 = 901.
    EXPECT_EQ(bar->maximum(), 901);
    EXPECT_EQ(bar->pageStep(), 100);
    EXPECT_EQ(bar->value(), 250);
    EXPECT_TRUE(bar->isEnabled());

    // The largest range a bar can take. Its top position is INT32_MAX - 1000 + 1 = INT32_MAX -
    // 999; counting the units first, as maximum - minimum + 1, would overflow 32 bits.
    const TScrollInfo huge { 0, INT32_MAX, 1000, INT32_MAX - 999, INT32_MAX - 999 };
    Widget.SetScrollInfo(TScrollBarKind::sbHorizontal, huge);
    EXPECT_EQ(Widget.GetScrollInfo(TScrollBarKind::sbHorizontal), huge);
    EXPECT_EQ(Widget.horizontalScrollBar()->maximum(), INT32_MAX - 999);

    // A page of 100 covers all units from 0 to 99, which leaves nothing to scroll and disables the
    // bar.
    Widget.SetScrollInfo(TScrollBarKind::sbVertical, { 0, 99, 100, 0, 0 });
    EXPECT_FALSE(bar->isEnabled());
}

// The client area is the viewport, so a bar takes its width from it and gives it back when hidden.
// The view must hear of this as a Resize, although the window keeps its size.
TEST_F(HexViewWidgetTest, ShowingABarNarrowsTheClientArea)
{
    Show();
    int32_t width = Widget.ClientWidth();
    Widget.ShowScrollBar(TScrollBarKind::sbVertical, true);
    EXPECT_TRUE(Widget.verticalScrollBar()->isVisible());
    EXPECT_LT(Widget.ClientWidth(), width);
    EXPECT_EQ(Widget.ClientWidth(), Widget.viewport()->width());
    EXPECT_FALSE(Client.Calls.empty());
    // Only the last call is checked, since the layout may send others before it.
    EXPECT_EQ(Client.Calls.back(), "Resize");
    Widget.ShowScrollBar(TScrollBarKind::sbVertical, false);
    EXPECT_EQ(Widget.ClientWidth(), width);
}

// The position sent with a request is the one Qt would have moved to, a proposal only. The bar
// itself moves when the view calls SetScrollInfo, so bar and view cannot drift apart.
TEST_F(HexViewWidgetTest, BarActionsAskTheViewWhichDecidesThePosition)
{
    Widget.SetScrollInfo(TScrollBarKind::sbVertical, { 0, 1000, 100, 200, 200 });
    QScrollBar* bar = Widget.verticalScrollBar();
    // A view that ignores the request keeps the bar where it was.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 200);
    // A view that scrolls moves it to its own position, not Qt's step.
    Client.OnScroll = [this](TScrollBarKind ABar, TScrollCode ACode, int32_t) {
        if (ACode == TScrollCode::scPageDown)
            Widget.SetScrollInfo(ABar, { 0, 1000, 100, 290, 290 });
    };
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 290);
    // The handler ignores these four, so each starts from 290 again: one line up is 289, one page
    // up is 190, and the ends are 0 and 901, the highest position for a page of 100.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int v = int(TScrollBarKind::sbVertical);
    EXPECT_EQ(Client.Calls,
        (Calls { Describe("Scroll", { v, int(TScrollCode::scLineDown), 201 }),
            Describe("Scroll", { v, int(TScrollCode::scPageDown), 300 }),
            Describe("Scroll", { v, int(TScrollCode::scLineUp), 289 }),
            Describe("Scroll", { v, int(TScrollCode::scPageUp), 190 }),
            Describe("Scroll", { v, int(TScrollCode::scTop), 0 }),
            Describe("Scroll", { v, int(TScrollCode::scBottom), 901 }) }));
}

// While the thumb is held, TrackPos follows it and Pos stays with the view. Letting go sends
// scPosition, where the view settles on a place, and then scEndScroll.
TEST_F(HexViewWidgetTest, DraggingTheThumbTracksThenSetsThePosition)
{
    Widget.SetScrollInfo(TScrollBarKind::sbVertical, { 0, 1000, 100, 0, 0 });
    QScrollBar* bar = Widget.verticalScrollBar();
    TScrollInfo seenWhileTracking;
    Client.OnScroll = [&](TScrollBarKind ABar, TScrollCode ACode, int32_t APos) {
        // Read from inside the call, as a view would do to learn where the thumb is.
        if (ACode == TScrollCode::scTrack)
            seenWhileTracking = Widget.GetScrollInfo(ABar);
        // Rounds down to a multiple of 16 as a view with whole rows might. 400 is 25 times 16, so
        // it stays 400.
        if (ACode == TScrollCode::scPosition)
            Widget.SetScrollInfo(ABar, { 0, 1000, 100, APos - APos % 16, 0 });
    };
    bar->setSliderDown(true);
    bar->setSliderPosition(400);
    EXPECT_EQ(seenWhileTracking.TrackPos, 400);
    EXPECT_EQ(seenWhileTracking.Pos, 0);
    bar->setSliderDown(false);
    const int v = int(TScrollBarKind::sbVertical);
    EXPECT_EQ(Client.Calls,
        (Calls { Describe("Scroll", { v, int(TScrollCode::scTrack), 400 }),
            Describe("Scroll", { v, int(TScrollCode::scPosition), 400 }),
            Describe("Scroll", { v, int(TScrollCode::scEndScroll), 400 }) }));
    EXPECT_EQ(bar->value(), 400);
    // The handler passed 0 as the track position, yet 400 is read back: with the thumb at rest,
    // TrackPos reads as the position.
    EXPECT_EQ(Widget.GetScrollInfo(TScrollBarKind::sbVertical).TrackPos, 400);
}

// The bar is moved without the thumb being held. The new place can be read as TrackPos during the
// call only. Since this client sets no position, bar and TrackPos both return to 300 afterwards.
TEST_F(HexViewWidgetTest, TheWheelOverTheBarIsReadAsAThumbPosition)
{
    Widget.SetScrollInfo(TScrollBarKind::sbVertical, { 0, 1000, 100, 300, 300 });
    QScrollBar* bar = Widget.verticalScrollBar();
    // No thumb position is negative, so -1 would show that the handler was not called.
    int32_t seen = -1;
    Client.OnScroll = [&](TScrollBarKind ABar, TScrollCode, int32_t) { seen = Widget.GetScrollInfo(ABar).TrackPos; };
    bar->setSliderPosition(360); // what a wheel turn over the bar does
    EXPECT_EQ(seen, 360);
    EXPECT_EQ(bar->value(), 300);
    EXPECT_EQ(Widget.GetScrollInfo(TScrollBarKind::sbVertical).TrackPos, 300);
}

// Two timers run side by side and are told apart by id. How often they fire in 30 ms depends on
// the machine, so the test asks only for at least one call of each.
TEST_F(HexViewWidgetTest, TimersFireByTheirIdUntilKilled)
{
    Widget.SetTimer(0, 5);
    Widget.SetTimer(7, 5);
    Widget.SetTimer(7, 5); // restarting keeps one timer
    Wait(30);
    Widget.KillTimer(0);
    Widget.KillTimer(7);
    Calls fired = Client.Calls;
    EXPECT_NE(std::count(fired.begin(), fired.end(), "Timer 0"), 0);
    EXPECT_NE(std::count(fired.begin(), fired.end(), "Timer 7"), 0);
    // The two counts must add up to the whole log, which rules out other ids and other calls.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "Timer 0") + std::count(fired.begin(), fired.end(), "Timer 7"),
        long(fired.size()));
    Client.Clear();
    // Four times the interval gives a timer that survived KillTimer ample time to show itself.
    Wait(20);
    EXPECT_TRUE(Client.Calls.empty());
}

// Grabbing renders the whole viewport, even of a hidden window, so the clip is the full client
// area. InvalidateRect must then narrow the clip to the rectangle asked for.
TEST_F(HexViewWidgetTest, PaintDrawsThroughTheCanvasClippedToTheDirtyRegion)
{
    Client.OnPaint = [](TCanvas& ACanvas) {
        ACanvas.Brush().SetColor(clRed);
        ACanvas.FillRect(ACanvas.ClipRect());
    };
    QImage shot = Widget.viewport()->grab().toImage();
    ASSERT_FALSE(Client.PaintClips.empty());
    EXPECT_EQ(Client.PaintClips.back(), (TRect { 0, 0, Widget.ClientWidth(), Widget.ClientHeight() }));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
    // The right and bottom of a TRect are exclusive, so filling the clip must reach the pixel at
    // width - 1 and height - 1.
    EXPECT_EQ(shot.pixelColor(Widget.ClientWidth() - 1, Widget.ClientHeight() - 1), QColor(Qt::red));

    // A hidden window gets no repaint for an invalidated area, so it is shown first, and the clips
    // of its first paints are dropped.
    Show();
    Client.PaintClips.clear();
    Widget.InvalidateRect({ 10, 20, 50, 36 });
    Wait(20);
    ASSERT_FALSE(Client.PaintClips.empty());
    EXPECT_EQ(Client.PaintClips.back(), (TRect { 10, 20, 50, 36 }));
}

// A popup such as a menu takes the focus only for a while, so neither its FocusOut nor the FocusIn
// after it changes Focused or reaches the client. The second real FocusOut repeats a known state
// and is not reported either: five events, two calls.
TEST_F(HexViewWidgetTest, FocusIsReportedButNotLostToAPopup)
{
    Show();
    Widget.SetFocus();
    EXPECT_TRUE(Widget.Focused());
    Client.Clear();
    const std::pair<QEvent::Type, Qt::FocusReason> events[] = {
        { QEvent::FocusOut, Qt::PopupFocusReason },
        { QEvent::FocusIn, Qt::PopupFocusReason },
        { QEvent::FocusOut, Qt::MouseFocusReason },
        { QEvent::FocusOut, Qt::MouseFocusReason },
        { QEvent::FocusIn, Qt::TabFocusReason },
    };
    std::vector<bool> focused;
    for (auto [type, reason] : events) {
        QFocusEvent e(type, reason);
        QApplication::sendEvent(&Widget, &e);
        focused.push_back(Widget.Focused());
    }
    EXPECT_EQ(focused, (std::vector<bool> { true, true, false, false, true }));
    EXPECT_EQ(Client.Calls, (Calls { "FocusChanged 0", "FocusChanged 1" }));
}

// The shape is set on the viewport, the part the mouse is over. crDefault comes last, to show that
// the arrow returns after another shape.
TEST_F(HexViewWidgetTest, CursorShapesFollowTheView)
{
    const std::pair<TCursor, Qt::CursorShape> cases[] = { { crHSplit, Qt::SplitHCursor }, { crIBeam, Qt::IBeamCursor },
        { crHandPoint, Qt::PointingHandCursor }, { crDefault, Qt::ArrowCursor } };
    for (auto [cursor, shape] : cases) {
        Widget.SetCursor(cursor);
        EXPECT_EQ(Widget.viewport()->cursor().shape(), shape) << cursor;
    }
}

// The hint is fetched when Qt asks for a tool tip, at the viewport position of the request. An
// answer of false takes down a tip that is already showing.
TEST_F(HexViewWidgetTest, ToolTipRequestsAskTheViewForItsHint)
{
    Show();
    Client.Hint = u"Address 0x10";
    Client.HintRect = { 0, 16, 120, 32 };
    QHelpEvent e(QEvent::ToolTip, QPoint(30, 20), Widget.viewport()->mapToGlobal(QPoint(30, 20)));
    QApplication::sendEvent(Widget.viewport(), &e);
    EXPECT_EQ(Client.Calls, Calls { "QueryHint 30 20" });
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString("Address 0x10"));

    Client.Clear();
    Client.Hint.clear();
    QApplication::sendEvent(Widget.viewport(), &e);
    EXPECT_EQ(Client.Calls, Calls { "QueryHint 30 20" });
    // Qt hides a tool tip with a short delay, not at once, so the test waits it out.
    Wait(400);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(HexViewWidgetTest, EnvironmentValuesComeFromQt)
{
    // Qt's flash time is a full cycle of caret on and off, while the blink time is one of the two
    // phases, hence the half.
    EXPECT_EQ(Widget.CaretBlinkTime(), QGuiApplication::styleHints()->cursorFlashTime() / 2);
    EXPECT_EQ(Widget.PixelsPerInch(), Widget.logicalDpiX());
    std::unique_ptr<TCanvas> measure = Widget.CreateMeasureCanvas();
    EXPECT_GT(measure->TextWidth(u"0"), 0);
    // The pointer is placed in screen coordinates and must be read back relative to the client
    // area.
    QCursor::setPos(Widget.viewport()->mapToGlobal(QPoint(33, 44)));
    EXPECT_EQ(Widget.CursorPos(), (TPoint { 33, 44 }));
}

} // namespace

namespace
{

// A hint is asked for once the mouse has rested for HintShowPause. The answer holds for the whole
// HintRect, so further moves within that rectangle ask nothing.
TEST_F(HexViewWidgetTest, RestingMouseAsksForAHintOnlyWhenItLeavesTheHintsCell)
{
    Show();
    Client.Hint = u"row 0";
    Client.HintRect = { 0, 0, 100, 16 };
    // Moves the real pointer as well as sending the event, so that CursorPos and the event agree
    // on the place.
    auto moveTo = [this](QPoint APos) {
        QCursor::setPos(Widget.viewport()->mapToGlobal(APos));
        SendMouse(QEvent::MouseMove, APos, Qt::NoButton, Qt::NoButton);
    };
    // Picks out the hint requests by their prefix, since the moves themselves are logged too.
    auto queries = [this] {
        Calls q;
        for (const std::string& c : Client.Calls)
            if (c.rfind("QueryHint", 0) == 0)
                q.push_back(c);
        return q;
    };
    moveTo({ 30, 8 });
    Wait(20);
    EXPECT_EQ(queries(), Calls { "QueryHint 30 8" });
    EXPECT_TRUE(QToolTip::isVisible());

    Client.Clear();
    // Still inside the hint's rectangle, 0 to 100 by 0 to 16, so even a wait of twice the pause
    // brings no new request.
    moveTo({ 40, 8 });
    Wait(40);
    EXPECT_TRUE(queries().empty());

    Client.Hint = u"row 1";
    // y = 20 lies below the rectangle's bottom of 16, so a new hint is due, but only after the
    // pause: right after the move the log holds no request yet.
    moveTo({ 40, 20 });
    EXPECT_TRUE(queries().empty());
    Wait(60);
    EXPECT_EQ(queries(), Calls { "QueryHint 40 20" });
    EXPECT_EQ(QToolTip::text(), QString("row 1"));
}

} // namespace
