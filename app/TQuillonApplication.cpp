// The application object: theme and the error box for errors that reach the event loop.
#include "app/TQuillonApplication.h"

#include "app/TQuillonStyle.h"

#include "document/TProgress.h"

#include <QMessageBox>
#include <QPalette>
#include <QStyle>

#include "document/TProgress.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace
{

void DefaultErrorBox(const QString& AMessage)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), AMessage, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

// Our own errors carry their message in words; what the standard library raises carries a
// library name ("std::bad_alloc", "basic_string::_M_create") that means nothing to a user.
QString MessageOf(const std::exception& E)
{
    if (dynamic_cast<const Exception*>(&E))
        return QString::fromUtf8(E.what());
    if (dynamic_cast<const std::bad_alloc*>(&E) || dynamic_cast<const std::length_error*>(&E))
        return QStringLiteral("Not enough memory for this operation. Nothing has been changed.");
    return QStringLiteral("The operation failed because of an internal error. Nothing has been changed.");
}

} // namespace

std::function<void(const QString&)> TQuillonApplication::ErrorBoxHandler = DefaultErrorBox;

TQuillonApplication::TQuillonApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Both names place the settings: without an organisation QSettings reports every access as
    // an error. ~/.config/Quillon/Quillon.conf
    setOrganizationName(QStringLiteral("Quillon"));
    setApplicationName(QStringLiteral("Quillon"));
    setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    ApplyLightTheme(*this);
}

bool TQuillonApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    // An exception must not unwind through Qt's event loop: report it here and go on.
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const EOperationCancelled&) {
        // The user stopped it; there is nothing to report.
    } catch (const std::exception& E) {
        ShowError(MessageOf(E));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

QPalette TQuillonApplication::LightPalette(const QPalette& ABase)
{
    // Every colour is set per group: a colour set for all groups at once would also paint the
    // Disabled group, and disabled menu entries and buttons would look exactly like enabled ones.
    const QColor window(0xF3, 0xF3, 0xF3), highlight(0x00, 0x78, 0xD4), grey(0x9A, 0x9A, 0x9A);
    QPalette light = ABase;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        light.setColor(group, QPalette::Window, window);
        light.setColor(group, QPalette::Base, Qt::white);
        light.setColor(group, QPalette::Text, Qt::black);
        light.setColor(group, QPalette::WindowText, Qt::black);
        light.setColor(group, QPalette::ButtonText, Qt::black);
        light.setColor(group, QPalette::Highlight, highlight);
        light.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    light.setColor(QPalette::Disabled, QPalette::Window, window);
    light.setColor(QPalette::Disabled, QPalette::Base, window);
    light.setColor(QPalette::Disabled, QPalette::Text, grey);
    light.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    light.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    light.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xC8, 0xC8, 0xC8));
    light.setColor(QPalette::Disabled, QPalette::HighlightedText, grey);
    return light;
}

void TQuillonApplication::ApplyLightTheme(QApplication& AApp)
{
    AApp.setStyle(new TQuillonStyle);
    // Fusion's own standard palette is the light one; a dark desktop theme must not leak in.
    AApp.setPalette(LightPalette(AApp.style()->standardPalette()));
}

void TQuillonApplication::ShowError(const QString& AMessage)
{
    if (ErrorBoxHandler)
        ErrorBoxHandler(AMessage);
}

bool TQuillonApplication::Guard(const std::function<void()>& AProc)
{
    try {
        AProc();
        return true;
    } catch (const EOperationCancelled&) {
    } catch (const std::exception& E) {
        ShowError(MessageOf(E));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_TQuillonApplication.cpp"
