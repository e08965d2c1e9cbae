// Shortcut preparation: command states are refreshed before Qt looks for a matching shortcut,
// and Ctrl+Shift+<symbol of a digit key> runs the command of Ctrl+Shift+<digit>.
#include "app/TShortcutRouter.h"

#include "app/TCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace
{

// X11 (evdev) key codes of the digit row 1..9: the physical key, whatever the layout prints on it.
constexpr quint32 XkbDigitOneKeyCode = 10;

// The symbols a US-style layout gives Shift+1 .. Shift+9, for platforms without key codes.
constexpr int ShiftedDigitKeys[9] = { Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign, Qt::Key_Dollar, Qt::Key_Percent,
    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft };

bool IsCtrlShiftOnly(Qt::KeyboardModifiers AMods)
{
    AMods &= ~Qt::KeypadModifier;
    return AMods == (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

TShortcutRouter::TShortcutRouter(
    QWidget* AWindow, std::function<void()> AUpdate, std::function<TCommand*(int)> ADigitCommand)
    : FWindow(AWindow)
    , FUpdate(std::move(AUpdate))
    , FDigitCommand(std::move(ADigitCommand))
{
    qApp->installEventFilter(this);
}

TShortcutRouter::~TShortcutRouter()
{
    qApp->removeEventFilter(this);
}

int TShortcutRouter::ShiftedDigit(const QKeyEvent& AEvent)
{
    if (!IsCtrlShiftOnly(AEvent.modifiers()))
        return 0;
    int key = AEvent.key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return 0; // Qt matches the registered Ctrl+Shift+N itself
    quint32 code = AEvent.nativeScanCode();
    if (code >= XkbDigitOneKeyCode && code < XkbDigitOneKeyCode + 9)
        return int(code - XkbDigitOneKeyCode) + 1;
    for (int i = 0; i < 9; ++i)
        if (ShiftedDigitKeys[i] == key)
            return i + 1;
    return 0;
}

bool TShortcutRouter::BelongsToWindow(QObject* AObject) const
{
    auto* widget = qobject_cast<QWidget*>(AObject);
    return widget && widget->window() == FWindow;
}

bool TShortcutRouter::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const auto type = AEvent->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!BelongsToWindow(AWatched))
        return false;
    auto* key = static_cast<QKeyEvent*>(AEvent);
    if (type == QEvent::ShortcutOverride) {
        // Qt decides whether a shortcut is enabled when it matches it: refresh the states now.
        FUpdate();
        int digit = ShiftedDigit(*key);
        TCommand* command = digit ? FDigitCommand(digit) : nullptr;
        if (!command)
            return false;
        command->Execute();
        // Accepting the override keeps Qt from matching further; the key press that follows
        // must not reach the focused widget as typing either.
        FSwallowKey = key->key();
        key->accept();
        return true;
    }
    if (FSwallowKey != 0 && key->key() == FSwallowKey) {
        if (type == QEvent::KeyRelease)
            FSwallowKey = 0;
        return true;
    }
    return false;
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_TShortcutRouter.cpp"
