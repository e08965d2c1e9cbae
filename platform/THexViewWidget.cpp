// Event translation between Qt and the hex view.
#include "platform/THexViewWidget.h"

#include "platform/TQtCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <optional>

namespace
{

// Keys Qt names by the symbol they type while the desktop names the key itself.
constexpr std::pair<int, uint16_t> SymbolKeys[] = {
    { Qt::Key_Exclam, '1' },
    { Qt::Key_At, '2' },
    { Qt::Key_NumberSign, '3' },
    { Qt::Key_Dollar, '4' },
    { Qt::Key_Percent, '5' },
    { Qt::Key_AsciiCircum, '6' },
    { Qt::Key_Ampersand, '7' },
    { Qt::Key_Asterisk, '8' },
    { Qt::Key_ParenLeft, '9' },
    { Qt::Key_ParenRight, '0' },
    // The punctuation keys of a US keyboard, shifted or not.
    { Qt::Key_Semicolon, 0xBA },
    { Qt::Key_Colon, 0xBA },
    { Qt::Key_Equal, 0xBB },
    { Qt::Key_Plus, 0xBB },
    { Qt::Key_Comma, 0xBC },
    { Qt::Key_Less, 0xBC },
    { Qt::Key_Minus, 0xBD },
    { Qt::Key_Underscore, 0xBD },
    { Qt::Key_Period, 0xBE },
    { Qt::Key_Greater, 0xBE },
    { Qt::Key_Slash, 0xBF },
    { Qt::Key_Question, 0xBF },
    { Qt::Key_QuoteLeft, 0xC0 },
    { Qt::Key_AsciiTilde, 0xC0 },
    { Qt::Key_BracketLeft, 0xDB },
    { Qt::Key_BraceLeft, 0xDB },
    { Qt::Key_Backslash, 0xDC },
    { Qt::Key_Bar, 0xDC },
    { Qt::Key_BracketRight, 0xDD },
    { Qt::Key_BraceRight, 0xDD },
    { Qt::Key_Apostrophe, 0xDE },
    { Qt::Key_QuoteDbl, 0xDE },
};

constexpr std::pair<int, uint16_t> NamedKeys[] = {
    { Qt::Key_Backspace, VK_BACK },
    { Qt::Key_Tab, VK_TAB },
    { Qt::Key_Backtab, VK_TAB },
    { Qt::Key_Return, VK_RETURN },
    { Qt::Key_Enter, VK_RETURN },
    { Qt::Key_Shift, VK_SHIFT },
    { Qt::Key_Control, VK_CONTROL },
    { Qt::Key_Alt, VK_MENU },
    { Qt::Key_Escape, VK_ESCAPE },
    { Qt::Key_Space, VK_SPACE },
    { Qt::Key_PageUp, VK_PRIOR },
    { Qt::Key_PageDown, VK_NEXT },
    { Qt::Key_End, VK_END },
    { Qt::Key_Home, VK_HOME },
    { Qt::Key_Left, VK_LEFT },
    { Qt::Key_Up, VK_UP },
    { Qt::Key_Right, VK_RIGHT },
    { Qt::Key_Down, VK_DOWN },
    { Qt::Key_Insert, VK_INSERT },
    { Qt::Key_Delete, VK_DELETE },
};

// Letter and digit keys by their X11 key code, for layouts whose letters are not Latin: the
// desktop reports those keys by their position on a US keyboard.
uint16_t VirtualKeyFromX11Code(quint32 ACode)
{
    struct Row {
        quint32 First;
        const char* Keys;
    };
    static const Row rows[] = { { 10, "1234567890" }, { 24, "QWERTYUIOP" }, { 38, "ASDFGHJKL" }, { 52, "ZXCVBNM" } };
    for (const Row& r : rows) {
        size_t n = std::char_traits<char>::length(r.Keys);
        if (ACode >= r.First && ACode < r.First + n)
            return uint16_t(r.Keys[ACode - r.First]);
    }
    return 0;
}

uint16_t Lookup(const std::pair<int, uint16_t>* ABegin, const std::pair<int, uint16_t>* AEnd, int AKey)
{
    auto it = std::find_if(ABegin, AEnd, [AKey](const auto& p) { return p.first == AKey; });
    return it == AEnd ? 0 : it->second;
}

Qt::CursorShape ToCursorShape(TCursor ACursor)
{
    switch (ACursor) {
    case crIBeam:
        return Qt::IBeamCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The view knows three mouse buttons; the others have no button of their own there.
std::optional<TMouseButton> ToMouseButton(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return std::nullopt;
    }
}

TPoint ToTPoint(const QPoint& p)
{
    return { p.x(), p.y() };
}

} // namespace

THexViewWidget::THexViewWidget(QWidget* AParent)
    : QAbstractScrollArea(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view paints every pixel of its client area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    for (TScrollBarKind kind : { TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical }) {
        QScrollBar* bar = Bar(kind);
        bar->setRange(0, 0);
        connect(bar, &QScrollBar::actionTriggered, this, [this, kind](int action) { BarAction(kind, action); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, kind] { BarReleased(kind); });
    }
    FHintTimer.setSingleShot(true);
    connect(&FHintTimer, &QTimer::timeout, this, [this] { ShowHintAt(viewport()->mapFromGlobal(QCursor::pos())); });
    FPpi = logicalDpiX();
}

THexViewWidget::~THexViewWidget()
{
    SetClient(nullptr);
}

void THexViewWidget::SetClient(IHexViewClient* AClient)
{
    if (AClient == FClient)
        return;
    if (FClient)
        FClient->HostDestroying();
    FClient = AClient;
    if (FClient)
        FClient->HostCreated();
}

QScrollBar* THexViewWidget::Bar(TScrollBarKind ABar) const
{
    return ABar == TScrollBarKind::sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
}

int32_t THexViewWidget::ClientWidth() const
{
    return viewport()->width();
}

int32_t THexViewWidget::ClientHeight() const
{
    return viewport()->height();
}

void THexViewWidget::Invalidate()
{
    viewport()->update();
}

void THexViewWidget::InvalidateRect(const TRect& ARect)
{
    if (!ARect.IsEmpty())
        viewport()->update(ToQRect(ARect));
}

// The desktop's bar scrolls from Min to Max - Page + 1; Qt's slider from minimum to maximum
// with the page apart.
void THexViewWidget::SetScrollInfo(TScrollBarKind ABar, const TScrollInfo& AInfo)
{
    FBarInfo[Index(ABar)] = AInfo;
    QScrollBar* bar = Bar(ABar);
    int64_t last = AInfo.Page > 0 ? int64_t(AInfo.Max) - AInfo.Page + 1 : int64_t(AInfo.Max);
    int32_t qmax = ClampToInt32(std::max<int64_t>(last, AInfo.Min));
    bar->setRange(AInfo.Min, qmax);
    bar->setPageStep(std::max(AInfo.Page, 0));
    // A bar that cannot scroll stays visible but disabled, as the view asks for.
    bar->setEnabled(qmax > AInfo.Min);
    // Moving the value under a thumb the user is dragging would make it jump away from the
    // mouse; the position is applied when the thumb is released.
    if (!bar->isSliderDown())
        bar->setValue(AInfo.Pos);
}

TScrollInfo THexViewWidget::GetScrollInfo(TScrollBarKind ABar) const
{
    // The thumb's live position: where the user drags it, or where a bar action (a click on
    // the track, the wheel over the bar) has just put it while the view is asked.
    TScrollInfo info = FBarInfo[Index(ABar)];
    info.TrackPos = Bar(ABar)->sliderPosition();
    return info;
}

void THexViewWidget::ShowScrollBar(TScrollBarKind ABar, bool AShow)
{
    if (FBarShown[Index(ABar)] == AShow)
        return;
    FBarShown[Index(ABar)] = AShow;
    Qt::ScrollBarPolicy policy = AShow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (ABar == TScrollBarKind::sbHorizontal)
        setHorizontalScrollBarPolicy(policy);
    else
        setVerticalScrollBarPolicy(policy);
}

void THexViewWidget::BarAction(TScrollBarKind ABar, int AAction)
{
    TScrollCode code;
    switch (AAction) {
    case QAbstractSlider::SliderSingleStepSub:
        code = TScrollCode::scLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = TScrollCode::scLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = TScrollCode::scPageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = TScrollCode::scPageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = TScrollCode::scTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = TScrollCode::scBottom;
        break;
    case QAbstractSlider::SliderMove:
        code = Bar(ABar)->isSliderDown() ? TScrollCode::scTrack : TScrollCode::scPosition;
        break;
    default:
        return;
    }
    if (FClient)
        FClient->Scroll(ABar, code, Bar(ABar)->sliderPosition());
    // Qt applies the action's own step after this signal; the view decides the position.
    if (!Bar(ABar)->isSliderDown())
        RestoreBarPosition(ABar);
}

void THexViewWidget::BarReleased(TScrollBarKind ABar)
{
    int32_t pos = Bar(ABar)->sliderPosition();
    if (FClient) {
        FClient->Scroll(ABar, TScrollCode::scPosition, pos);
        FClient->Scroll(ABar, TScrollCode::scEndScroll, pos);
    }
    RestoreBarPosition(ABar);
}

void THexViewWidget::RestoreBarPosition(TScrollBarKind ABar)
{
    QScrollBar* bar = Bar(ABar);
    int32_t pos = std::clamp(FBarInfo[Index(ABar)].Pos, bar->minimum(), bar->maximum());
    bar->setValue(pos);
    bar->setSliderPosition(pos);
}

void THexViewWidget::SetTimer(int32_t AId, int32_t AIntervalMs)
{
    FTimers[AId].start(std::max(AIntervalMs, 0), this);
}

void THexViewWidget::KillTimer(int32_t AId)
{
    FTimers.erase(AId);
}

void THexViewWidget::timerEvent(QTimerEvent* AEvent)
{
    for (auto& [id, timer] : FTimers)
        if (timer.timerId() == AEvent->timerId()) {
            if (FClient)
                FClient->Timer(id);
            return;
        }
    QAbstractScrollArea::timerEvent(AEvent);
}

void THexViewWidget::SetCursor(TCursor ACursor)
{
    if (ACursor == crDefault)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(ToCursorShape(ACursor));
}

void THexViewWidget::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

int32_t THexViewWidget::CaretBlinkTime() const
{
    // A flash time of 0 means the caret does not blink: keep it in one phase.
    int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? std::max(flash / 2, 1) : INT32_MAX;
}

TPoint THexViewWidget::CursorPos() const
{
    return ToTPoint(viewport()->mapFromGlobal(QCursor::pos()));
}

void THexViewWidget::Beep()
{
    QApplication::beep();
}

std::unique_ptr<TCanvas> THexViewWidget::CreateMeasureCanvas()
{
    return TQtCanvas::CreateMeasureCanvas();
}

TShiftState THexViewWidget::ShiftState(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons)
{
    TShiftState s = 0;
    if (AModifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (AModifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (AModifiers & Qt::AltModifier)
        s |= ssAlt;
    if (AButtons & Qt::LeftButton)
        s |= ssLeft;
    if (AButtons & Qt::RightButton)
        s |= ssRight;
    if (AButtons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

uint16_t THexViewWidget::VirtualKey(const QKeyEvent& AEvent)
{
    int key = AEvent.key();
    if (AEvent.modifiers() & Qt::KeypadModifier && key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t(VK_NUMPAD0 + (key - Qt::Key_0));
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return uint16_t(key); // Qt's codes for these are the ASCII the desktop uses
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(VK_F1 + (key - Qt::Key_F1));
    if (uint16_t vk = Lookup(std::begin(NamedKeys), std::end(NamedKeys), key))
        return vk;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (uint16_t vk = VirtualKeyFromX11Code(AEvent.nativeScanCode()))
            return vk;
    return Lookup(std::begin(SymbolKeys), std::end(SymbolKeys), key);
}

bool THexViewWidget::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ScreenChangeInternal) {
        WatchScreen();
        CheckScale();
    }
    return QAbstractScrollArea::event(AEvent);
}

bool THexViewWidget::viewportEvent(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::Resize:
        if (FClient)
            FClient->Resize();
        return false;
    case QEvent::ToolTip:
        ShowHintAt(static_cast<QHelpEvent*>(AEvent)->pos());
        return true;
    case QEvent::Leave:
        FHintTimer.stop();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(AEvent);
}

void THexViewWidget::showEvent(QShowEvent* AEvent)
{
    QAbstractScrollArea::showEvent(AEvent);
    WatchScreen();
    CheckScale();
}

void THexViewWidget::WatchScreen()
{
    disconnect(FScreenDpi);
    if (QScreen* s = screen())
        FScreenDpi = connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { CheckScale(); });
}

void THexViewWidget::CheckScale()
{
    int32_t ppi = logicalDpiX();
    if (ppi <= 0 || ppi == FPpi)
        return;
    int32_t old = FPpi;
    FPpi = ppi;
    if (FClient)
        FClient->ChangeScale(ppi, old);
}

void THexViewWidget::paintEvent(QPaintEvent* AEvent)
{
    QPainter painter(viewport());
    QRect r = AEvent->rect();
    if (!FClient) {
        painter.fillRect(r, palette().color(QPalette::Base));
        return;
    }
    TQtCanvas canvas(painter, ToTRect(r));
    FClient->Paint(canvas);
}

bool THexViewWidget::DeliverMouseDown(QMouseEvent* AEvent, TShiftState AExtra)
{
    if (!FClient)
        return false;
    TShiftState shift = ShiftState(AEvent->modifiers(), AEvent->buttons()) | AExtra;
    QPoint p = AEvent->position().toPoint();
    if (const std::optional<TMouseButton> button = ToMouseButton(AEvent->button())) {
        FClient->MouseDown(*button, shift, p.x(), p.y());
        return true;
    }
    switch (AEvent->button()) {
    case Qt::BackButton:
    case Qt::ForwardButton:
        // Only a press of the button alone counts: no other button, no Shift or Ctrl.
        if (AEvent->buttons() == AEvent->button() && !(AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            FClient->ExtraMouseButton(
                AEvent->button() == Qt::BackButton ? TExtraMouseButton::xbBack : TExtraMouseButton::xbForward);
        return true;
    default:
        return false;
    }
}

void THexViewWidget::mousePressEvent(QMouseEvent* AEvent)
{
    FHintTimer.stop();
    QToolTip::hideText();
    if (!DeliverMouseDown(AEvent, 0))
        AEvent->ignore();
}

void THexViewWidget::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // The second press of a double click: the view hears DblClick, then a press marked double.
    if (FClient && AEvent->button() == Qt::LeftButton)
        FClient->DblClick();
    if (!DeliverMouseDown(AEvent, ssDouble))
        AEvent->ignore();
}

void THexViewWidget::mouseMoveEvent(QMouseEvent* AEvent)
{
    QPoint p = AEvent->position().toPoint();
    if (FClient)
        FClient->MouseMove(ShiftState(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
    if (AEvent->buttons() == Qt::NoButton)
        UpdateHint(p);
}

void THexViewWidget::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (!FClient)
        return;
    QPoint p = AEvent->position().toPoint();
    if (const std::optional<TMouseButton> button = ToMouseButton(AEvent->button()))
        FClient->MouseUp(*button, ShiftState(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
    else
        AEvent->ignore();
}

void THexViewWidget::wheelEvent(QWheelEvent* AEvent)
{
    // Qt turns the wheel sideways while Alt is held; the view only knows the vertical wheel.
    QPoint angle = AEvent->angleDelta();
    int delta = angle.y() != 0 ? angle.y() : ((AEvent->modifiers() & Qt::AltModifier) ? angle.x() : 0);
    if (!FClient || delta == 0) {
        AEvent->ignore();
        return;
    }
    TShiftState shift = ShiftState(AEvent->modifiers(), AEvent->buttons());
    AEvent->setAccepted(FClient->MouseWheel(shift, delta, ToTPoint(AEvent->position().toPoint())));
}

bool THexViewWidget::TypesText(const QKeyEvent& AEvent)
{
    // A key held with Ctrl, Alt or Meta is a command, never an edit: Ctrl+V would otherwise
    // write 0x16 into the data. AltGr types: X11 reports it as no modifier at all, and where it
    // stands for Ctrl+Alt it comes as exactly those two with a printable text.
    const Qt::KeyboardModifiers mods = AEvent.modifiers();
    const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(mods & command))
        return true;
    if ((mods & command) != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = AEvent.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

void THexViewWidget::keyPressEvent(QKeyEvent* AEvent)
{
    if (!FClient) {
        AEvent->ignore();
        return;
    }
    TShiftState shift = ShiftState(AEvent->modifiers(), QGuiApplication::mouseButtons());
    uint16_t vk = VirtualKey(*AEvent);
    uint16_t key = vk;
    if (vk)
        FClient->KeyDown(key, shift);
    // Typed characters follow the key, whether or not the view used it. Delete types no DEL
    // character.
    if (TypesText(*AEvent))
        for (QChar c : AEvent->text()) {
            char16_t ch = c.unicode();
            if (ch != 0x7F)
                FClient->KeyPress(ch);
        }
    // Enter and Escape the view left alone go on to the enclosing dialog's default buttons.
    bool dialogKey = vk == VK_RETURN || vk == VK_ESCAPE;
    AEvent->setAccepted(vk == 0 ? !AEvent->text().isEmpty() : !(dialogKey && key != 0));
}

void THexViewWidget::keyReleaseEvent(QKeyEvent* AEvent)
{
    // Auto-repeat sends releases between the repeated presses; the desktop sends one at the end.
    if (!FClient || AEvent->isAutoRepeat()) {
        AEvent->ignore();
        return;
    }
    uint16_t key = VirtualKey(*AEvent);
    if (key == 0) {
        AEvent->ignore();
        return;
    }
    FClient->KeyUp(key, ShiftState(AEvent->modifiers(), QGuiApplication::mouseButtons()));
}

void THexViewWidget::focusInEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusInEvent(AEvent);
    if (FFocused)
        return;
    FFocused = true;
    if (FClient)
        FClient->FocusChanged(true);
}

void THexViewWidget::focusOutEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusOutEvent(AEvent);
    // A context menu borrows the keyboard without the view losing its place: the caret keeps
    // blinking and the selection keeps its active colour, as with a desktop popup menu.
    if (AEvent->reason() == Qt::PopupFocusReason || !FFocused)
        return;
    FFocused = false;
    if (FClient)
        FClient->FocusChanged(false);
}

void THexViewWidget::UpdateHint(const QPoint& APos)
{
    if (!FClient || (!FHintRect.isNull() && FHintRect.contains(APos) && QToolTip::isVisible()))
        return;
    // The first hint shows at once; while one is showing, the next waits the view's pause.
    FHintTimer.start(QToolTip::isVisible() ? std::max(FClient->HintShowPause(), 0) : 0);
}

void THexViewWidget::ShowHintAt(const QPoint& APos)
{
    std::u16string hint;
    TRect r;
    if (!FClient || !viewport()->rect().contains(APos) || !FClient->QueryHint(ToTPoint(APos), hint, r)
        || hint.empty()) {
        FHintRect = QRect();
        QToolTip::hideText();
        return;
    }
    FHintRect = ToQRect(r);
    QToolTip::showText(viewport()->mapToGlobal(APos), QString::fromStdU16String(hint), viewport(), FHintRect);
}
