// The edit history of a document page: the records, the applied and saved indexes, the overlay
// that lays the records over a read window, and the per-row change flags of the red marks.
#pragma once

#include "document/TProgress.h"
#include "document/TUndoStore.h"
#include "view/KvHexView.Common.h"
#include "view/TStream.h"

#include <cstdint>
#include <utility>
#include <vector>

// One edit: the new bytes at AddrVA and where the caret goes back to. A typed edit holds its few
// bytes; a fill of any length holds only its length and the pattern it repeats from AddrVA on (one
// byte or a few KiB); a replacement of many matches holds
// the bytes once and the places they go to. The bytes an edit replaced are
// not kept here: they are the file's bytes under the older records, or the undo store's once a
// save has overwritten them.
struct TUndoRec {
    int64_t AddrVA = 0;
    std::vector<uint8_t> Buff;
    int64_t FillLen = 0;
    std::vector<uint8_t> FillPattern;
    // When not empty: Buff goes to each of these addresses (ascending, apart by at least its
    // length), and AddrVA is the first of them.
    std::vector<int64_t> Places;
    int64_t RowIndex = 0;
    TColumnType Column = TColumnType::ctNone;
    int32_t CharIndex = 0;

    static TUndoRec Fill(int64_t AAddr, int64_t ALen, uint8_t AByte);
    static TUndoRec Fill(int64_t AAddr, int64_t ALen, std::vector<uint8_t> APattern);
    static TUndoRec Replace(std::vector<int64_t> APlaces, std::vector<uint8_t> ABytes);
    bool IsFill() const { return Buff.empty(); }
    bool IsScattered() const { return !Places.empty(); }
    // The extent from the first changed byte to the last; a scattered record leaves gaps in it.
    int64_t Len() const
    {
        return IsFill()     ? FillLen
            : IsScattered() ? Places.back() - AddrVA + int64_t(Buff.size())
                            : int64_t(Buff.size());
    }
    int64_t End() const { return AddrVA + Len(); }
    // Puts the record's bytes over its intersection with the ASize bytes at AAddr.
    void LayOver(int64_t AAddr, int64_t ASize, uint8_t* pBuff) const;
};

// The records, oldest first, with FTopIndex records applied and the file holding FSavedIndex of
// them. Nothing here touches a window or the view: the page refreshes after each change.
class TEditHistory
{
public:
    // A span of the file: AddrVA .. AddrVA + Len - 1.
    struct TSpan {
        int64_t AddrVA;
        int64_t Len;
    };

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
    bool Modified() const { return FTopIndex != FSavedIndex || !FDirty.empty(); }

    // Lays the shown state over a freshly filled window of ASize bytes of AFile at AddrVA.
    void BufferUpdate(int64_t AddrVA, int32_t ASize, uint8_t* pBuff);
    // The ASize shown bytes at AddrVA, read from AFile only where no record covers them all.
    void ShownBytes(TStream& AFile, int64_t AddrVA, int32_t ASize, uint8_t* pBuff);

    // The spans where the file and the shown state may differ, in no particular order.
    std::vector<TSpan> PendingSpans() const;
    // The same as address ranges (start, length), merged where they overlap or touch, in
    // address order: what a save scans.
    using TRanges = std::vector<std::pair<int64_t, int64_t>>;
    const TRanges& PendingRanges() const;
    // Whether a pending span meets AddrVA .. AddrVA + ALen - 1: elsewhere the shown bytes are the
    // file's own, and nothing there needs comparing.
    bool PendingIn(int64_t AddrVA, int64_t ALen) const;
    // Before a save overwrites the pending spans of AFile: copies the bytes there that the
    // history may show again into the undo store. Raises EUndoStoreFull when the store's disk
    // cannot take them, EOperationCancelled when AProgress says stop; the file is untouched then.
    void KeepUndoBytes(TStream& AFile, const TProgressFunc& AProgress = {});
    // A save in place read the ALen bytes AOld at AddrVA of the file and is about to overwrite
    // them: keeps those the store does not hold yet, so the file is read once for both. The
    // store can put the kept ones back if the save is undone; ANotKept gets the other parts.
    void KeepOverwritten(int64_t AddrVA, const uint8_t* AOld, int64_t ALen, const TUndoStore::TRangeFunc& ANotKept);
    // The user chose to save although the undo store is full: the next save keeps nothing and
    // empties the history once the file holds the shown state.
    void DropUndoOnSave() { FDropUndoOnSave = true; }

    // Writes the shown bytes over the pending spans; raises the stream's write error. Marks nothing.
    void WritePending(TStream& AStream, const TProgressFunc& AProgress = {});
    // Spans a save was writing when it failed.
    using TFileBackup = std::vector<TSpan>;
    // A save failed part-way: the file may now hold any of the spans it was writing, so the next
    // save rewrites them whatever the history does meanwhile.
    void WriteFailed(TFileBackup ABackup);
    // The file now holds the shown state.
    void MarkSaved();
    void Clear();

    int32_t Count() const { return int32_t(FStack.size()); }
    int32_t TopIndex() const { return FTopIndex; }
    int32_t SavedIndex() const { return FSavedIndex; }
    const TUndoRec& Item(int32_t AIndex) const { return FStack.at(size_t(AIndex)); }
    TUndoStore& Store() { return FStore; }

private:
    int32_t NewestCovering(int64_t AddrVA, int64_t ASize) const;
    // The spans ARec changes: its extent, or each place of a scattered record.
    static void AppendSpans(const TUndoRec& ARec, std::vector<TSpan>& ASpans);

    std::vector<TUndoRec> FStack;
    int32_t FTopIndex = 0;
    int32_t FSavedIndex = 0;
    // Spans where the file may hold bytes no applied or pending record explains: records the
    // history dropped after the file got them, and spans of a save that failed part-way.
    std::vector<TSpan> FDirty;
    // The file's bytes from before the history began, where saves have overwritten them.
    TUndoStore FStore;
    bool FDropUndoOnSave = false;
    TRanges MergedPendingRanges() const;
    mutable TRanges FPendingCache;
    mutable bool FPendingValid = false;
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
