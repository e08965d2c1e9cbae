// What a host window delivers to the hex view: paint, size, mouse, wheel, keys, focus, timers,
// scroll bars and hint requests, already converted from the toolkit's events into the view's
// own terms (client pixels, TShiftState, desktop virtual-key codes, scroll codes).
#pragma once

#include "view/KvTypes.h"

#include <string>

class TCanvas;

// Desktop virtual-key codes the view's keyboard handling is written in.
enum TVirtualKey : uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_0 = 0x30, VK_9 = 0x39, VK_A = 0x41, VK_Z = 0x5A, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_F1 = 0x70,
    VK_F12 = 0x7B
};

// Scroll bar requests, as the bar reports them.
enum class TScrollCode : uint8_t {
    scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};

// The two extra mouse buttons that step back and forward through the jump history.
enum class TExtraMouseButton : uint8_t { xbBack, xbForward };

class IHexViewClient {
public:
    virtual ~IHexViewClient() = default;

    // The host was created (window exists) or is going away.
    virtual void HostCreated() = 0;
    virtual void HostDestroying() = 0;

    // Paint the client area; the canvas's ClipRect is the region to repaint.
    virtual void Paint(TCanvas& ACanvas) = 0;
    virtual void Resize() = 0;
    // The screen resolution changed from AOldPpi to ANewPpi.
    virtual void ChangeScale(int32_t ANewPpi, int32_t AOldPpi) = 0;

    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) = 0;
    virtual void MouseMove(TShiftState AShift, int32_t X, int32_t Y) = 0;
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y) = 0;
    // Delivered before the MouseDown (with ssDouble) of the second press of a left double click.
    virtual void DblClick() = 0;
    // Only for a press of the extra button alone: no other button held, no Shift or Ctrl.
    virtual void ExtraMouseButton(TExtraMouseButton AButton) = 0;
    // AWheelDelta in 1/120 notches (120 = one notch, positive = away from the user); AMousePos
    // is already in client coordinates. Returns true when the view used the event.
    virtual bool MouseWheel(TShiftState AShift, int32_t AWheelDelta, TPoint AMousePos) = 0;

    // AKey may be set to 0 by the view to mark the key as used.
    virtual void KeyDown(uint16_t& AKey, TShiftState AShift) = 0;
    virtual void KeyUp(uint16_t& AKey, TShiftState AShift) = 0;
    // One typed character (UTF-16 code unit).
    virtual void KeyPress(char16_t& AKey) = 0;

    virtual void FocusChanged(bool AFocused) = 0;
    virtual void Timer(int32_t AId) = 0;
    virtual void Scroll(TScrollBarKind ABar, TScrollCode ACode, int32_t APos) = 0;

    // A hint is about to show at APos: the view fills AHint and the rectangle it holds for.
    // Returns false when no hint should show.
    virtual bool QueryHint(TPoint APos, std::u16string& AHint, TRect& ACursorRect) = 0;
    // Milliseconds the mouse must rest before the hint shows.
    virtual int32_t HintShowPause() const = 0;
};
