// The program's entry: the command line read first (help, version and usage errors need no
// display), then the application with its light theme, the main window, and the files opened in order.
#include "app/TCommandLine.h"
#include "app/TFirstFrame.h"
#include "app/TPageFrameAdapter.h"
#include "app/TQuillonApplication.h"
#include "app/TUiTranslation.h"
#include "app/uMain.h"
#include "app/uSelectionsLink.h"
#include "document/TJournalFolder.h"
#include "document/TUndoStore.h"
#include "platform/TSystemColorsQt.h"
#include "platform/uProcessHeap.h"
#include "view/TSystemColors.h"

#include <QIcon>
#include <QLocale>
#include <QSettings>

namespace
{

// The icon the installed desktop entry names, carried in the program for its windows.
QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/org.quillon.Quillon-%1.png").arg(size));
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything grows the heap on its own: the window's memory then comes from huge pages.
    PlaceHeapOnHugePages();
    const TCommandLine commandLine(argc, argv);
    if (commandLine.Action() != TCommandLine::TAction::Run)
        return commandLine.Report(stdout, stderr);

    // Qt is given the program's name only: every argument of the user was read above, and a
    // word like -reverse or -style is a file name there, not an order to Qt.
    int qtArgc = 1;
    TQuillonApplication app(qtArgc, argv);
    // Desktops match the windows to the installed entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillon.Quillon"));
    const TUiTranslation translation(
        commandLine.Language().value_or(TUiTranslation::ForUiLanguages(QLocale::system().uiLanguages())));
    // The view names system colours; on Qt they come from the application's palette.
    SetSystemColorResolver(&QtSystemColorByIndex);

    if (commandLine.ResetSettings())
        QSettings().clear();
    TdlgHexEditor window([] { return std::make_unique<TPageFrameAdapter>(); });
    AttachSelectionsWindow(window);
    window.RestoreSettings();
    // The launch benchmark's finish line; nothing unless its environment variable is set.
    const std::unique_ptr<TFirstPaintExit> firstPaintExit = TFirstPaintExit::FromEnvironment(window);
    // Making the icon decodes eight PNG sizes and the recent files are flushed to the disk; the
    // first frame needs neither, the task bar and the settings can wait for it a moment.
    window.HoldRecentFiles();
    RunAfterFirstPaint(window, [&window] {
        QGuiApplication::setWindowIcon(ApplicationIcon());
        window.KeepRecentFiles();
        TUndoStore::RemoveStaleStores(TUndoStore::DefaultDirectory());
        TJournalFolder().RemoveExpired();
    });
    window.show();
    commandLine.OpenFiles(window);
    return QApplication::exec();
}
