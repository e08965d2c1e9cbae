// Typing into the view: each typed character becomes an edit request raised through OnEdit.
// The view never writes its data itself; the owner changes it and the view moves its caret on.
#include "view/TKvCustomHexView.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCharEncoder.h"
#include "view/THexEditRequest.h"
#include "view/TRawData.h"

namespace
{

bool IsHexViewMode(TByteViewMode AMode)
{
    return AMode == TByteViewMode::bvmHex8 || AMode == TByteViewMode::bvmHex16 || AMode == TByteViewMode::bvmHex32
        || AMode == TByteViewMode::bvmHex64;
}

} // namespace

void TKvCustomHexView::EditChar(char16_t AKey)
{
    if (FReadOnly || !FOnEdit || !FDataStream || !IsHexViewMode(FByteViewMode))
        return;
    const TCaretPosData caret = FCaretPosData;
    const int32_t rawLength = int32_t(RowRawLength(caret.RowIndex));
    if (rawLength == 0)
        return;
    TAbstractPrimaryRowPainter* painter = GetRowPainter(caret.RowIndex);
    if (!painter || !painter->AcceptCaret(caret.Column))
        return;

    THexEditRequest req;
    req.Cursor.Column = caret.Column;
    req.Cursor.RowIndex = caret.RowIndex;
    req.Cursor.CharIndex = caret.CharIndex;
    req.Cursor.ValueOffset = painter->TextMetric().CharIndexToValueOffset(caret.Column, caret.CharIndex);
    req.Cursor.AddrVA = RowToAddress(caret.RowIndex, 0) + req.Cursor.ValueOffset;
    const TValueMetric metric = painter->TextMetric().ValueMetric();

    TEditRequestKind kind = TEditRequestKind::erkIgnore;
    if (caret.Column == TColumnType::ctOpcode) {
        kind = BuildHexDigitEdit(painter->ColumnAsString(TColumnType::ctOpcode), rawLength, metric, AKey, req);
    } else if (caret.Column == TColumnType::ctDescription) {
        TBytes row;
        ReadRowData(caret.RowIndex, row);
        kind = BuildTextEdit(row, metric, FEncoder->EncodeChar(AKey), req);
    }
    if (kind == TEditRequestKind::erkRefuse && FHost)
        FHost->Beep();
    if (kind != TEditRequestKind::erkRaise)
        return;

    bool handled = req.Handled;
    FOnEdit(this, req.Cursor, req.Data, handled);
    if (!handled)
        return;
    for (int32_t i = 0; i < req.CaretSteps; ++i)
        MoveCaretRight(FSavedShift);
    // Cleared with the change event, so whoever shows the selection stops showing the old one.
    UpdateSelection({}, {});
}
