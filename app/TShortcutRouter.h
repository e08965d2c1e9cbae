// Keeps the window's commands fresh right before a shortcut is matched, and routes Ctrl+Shift+digit
// on keyboard layouts where Shift+digit types a symbol (Qt then reports Ctrl+Shift+! and so on).
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;
class TCommand;

class TShortcutRouter : public QObject
{
    Q_OBJECT
public:
    // AUpdate refreshes command states; ADigitCommand gives the command of Ctrl+Shift+N (N 1..9).
    TShortcutRouter(QWidget* AWindow, std::function<void()> AUpdate, std::function<TCommand*(int)> ADigitCommand);
    ~TShortcutRouter() override;
    TShortcutRouter(const TShortcutRouter&) = delete;
    TShortcutRouter& operator=(const TShortcutRouter&) = delete;

    // The digit 1..9 a Ctrl+Shift key event stands for when Qt reports a symbol instead, else 0.
    static int ShiftedDigit(const QKeyEvent& AEvent);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool BelongsToWindow(QObject* AObject) const;

    QWidget* FWindow;
    std::function<void()> FUpdate;
    std::function<TCommand*(int)> FDigitCommand;
    int FSwallowKey = 0;
};
