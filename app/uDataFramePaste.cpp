// The document page's paste: the copied bytes themselves when the clipboard carries them, else
// the clipboard text read the way the caret's column shows bytes (hexadecimal digits in the value
// column, characters of the page's code page in the character column), written over the
// selection or from the caret without ever changing the size.
#include "app/uDataFrame.h"

#include "app/TQtClipboard.h"
#include "document/TOffsetInput.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>

namespace
{

// The bytes of pasted text in the view's encoding.
std::vector<uint8_t> EncodedText(const TCharEncoder& AEncoder, const QString& AText)
{
    return AEncoder.EncodeText(
        std::u16string_view(reinterpret_cast<const char16_t*>(AText.constData()), size_t(AText.size())));
}

QString Count(int64_t AValue)
{
    return QLocale(QLocale::English).toString(AValue);
}

QString Bytes(int64_t AValue)
{
    return AValue == 1 ? QStringLiteral("1 byte") : Count(AValue) + QStringLiteral(" bytes");
}

// A warning with AMessage, the button AAccept and Cancel; true when AAccept was chosen.
bool AskOrCancel(QWidget* AOwner, const QString& AMessage, const QString& AAccept)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), AMessage, QMessageBox::NoButton, AOwner);
    QPushButton* accept = box.addButton(AAccept, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(accept);
    box.exec();
    return box.clickedButton() == accept;
}

} // namespace

void TPageFrame::InitPasteQuestions()
{
    OnAskPasteAsText
        = [this](const QString& AMessage) { return AskOrCancel(window(), AMessage, QStringLiteral("Paste as Text")); };
    OnAskPasteFit = [this](const QString& AMessage) {
        return AskOrCancel(window(), AMessage, QStringLiteral("Paste What Fits"));
    };
}

int64_t TPageFrame::Paste(const QMimeData* AData, TPasteMode AMode)
{
    if (!Active() || !AData)
        return 0;
    QByteArray bytes;
    if (AMode == TPasteMode::pmCaretColumn && ClipboardBytes(AData, bytes)) {
        std::vector<uint8_t> copied(bytes.begin(), bytes.end());
        // Let go of the array read from the clipboard before the edit takes the bytes, so that a
        // long paste does not hold them twice.
        bytes = QByteArray();
        return PasteBytes(std::move(copied));
    }
    return PasteText(AData->text(), AMode);
}

int64_t TPageFrame::PasteText(const QString& AText, TPasteMode AMode)
{
    if (!Active())
        return 0;
    if (AText.isEmpty()) {
        StatusMessage(QStringLiteral("The clipboard holds nothing to paste."));
        return 0;
    }
    // The character column shows characters, and so does the value column in the Text mode.
    const bool characters = FHexView->CaretPosData().Column == TColumnType::ctDescription
        || FHexView->ByteViewMode() == TByteViewMode::bvmText;
    if (AMode == TPasteMode::pmCaretColumn)
        AMode = characters ? TPasteMode::pmText : TPasteMode::pmHex;
    std::vector<uint8_t> bytes;
    if (AMode == TPasteMode::pmHex && !ParseHexPaste(AText.toStdU16String(), bytes)) {
        const QString shown = AText.size() > 40 ? AText.left(40) + QChar(0x2026) : AText;
        const QString message = QStringLiteral("\"%1\" is not hexadecimal bytes (pairs of digits 0-9, A-F, apart by "
                                               "blanks or commas), so it cannot be pasted as values.\n\nPaste it as "
                                               "text in the page's code page instead?")
                                    .arg(shown);
        if (!OnAskPasteAsText || !OnAskPasteAsText(message))
            return 0;
        AMode = TPasteMode::pmText;
    }
    if (AMode == TPasteMode::pmText)
        bytes = EncodedText(FHexView->Encoder(), AText);
    return PasteBytes(std::move(bytes));
}

int64_t TPageFrame::PasteBytes(std::vector<uint8_t> ABytes)
{
    if (!Active() || ABytes.empty())
        return 0;
    if (ReadOnly())
        throw EStreamError("Stream is read-only");
    const int64_t lo = std::min(FHexView->SelStart(), FHexView->SelEnd());
    const int64_t selected = lo < 0 ? 0 : std::max(FHexView->SelStart(), FHexView->SelEnd()) - lo + 1;
    // A click selects the one value under the caret: that is a place to paste at, not a range
    // to fill.
    const bool range = selected > DefaultValueMetric(FHexView->ByteViewMode()).ByteCount;
    const int64_t at = lo >= 0 ? lo : FHexView->CaretPosToAddress(FHexView->CaretPosData());
    const int64_t room = FDoc.HighAddress() - at;
    if (at < 0 || room <= 0)
        return 0;
    const int64_t size = int64_t(ABytes.size());
    if (range && size != selected) {
        const QString message = size > selected
            ? QStringLiteral("The clipboard holds %1, more than the %2 selected.\n\nPaste its first %2 into the "
                             "selection?")
                  .arg(Bytes(size), Bytes(selected))
            : QStringLiteral("The clipboard holds %1, fewer than the %2 selected.\n\nPaste them over the start of "
                             "the selection and leave the other %3 as they are?")
                  .arg(Bytes(size), Bytes(selected), Count(selected - size));
        if (!OnAskPasteFit || !OnAskPasteFit(message))
            return 0;
    }
    const int64_t fits = std::min(range ? std::min(size, selected) : size, room);
    const int64_t left = range ? 0 : size - fits;
    ABytes.resize(size_t(fits));
    TUndoRec rec = UndoRecAt(at);
    rec.Buff = std::move(ABytes);
    RunOperation(QStringLiteral("Pasting"), [&](const TProgressFunc& AProgress) {
        ReportProgress(AProgress, 0, fits);
        PushUndo(std::move(rec));
    });
    FHexView->SelectAddressRange(at, at + fits - 1);
    if (left > 0)
        StatusMessage(QStringLiteral("The paste reached the end of the data: %1 of its bytes were left out, "
                                     "since pasting never changes the size.")
                          .arg(Count(left)));
    return fits;
}
