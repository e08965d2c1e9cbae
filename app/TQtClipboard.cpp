// Copied text goes to the system clipboard, replacing what was there.
#include "app/TQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void TQtClipboard::SetAsText(const std::u16string& AText)
{
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(AText), QClipboard::Clipboard);
}

TQtClipboard& TQtClipboard::Instance()
{
    static TQtClipboard clipboard;
    return clipboard;
}
