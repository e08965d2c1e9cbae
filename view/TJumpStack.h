// The view's jump history, like a browser's back and forward list: items oldest first, with the
// position between the undo part (before UndoIndex) and the redo part (from UndoIndex on).
#pragma once

#include "view/KvHexView.Common.h"

#include <vector>

class TJumpStack
{
public:
    TJumpStack() = default;
    TJumpStack(const TJumpStack&) = delete;
    TJumpStack& operator=(const TJumpStack&) = delete;

    // Records a jump at the current position, dropping the redo part; returns its index.
    int32_t Add(const TJmpItem& AValue);
    void Clear();
    bool CanUndo() const { return FUndoIndex > 0; }
    bool CanRedo() const { return FUndoIndex < Count(); }
    bool Undo();
    bool Redo();

    int32_t Count() const { return int32_t(FStack.size()); }
    const TJmpItem& Item(int32_t AIndex) const { return FStack.at(size_t(AIndex)); }
    const TJmpItem& Current() const { return FCurrent; }
    int32_t UndoIndex() const { return FUndoIndex; }

private:
    TJmpItem FCurrent;
    std::vector<TJmpItem> FStack;
    int32_t FUndoIndex = 0;
};
