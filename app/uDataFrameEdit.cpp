// The document page's navigation and overwrite commands: going to an offset, selecting all,
// Find All, the replacements of the replace dialog and the fill of the Fill dialog.
#include "app/uDataFrame.h"

#include "app/TFillDialog.h"
#include "app/TPageSearch.h"
#include "app/uReplaceData.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <QLocale>

#include <algorithm>

void TPageFrame::GoToAddress(int64_t AAddress)
{
    // HighAddress() is exclusive: with 256 bytes, 255 is the last offset accepted and 256 is
    // ignored.
    if (!Active() || AAddress < 0 || AAddress >= FDoc.HighAddress())
        return;
    if (!FHexView->JumpToAddress(AAddress))
        return;
    // The jump selects a pointer's worth of bytes; going to an offset selects that one byte.
    FHexView->SelectAddressRange(AAddress, AAddress);
    // The row goes to the middle of the view, where the eye looks first.
    const int64_t row = FHexView->AddressToSelectPoint(AAddress).RowIndex;
    // Half the visible rows go above the target: row 100 in a view of 21 rows scrolls to row 90.
    // Near the start the argument goes negative, as with row 3, which gives -7.
    FHexView->ScrollToRow(row - FHexView->VisibleRowCount() / 2);
    FHexView->Invalidate();
}

void TPageFrame::SelectAll()
{
    // An empty document has no last byte, and the range below would end at -1.
    if (!Active() || FDoc.HighAddress() <= 0)
        return;
    // Two addresses, whatever the size: nothing is read.
    FHexView->SelectAddressRange(0, FDoc.HighAddress() - 1);
    FHexView->Invalidate();
}

// Returns true only after PushUndo has returned. A read-only page is reported here and gives
// false, where PasteBytes throws instead.
bool TPageFrame::ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes)
{
    if (!Active() || APlaces.empty())
        return false;
    if (ReadOnly()) {
        ReportReadOnly();
        return false;
    }
    TUndoRec rec = TUndoRec::Replace(APlaces, ABytes);
    // The record covers many places but holds one caret position, so it takes that of the first
    // place in the list.
    const TUndoRec place = UndoRecAt(APlaces.front());
    rec.RowIndex = place.RowIndex;
    rec.Column = place.Column;
    rec.CharIndex = place.CharIndex;
    bool done = false;
    RunOperation(QStringLiteral("Replacing"), [&](const TProgressFunc& AProgress) {
        ReportProgress(AProgress, 0, int64_t(APlaces.size()));
        // The record carries the new bytes and is moved away here, so its caret fields must be
        // filled in before this.
        PushUndo(std::move(rec));
        done = true;
    });
    return done;
}

void TPageFrame::ShowFillDialog()
{
    if (!Active())
        return;
    if (!RecordsEdits()) {
        ReportReadOnly();
        return;
    }
    int64_t lo = 0, len = 0;
    if (!SelectedRange(lo, len))
        return;
    const TCharEncoder& encoder = FHexView->Encoder();
    TdlgFill dialog(
        window(), lo, len, [&encoder](char16_t AChar) { return encoder.EncodeChar(AChar); },
        QString::fromStdU16String(encoder.DisplayName()));
    // A set OnFillDialog replaces the modal run, and its result counts as the acceptance.
    const bool accepted = OnFillDialog ? OnFillDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (accepted)
        FillSelection(dialog.Pattern(), QStringLiteral("Filling"));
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
    // Capturing the local dialog by reference works because the handler is stored in that same
    // dialog.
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
    // Input that cannot be read ends the command here, leaving the engine's previous search bytes
    // in place.
    if (!ADialog.Query(find, replacement, error)) {
        ADialog.SetStatus(error);
        return;
    }
    ADialog.SetStatus({});
    // Set again for every command, since the fields can change between two of them while the
    // dialog stays open.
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
        // Zero is still reported, as "0 replaced.", and 1234 as "1,234 replaced."; a negative
        // result leaves the status blank.
        if (n >= 0)
            ADialog.SetStatus(QStringLiteral("%1 replaced.").arg(QLocale(QLocale::English).toString(n)));
        break;
    }
    }
}
