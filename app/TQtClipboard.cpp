// Copied text and bytes go to the system clipboard, replacing what was there.
#include "app/TQtClipboard.h"

#include "files/TPrivateFiles.h"

#include <QClipboard>
#include <QGuiApplication>

TCopyMimeData::TCopyMimeData(const QString& AText, THeldBytes AHeldBytes, const TCopiedBytes& ABytes)
    : FHeld(std::move(AHeldBytes))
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
    if (FBytes.Source == TCopiedBytesSource::cbsHeld && !FHeld.File)
        return FHeld.Memory;
    // Made anew for each request and not kept: a paste pays for them once, the clipboard never.
    QByteArray bytes(qsizetype(FBytes.Count), Qt::Uninitialized);
    if (FBytes.Source == TCopiedBytesSource::cbsHeld)
        return FHeld.File->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), FBytes.Count) ? bytes : QByteArray();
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

void TQtClipboard::ReserveBytes(int64_t ALength)
{
    FBytesLost = false;
    std::string problem;
    if (ALength > FMemoryBytesLimit) {
        if (const TPrivateFolder folder = UserCacheFolder(); folder.Usable())
            FFile = TScratchFile::Create(folder.Path, problem);
    }
    // Without a scratch file the bytes are held in memory: a round trip is worth more than the memory.
    if (!FFile)
        FBytes.Memory.resize(qsizetype(ALength));
}

void TQtClipboard::PutBytes(int64_t AAt, const uint8_t* ABytes, int64_t ACount)
{
    if (!FFile)
        std::copy(ABytes, ABytes + ACount, FBytes.Memory.data() + AAt);
    else if (!FBytesLost && !FFile->Write(AAt, ABytes, ACount))
        FBytesLost = true;
}

void TQtClipboard::Publish(const TCopiedBytes& ABytes)
{
    TCopiedBytes offered = ABytes;
    if (FBytesLost)
        offered = {};
    FBytes.File = std::move(FFile);
    // The mime data shares the text and bytes; moving them out leaves nothing held twice.
    auto* data = new TCopyMimeData(std::move(FText), std::move(FBytes), offered);
    Discard();
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void TQtClipboard::Discard()
{
    FText = QString();
    FBytes = {};
    FFile.reset();
    FBytesLost = false;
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
