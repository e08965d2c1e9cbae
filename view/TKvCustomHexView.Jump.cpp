// Jumps of the hex view: the JmpTo and JmpBack shortcuts, recording a jump, and stepping back
// and forward through the history, every step reported to the owner through OnJmpTo.
#include "view/TKvCustomHexView.h"

#include <algorithm>

void TKvCustomHexView::DoJmpTo(int64_t AJmpAddr, TJmpState AJmpState, bool& Handled)
{
    if (FOnJmpTo)
        FOnJmpTo(this, AJmpAddr, AJmpState, Handled);
}

void TKvCustomHexView::ProcessShortCuts(uint16_t& Key, TShiftState Shift)
{
    // The key is left as it is: it still reaches the caret keys and typing.
    if (FShortCuts.JmpTo().IsShortCut(Key, Shift)) {
        bool handled = false;
        DoJmpTo(std::min(FSelStartAddr, FSelEndAddr), TJmpState::jsQueryJump, handled);
    } else if (FShortCuts.JmpBack().IsShortCut(Key, Shift)) {
        JumpUndo();
    }
}

bool TKvCustomHexView::JumpUndo()
{
    const bool ok = FJumpStack.Undo();
    bool handled = false;
    DoJmpTo(FJumpStack.Current().JmpFrom, TJmpState::jsJmpUndo, handled);
    if (handled)
        return true;
    if (ok) {
        const TJmpItem item = FJumpStack.Current();
        FocusOnAddress(item.JmpFrom, TCaretChangeMode::ccmNone);
        UpdateSelection(item.SelStart, item.SelEnd);
        DoJmpTo(-1, TJmpState::jsJmpDone, handled);
    }
    return ok;
}

bool TKvCustomHexView::JumpRedo()
{
    const bool ok = FJumpStack.Redo();
    bool result = ok;
    bool handled = false;
    DoJmpTo(FJumpStack.Current().JmpAddr, TJmpState::jsJmpRedo, handled);
    if (handled)
        return true;
    if (ok)
        FocusOnJumpTarget(FJumpStack.Current(), result);
    return result;
}

void TKvCustomHexView::FocusOnJumpTarget(const TJmpItem& AItem, bool& AResult)
{
    if (AItem.SelLength > 0) {
        FocusOnAddress(AItem.JmpAddr, TCaretChangeMode::ccmSetNewSelection);
        SelectAddressRange(AItem.JmpAddr, AItem.JmpAddr + AItem.SelLength - 1);
    } else {
        FocusOnAddress(AItem.JmpAddr, GetJumpCaretChangeMode());
    }
    // The completion handler receives the result itself and may change it.
    DoJmpTo(AItem.JmpAddr, TJmpState::jsJmpDone, AResult);
}

bool TKvCustomHexView::JumpToAddress(int64_t AJmpAddr, int32_t ASelLength)
{
    if (AddressToRowIndex(AJmpAddr) < 0)
        return false;
    TJmpItem item;
    item.JmpAddr = AJmpAddr;
    item.SelLength = ASelLength;
    // The place the jump leaves: the selection, else the caret, else the top row.
    if (FSelStartAddr >= 0)
        item.JmpFrom = std::min(FSelStartAddr, FSelEndAddr);
    else if (FCaretPosData.RowIndex >= 0)
        item.JmpFrom = CaretPosToAddress(FCaretPosData);
    else
        item.JmpFrom = RowToAddress(CurrentVisibleRow(), 0);
    item.SelStart = FSelStart;
    item.SelEnd = FSelEnd;
    bool handled = false;
    DoJmpTo(AJmpAddr, TJmpState::jsJmpPushToStack, handled);
    if (handled)
        return true;
    FJumpStack.Add(item);
    bool result = true;
    FocusOnJumpTarget(item, result);
    return result;
}

bool TKvCustomHexView::JumpToBookmark(TBookMark ABookmark)
{
    if (ABookmark > MaxBookMark)
        return false;
    return JumpToAddress(GetBookMark(ABookmark));
}
