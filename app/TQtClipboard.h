// The desktop clipboard as the view's copy functions see it: the copied text, and beside it the
// copied bytes under a binary type, so that a paste can write back exactly what was copied.
#pragma once

#include "view/KvHexView.Actions.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

// The bytes of a copy: our own type, and the general one other programs know.
inline const QString QuillonBytesMimeType = QStringLiteral("application/x-quillon-bytes");
inline const QString OctetStreamMimeType = QStringLiteral("application/octet-stream");

// What one copy offers: its text, and its bytes under both binary types. Bytes spelt out in the
// text are read back from it only when a paste asks for them; the text itself is the snapshot,
// so later edits of the page cannot change what was copied.
class TCopyMimeData : public QMimeData
{
    Q_OBJECT

public:
    TCopyMimeData(const QString& AText, const QByteArray& AHeldBytes, const TCopiedBytes& ABytes);

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& AMimeType, QMetaType AType) const override;

private:
    QByteArray Bytes() const;

    QByteArray FHeld;
    TCopiedBytes FBytes;
};

class TQtClipboard : public IClipboard
{
public:
    char16_t* ResizeText(int64_t ALength) override;
    uint8_t* ResizeBytes(int64_t ALength) override;
    void Publish(const TCopiedBytes& ABytes) override;
    void Discard() override;

    // The one clipboard of the application.
    static TQtClipboard& Instance();

private:
    QString FText;
    QByteArray FBytes;
};

// The bytes AData carries under a binary type (ours first); false when it carries none.
bool ClipboardBytes(const QMimeData* AData, QByteArray& ABytes);
