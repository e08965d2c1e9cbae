// The program's entry, for now a read-only viewer: the first file named on the command line is
// shown in a hex view with the work space, address, value and text columns.
#include "app/uDataStream.h"
#include "platform/TFileStream.h"
#include "platform/THexViewWidget.h"
#include "platform/TSystemColorsQt.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"
#include "view/TSystemColors.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

#include <memory>

namespace
{

// The address width that shows every address of a file of ASize bytes.
TAddressMode AddressModeFor(int64_t ASize)
{
    if (ASize <= 0x100)
        return TAddressMode::am8bit;
    if (ASize <= 0x10000)
        return TAddressMode::am16bit;
    if (ASize <= 0x100000000LL)
        return TAddressMode::am32bit;
    return TAddressMode::am64bit;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    SetSystemColorResolver(&QtSystemColorByIndex);

    // Declared first so that it outlives the view, whose read window reads through it.
    std::unique_ptr<TFileStream> file;
    THexViewWidget widget;
    TKvHexView view;
    view.SetHost(&widget);
    widget.SetClient(&view);
    view.Header().SetColumns(
        { TColumnType::ctWorkSpace, TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription });
    view.SetNoDataText(u"No Data");

    QString title = QStringLiteral("Quillon");
    if (argc > 1) {
        try {
            file = std::make_unique<TFileStream>(argv[1], TFileOpenMode::fmOpenRead);
            view.BeginUpdate();
            view.SetAddressMode(AddressModeFor(file->Size()));
            view.EndUpdate();
            view.SetDataStream(new TBufferedStream(file.get()), 0, TStreamOwnership::soOwned);
            title = QString::fromLocal8Bit(argv[1]) + QStringLiteral(" - Quillon");
        } catch (const Exception& e) {
            QMessageBox::critical(nullptr, QStringLiteral("Quillon"), QString::fromUtf8(e.what()));
        }
    }
    view.FitColumnsToBestSize();

    widget.setWindowTitle(title);
    widget.resize(1000, 700);
    widget.show();
    widget.setFocus();
    const int result = app.exec();
    widget.SetClient(nullptr);
    view.SetHost(nullptr);
    return result;
}
