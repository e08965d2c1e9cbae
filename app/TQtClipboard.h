// The desktop clipboard as the view's copy functions see it: the copied text, and beside it the
// copied bytes under a binary type, so that a paste can write back exactly what was copied.
#pragma once

#include "files/TScratchFile.h"
#include "view/KvHexView.Actions.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <memory>

// The bytes of a copy: our own type, and the general one other programs know.
inline const QString QuillonBytesMimeType = QStringLiteral("application/x-quillon-bytes");
inline const QString OctetStreamMimeType = QStringLiteral("application/octet-stream");

// The bytes a copy holds beside its text: in memory while few, else in a scratch file, so that a
// large copy costs its text in memory and no more.
struct THeldBytes {
    QByteArray Memory;
    std::shared_ptr<const TScratchFile> File;
};

// What one copy offers: its text, and its bytes under both binary types. Bytes spelt out in the
// text are read back from it only when a paste asks for them; the text itself is the snapshot,
// so later edits of the page cannot change what was copied.
class TCopyMimeData : public QMimeData
{
    Q_OBJECT

public:
    TCopyMimeData(const QString& AText, THeldBytes AHeldBytes, const TCopiedBytes& ABytes);

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& AMimeType, QMetaType AType) const override;

private:
    QByteArray Bytes() const;

    THeldBytes FHeld;
    TCopiedBytes FBytes;
};

class TQtClipboard : public IClipboard
{
public:
    char16_t* ResizeText(int64_t ALength) override;
    void ReserveBytes(int64_t ALength) override;
    void PutBytes(int64_t AAt, const uint8_t* ABytes, int64_t ACount) override;
    void Publish(const TCopiedBytes& ABytes) override;
    void Discard() override;

    // The one clipboard of the application.
    static TQtClipboard& Instance();

    // Held bytes above this many go to a scratch file in the user's cache folder (16 MiB
    // unless a test makes it small).
    void SetMemoryBytesLimit(int64_t ALimit) { FMemoryBytesLimit = ALimit; }

private:
    QString FText;
    THeldBytes FBytes;
    std::shared_ptr<TScratchFile> FFile;
    // A scratch file refused some of the bytes: the copy is published as text alone.
    bool FBytesLost = false;
    int64_t FMemoryBytesLimit = 16 << 20;
};

// The bytes AData carries under a binary type (ours first); false when it carries none.
bool ClipboardBytes(const QMimeData* AData, QByteArray& ABytes);
