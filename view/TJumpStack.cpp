// The view's jump history: recording, and stepping back and forward around the position.
#include "view/TJumpStack.h"

int32_t TJumpStack::Add(const TJmpItem& AValue)
{
    FStack.resize(size_t(FUndoIndex));
    FStack.push_back(AValue);
    FUndoIndex = Count();
    return FUndoIndex - 1;
}

void TJumpStack::Clear()
{
    FStack.clear();
    FUndoIndex = 0;
    FCurrent = {};
}

bool TJumpStack::Undo()
{
    if (!CanUndo())
        return false;
    --FUndoIndex;
    FCurrent = FStack[size_t(FUndoIndex)];
    return true;
}

bool TJumpStack::Redo()
{
    if (!CanRedo())
        return false;
    FCurrent = FStack[size_t(FUndoIndex)];
    ++FUndoIndex;
    return true;
}
