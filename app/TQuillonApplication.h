// The application object: Fusion style with a light palette, and the error box for every error
// that reaches the event loop (the message, a stop icon, OK), after which the program goes on.
#pragma once

#include <QApplication>
#include <QPalette>

#include <functional>

class TQuillonApplication : public QApplication
{
    Q_OBJECT
public:
    TQuillonApplication(int& argc, char** argv);

    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    // The look of the program: Fusion with a light palette, whatever the desktop's theme.
    static void ApplyLightTheme(QApplication& AApp);
    // The light colours laid over ABase, group by group, with grey text in the Disabled group.
    static QPalette LightPalette(const QPalette& ABase);

    // Shows the error box for AMessage through ErrorBoxHandler.
    static void ShowError(const QString& AMessage);
    // Runs AProc; an exception it raises ends in the error box. Returns whether it completed.
    static bool Guard(const std::function<void()>& AProc);

    // The seam tests answer instead of a modal box; by default a QMessageBox.
    static std::function<void(const QString& AMessage)> ErrorBoxHandler;
};
