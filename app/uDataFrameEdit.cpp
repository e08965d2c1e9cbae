// The document page's navigation and overwrite commands: going to an offset, selecting all,
// pasting over the bytes, Find All and the replacements of the replace dialog.
#include "app/uDataFrame.h"

#include "app/TPageSearch.h"
#include "app/uReplaceData.h"
#include "document/TOffsetInput.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <QLocale>

#include <algorithm>

namespace
{

// The bytes of pasted text in the view's encoding, one character at a time.
std::vector<uint8_t> EncodedText(const TCharEncoder& AEncoder, const QString& AText)
{
    std::vector<uint8_t> bytes;
    for (QChar c : AText) {
        const std::vector<uint8_t> one = AEncoder.EncodeChar(c.unicode());
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

} // namespace

void TPageFrame::GoToAddress(int64_t AAddress)
{
    if (!Active() || AAddress < 0 || AAddress >= FDoc.HighAddress())
        return;
    if (!FHexView->JumpToAddress(AAddress))
        return;
    // The jump selects a pointer's worth of bytes; going to an offset selects that one byte.
    FHexView->SelectAddressRange(AAddress, AAddress);
    // The row goes to the middle of the view, where the eye looks first.
    const int64_t row = FHexView->AddressToSelectPoint(AAddress).RowIndex;
    FHexView->ScrollToRow(row - FHexView->VisibleRowCount() / 2);
    FHexView->Invalidate();
}

void TPageFrame::SelectAll()
{
    if (!Active() || FDoc.HighAddress() <= 0)
        return;
    // Two addresses, whatever the size: nothing is read.
    FHexView->SelectAddressRange(0, FDoc.HighAddress() - 1);
    FHexView->Invalidate();
}

int64_t TPageFrame::PasteText(const QString& AText)
{
    if (!Active())
        return 0;
    if (ReadOnly())
        throw EStreamError("Stream is read-only");
    std::vector<uint8_t> bytes;
    if (!ParseHexPaste(AText.toStdU16String(), bytes))
        bytes = EncodedText(FHexView->Encoder(), AText);
    int64_t at = std::min(FHexView->SelStart(), FHexView->SelEnd());
    if (at < 0)
        at = FHexView->CaretPosToAddress(FHexView->CaretPosData());
    const int64_t room = FDoc.HighAddress() - at;
    if (bytes.empty() || at < 0 || room <= 0)
        return 0;
    const int64_t left = std::max<int64_t>(int64_t(bytes.size()) - room, 0);
    bytes.resize(size_t(int64_t(bytes.size()) - left));
    const int64_t written = int64_t(bytes.size());
    TUndoRec rec = UndoRecAt(at);
    rec.Buff = std::move(bytes);
    RunOperation(QStringLiteral("Pasting"), [&](const TProgressFunc& AProgress) {
        ReportProgress(AProgress, 0, written);
        PushUndo(std::move(rec));
    });
    FHexView->SelectAddressRange(at, at + written - 1);
    if (left > 0)
        StatusMessage(QStringLiteral("The paste reached the end of the data: %1 of its bytes were left out, "
                                     "since pasting never changes the size.")
                          .arg(QLocale(QLocale::English).toString(left)));
    return written;
}

bool TPageFrame::ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes)
{
    if (!Active() || APlaces.empty())
        return false;
    if (ReadOnly()) {
        ReportReadOnly();
        return false;
    }
    TUndoRec rec = TUndoRec::Replace(APlaces, ABytes);
    const TUndoRec place = UndoRecAt(APlaces.front());
    rec.RowIndex = place.RowIndex;
    rec.Column = place.Column;
    rec.CharIndex = place.CharIndex;
    bool done = false;
    RunOperation(QStringLiteral("Replacing"), [&](const TProgressFunc& AProgress) {
        ReportProgress(AProgress, 0, int64_t(APlaces.size()));
        PushUndo(std::move(rec));
        done = true;
    });
    return done;
}

void TPageFrame::FindAll()
{
    if (Active())
        FSearch->FindAll();
}

void TPageFrame::ShowReplaceDialog()
{
    if (!Active())
        return;
    TdlgReplaceData dialog(window());
    dialog.OnCommand = [this, &dialog](TdlgReplaceData::TCommand ACommand) { RunReplaceCommand(dialog, ACommand); };
    if (OnReplaceDialog)
        OnReplaceDialog(dialog);
    else
        dialog.exec();
}

void TPageFrame::RunReplaceCommand(TdlgReplaceData& ADialog, TdlgReplaceData::TCommand ACommand)
{
    std::vector<uint8_t> find, replacement;
    QString error;
    if (!ADialog.Query(find, replacement, error)) {
        ADialog.SetStatus(error);
        return;
    }
    ADialog.SetStatus({});
    FSearch->Engine().SetSearchBuff(find, ADialog.IgnoreCase());
    switch (ACommand) {
    case TdlgReplaceData::TCommand::rcFindNext:
        FSearch->Search(TSearchStyle::ssContinue);
        break;
    case TdlgReplaceData::TCommand::rcReplace:
        FSearch->Replace(replacement);
        break;
    case TdlgReplaceData::TCommand::rcReplaceAll: {
        const int64_t n = FSearch->ReplaceAll(replacement);
        if (n >= 0)
            ADialog.SetStatus(QStringLiteral("%1 replaced.").arg(QLocale(QLocale::English).toString(n)));
        break;
    }
    }
}
