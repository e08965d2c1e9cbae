// Copied text and bytes go to the system clipboard, replacing what was there.
#include "app/TQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

TCopyMimeData::TCopyMimeData(const QString& AText, const QByteArray& AHeldBytes, const TCopiedBytes& ABytes)
    : FHeld(AHeldBytes)
    , FBytes(ABytes)
{
    setText(AText);
}

QStringList TCopyMimeData::formats() const
{
    QStringList list = QMimeData::formats();
    if (FBytes.Source != TCopiedBytesSource::cbsNone)
        list << QuillonBytesMimeType << OctetStreamMimeType;
    return list;
}

QVariant TCopyMimeData::retrieveData(const QString& AMimeType, QMetaType AType) const
{
    if (FBytes.Source != TCopiedBytesSource::cbsNone
        && (AMimeType == QuillonBytesMimeType || AMimeType == OctetStreamMimeType))
        return Bytes();
    return QMimeData::retrieveData(AMimeType, AType);
}

QByteArray TCopyMimeData::Bytes() const
{
    if (FBytes.Source == TCopiedBytesSource::cbsHeld)
        return FHeld;
    // Made anew for each request and not kept: a paste pays for them once, the clipboard never.
    QByteArray bytes(qsizetype(FBytes.Count), Qt::Uninitialized);
    const QString text = this->text();
    const TByteTextWriter writer(FBytes.Style, FBytes.Count);
    if (!writer.ReadBack(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())),
            reinterpret_cast<uint8_t*>(bytes.data())))
        return {};
    return bytes;
}

char16_t* TQtClipboard::ResizeText(int64_t ALength)
{
    // Grown without filling: the copy writes every character.
    FText.resize(qsizetype(ALength));
    return reinterpret_cast<char16_t*>(FText.data());
}

uint8_t* TQtClipboard::ResizeBytes(int64_t ALength)
{
    FBytes.resize(qsizetype(ALength));
    return reinterpret_cast<uint8_t*>(FBytes.data());
}

void TQtClipboard::Publish(const TCopiedBytes& ABytes)
{
    // The mime data shares the text and bytes; moving them out leaves nothing held twice.
    auto* data = new TCopyMimeData(std::move(FText), std::move(FBytes), ABytes);
    Discard();
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void TQtClipboard::Discard()
{
    FText = QString();
    FBytes = QByteArray();
}

TQtClipboard& TQtClipboard::Instance()
{
    static TQtClipboard clipboard;
    return clipboard;
}

bool ClipboardBytes(const QMimeData* AData, QByteArray& ABytes)
{
    if (!AData)
        return false;
    for (const QString& type : { QuillonBytesMimeType, OctetStreamMimeType })
        if (AData->hasFormat(type)) {
            ABytes = AData->data(type);
            return true;
        }
    return false;
}
