// The edit history of a document page: the records, the applied and saved indexes, the overlay
// that lays the unsaved part over a read window, and the per-row change flags of the red marks.
#pragma once

#include "view/KvHexView.Common.h"
#include "view/TStream.h"

#include <cstdint>
#include <utility>
#include <vector>

// One edit: the new bytes at AddrVA, the bytes they replaced, and where the caret goes back to.
struct TUndoRec {
    int64_t AddrVA = 0;
    std::vector<uint8_t> Buff;
    std::vector<uint8_t> OrigBuf;
    int64_t RowIndex = 0;
    TColumnType Column = TColumnType::ctNone;
    int32_t CharIndex = 0;
};

// The records, oldest first, with FTopIndex records applied and the file holding FSavedIndex of
// them. Nothing here touches a window or the view: the page refreshes after each change.
class TEditHistory
{
public:
    TEditHistory() = default;
    TEditHistory(const TEditHistory&) = delete;
    TEditHistory& operator=(const TEditHistory&) = delete;

    // Drops the redo tail and appends ARec as the newest applied record.
    void PushUndo(TUndoRec ARec);
    // Steps one record back or forth; returns the record whose caret place to restore, or
    // nullptr when there is nothing to step over.
    const TUndoRec* Undo();
    const TUndoRec* Redo();

    bool UndoPresent() const { return FTopIndex > 0; }
    bool RedoPresent() const { return FTopIndex < Count(); }
    // The file on disk differs from the shown state by at least one record.
    bool Modified() const { return FTopIndex != FSavedIndex || !FFileFixes.empty(); }

    // The address ranges (start, length) where the shown state may differ from the file: the
    // union of every pending record's span and of the file fixes, merged, in address order.
    using TRanges = std::vector<std::pair<int64_t, int64_t>>;
    TRanges PendingRanges() const;
    // Lays the pending bytes over a freshly filled window of ASize bytes at AddrVA.
    void BufferUpdate(int64_t AddrVA, int32_t ASize, uint8_t* pBuff) const;
    // Writes the pending bytes at their addresses; raises the stream's write error. Marks nothing.
    void WritePending(TStream& AStream) const;
    // The file's present bytes under every span WritePending is about to write, address first.
    using TFileBackup = std::vector<std::pair<int64_t, std::vector<uint8_t>>>;
    TFileBackup BackupPending(TStream& AStream) const;
    // A save failed part-way: the file may now hold any of the spans it was writing. The backed-up
    // bytes go under everything else, so the screen and the next save rest on the old file again.
    void WriteFailed(TFileBackup ABackup);
    // The file now holds the shown state.
    void MarkSaved();
    void Clear();

    int32_t Count() const { return int32_t(FStack.size()); }
    int32_t TopIndex() const { return FTopIndex; }
    int32_t SavedIndex() const { return FSavedIndex; }
    const TUndoRec& Item(int32_t AIndex) const { return FStack.at(size_t(AIndex)); }

private:
    // Bytes to put at an address; what the file needs to reach the shown state is a list of them.
    struct TSpan {
        int64_t AddrVA;
        const uint8_t* Data;
        int64_t Len;
    };
    struct TFileFix {
        int64_t AddrVA;
        std::vector<uint8_t> Bytes;
    };
    template <typename F> void ForEachPending(F AVisit) const;
    void KeepDiscardedSavedRecords();

    std::vector<TUndoRec> FStack;
    int32_t FTopIndex = 0;
    int32_t FSavedIndex = 0;
    // Records the file still holds but the history lost (a new edit after undoing past the
    // saved state): their old bytes, newest first, bring the file back to FSavedIndex records.
    std::vector<TFileFix> FFileFixes;
};

// Which values of one row differ between the shown and the stored bytes, and how long a token
// run of equally flagged values is.
class TRowChangeFlags
{
public:
    // Compares up to ABytesInRow bytes at ARowAddr of both streams, one flag per AValueBytes;
    // returns whether the row holds a change. Bytes past the end of either stream count as
    // unchanged, so a file that shrank on disk shows no marks rather than failing to paint.
    bool CalcRowHighlight(
        TStream& AShown, TStream& AStored, int64_t ARowAddr, int32_t ABytesInRow, int32_t AValueBytes);
    // Length of the run of equally flagged values from AValueOffset, in characters of
    // AStep per value, and whether that run is changed.
    int32_t TokenRun(int32_t AValueOffset, int32_t AValueBytes, int32_t AStep, bool& AChanged) const;

    int32_t Len() const { return FHighlightBuffLen; }
    bool Flag(int32_t AIndex) const { return FHighlightBuff.at(size_t(AIndex)) != 0; }
    void Reset() { FHighlightBuffLen = 0; }

private:
    std::vector<uint8_t> FHighlightBuff;
    int32_t FHighlightBuffLen = 0;
    std::vector<uint8_t> FShown, FStored;
};
