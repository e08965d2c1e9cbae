// The program's entry: the application with its light theme, the main window, and every file
// named on the command line opened in order, as the open dialog would.
#include "app/TPageFrameAdapter.h"
#include "app/TQuillonApplication.h"
#include "app/uMain.h"
#include "platform/TSystemColorsQt.h"
#include "view/TSystemColors.h"

int main(int argc, char** argv)
{
    TQuillonApplication app(argc, argv);
    // The view names system colours; on Qt they come from the application's palette.
    SetSystemColorResolver(&QtSystemColorByIndex);

    TdlgHexEditor window([] { return std::make_unique<TPageFrameAdapter>(); });
    window.show();
    const QStringList files = QApplication::arguments().mid(1);
    TQuillonApplication::Guard([&] { window.OpenDocuments(files); });
    return QApplication::exec();
}
