// The program's entry: the command line read first (help, version and usage errors need no
// display), then the application with its light theme, the main window, and the files opened in order.
#include "app/TCommandLine.h"
#include "app/TPageFrameAdapter.h"
#include "app/TQuillonApplication.h"
#include "app/uMain.h"
#include "app/uSelectionsLink.h"
#include "platform/TSystemColorsQt.h"
#include "view/TSystemColors.h"

int main(int argc, char** argv)
{
    const TCommandLine commandLine(argc, argv);
    if (commandLine.Action() != TCommandLine::TAction::Run)
        return commandLine.Report(stdout, stderr);

    // Qt is given the program's name only: every argument of the user was read above, and a
    // word like -reverse or -style is a file name there, not an order to Qt.
    int qtArgc = 1;
    TQuillonApplication app(qtArgc, argv);
    // The view names system colours; on Qt they come from the application's palette.
    SetSystemColorResolver(&QtSystemColorByIndex);

    TdlgHexEditor window([] { return std::make_unique<TPageFrameAdapter>(); });
    AttachSelectionsWindow(window);
    window.show();
    commandLine.OpenFiles(window);
    return QApplication::exec();
}
