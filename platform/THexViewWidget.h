// The Qt window a hex view lives in: a scroll area whose viewport the view paints, turning Qt's
// events into the view's calls and the view's requests (scroll bars, timers, cursor, hints)
// into Qt ones.
#pragma once

#include "view/IHexViewClient.h"
#include "view/IHexViewHost.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTimer>

#include <array>
#include <map>

class QKeyEvent;
class QScrollBar;

class THexViewWidget : public QAbstractScrollArea, public IHexViewHost
{
    Q_OBJECT
public:
    explicit THexViewWidget(QWidget* AParent = nullptr);
    ~THexViewWidget() override;
    THexViewWidget(const THexViewWidget&) = delete;
    THexViewWidget& operator=(const THexViewWidget&) = delete;

    // The view that receives the events (not owned). The old client hears HostDestroying, the
    // new one HostCreated. Clear it before the client dies if the widget outlives it.
    void SetClient(IHexViewClient* AClient);

    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void Invalidate() override;
    void InvalidateRect(const TRect& ARect) override;
    void SetScrollInfo(TScrollBarKind ABar, const TScrollInfo& AInfo) override;
    TScrollInfo GetScrollInfo(TScrollBarKind ABar) const override;
    void ShowScrollBar(TScrollBarKind ABar, bool AShow) override;
    void SetTimer(int32_t AId, int32_t AIntervalMs) override;
    void KillTimer(int32_t AId) override;
    void SetCursor(TCursor ACursor) override;
    bool Focused() const override { return FFocused; }
    void SetFocus() override;
    int32_t PixelsPerInch() const override { return FPpi; }
    int32_t CaretBlinkTime() const override;
    TPoint CursorPos() const override;
    void Beep() override;
    std::unique_ptr<TCanvas> CreateMeasureCanvas() override;

    // The view's virtual-key code for a Qt key event (0 for keys it has no code for).
    static uint16_t VirtualKey(const QKeyEvent& AEvent);
    // Whether the key's text is typed into the data (never with Ctrl, Alt or Meta held).
    static bool TypesText(const QKeyEvent& AEvent);
    static TShiftState ShiftState(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons);
    QScrollBar* Bar(TScrollBarKind ABar) const;

protected:
    bool event(QEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void timerEvent(QTimerEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    // The view scrolls itself and repaints what it needs; Qt must not shift the viewport.
    void scrollContentsBy(int, int) override { }

private:
    void BarAction(TScrollBarKind ABar, int AAction);
    void BarReleased(TScrollBarKind ABar);
    void RestoreBarPosition(TScrollBarKind ABar);
    bool DeliverMouseDown(QMouseEvent* AEvent, TShiftState AExtra);
    void UpdateHint(const QPoint& APos);
    void ShowHintAt(const QPoint& APos);
    void CheckScale();
    // Follows the resolution of the screen the window is on, which can change while it stays.
    void WatchScreen();
    static size_t Index(TScrollBarKind ABar) { return ABar == TScrollBarKind::sbHorizontal ? 0 : 1; }

    IHexViewClient* FClient = nullptr;
    std::array<TScrollInfo, 2> FBarInfo {};
    std::array<bool, 2> FBarShown { false, false };
    std::map<int32_t, QBasicTimer> FTimers;
    QTimer FHintTimer;
    QRect FHintRect;
    int32_t FPpi = 96;
    QMetaObject::Connection FScreenDpi;
    bool FFocused = false;
};
