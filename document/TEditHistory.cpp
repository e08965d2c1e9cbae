// The edit history of a document page and the change flags of the row being drawn.
#include "document/TEditHistory.h"

#include <algorithm>
#include <climits>
#include <cstring>

void TEditHistory::PushUndo(TUndoRec ARec)
{
    if (FTopIndex < FSavedIndex)
        KeepDiscardedSavedRecords();
    FStack.erase(FStack.begin() + FTopIndex, FStack.end());
    FStack.push_back(std::move(ARec));
    FTopIndex = Count();
}

// The records between FTopIndex and FSavedIndex are in the file but about to be dropped with the
// redo tail. Their old bytes, newest first, turn the file back into the state of FTopIndex
// records, so from here on the file counts as holding FTopIndex records plus these fixes.
void TEditHistory::KeepDiscardedSavedRecords()
{
    for (int32_t i = FSavedIndex - 1; i >= FTopIndex; --i) {
        const TUndoRec& r = FStack[size_t(i)];
        FFileFixes.push_back({ r.AddrVA, std::vector<uint8_t>(r.OrigBuf.begin(), r.OrigBuf.begin() + r.Buff.size()) });
    }
    FSavedIndex = FTopIndex;
}

const TUndoRec* TEditHistory::Undo()
{
    if (FTopIndex == 0)
        return nullptr;
    --FTopIndex;
    return &FStack[size_t(FTopIndex)];
}

const TUndoRec* TEditHistory::Redo()
{
    if (FTopIndex == Count())
        return nullptr;
    ++FTopIndex;
    return &FStack[size_t(FTopIndex - 1)];
}

// Visits, in the order in which they must be applied over the file's bytes, every span that
// makes the file show the current state: first the fixes for records lost after a save, then
// the records the file lacks (new bytes) or holds too many of (old bytes, newest first).
template <typename F> void TEditHistory::ForEachPending(F AVisit) const
{
    for (const TFileFix& f : FFileFixes)
        AVisit(TSpan { f.AddrVA, f.Bytes.data(), int64_t(f.Bytes.size()) });
    if (FSavedIndex <= FTopIndex) {
        for (int32_t i = FSavedIndex; i < FTopIndex; ++i) {
            const TUndoRec& r = FStack[size_t(i)];
            AVisit(TSpan { r.AddrVA, r.Buff.data(), int64_t(r.Buff.size()) });
        }
    } else {
        for (int32_t i = FSavedIndex - 1; i >= FTopIndex; --i) {
            const TUndoRec& r = FStack[size_t(i)];
            AVisit(TSpan { r.AddrVA, r.OrigBuf.data(), int64_t(r.Buff.size()) });
        }
    }
}

void TEditHistory::BufferUpdate(int64_t AddrVA, int32_t ASize, uint8_t* pBuff) const
{
    const int64_t winEnd = AddrVA + ASize;
    ForEachPending([&](const TSpan& s) {
        const int64_t from = std::max(AddrVA, s.AddrVA);
        const int64_t to = std::min(winEnd, s.AddrVA + s.Len);
        if (from < to)
            std::memcpy(pBuff + (from - AddrVA), s.Data + (from - s.AddrVA), size_t(to - from));
    });
}

TEditHistory::TRanges TEditHistory::PendingRanges() const
{
    TRanges spans;
    ForEachPending([&](const TSpan& s) {
        if (s.Len > 0)
            spans.emplace_back(s.AddrVA, s.Len);
    });
    std::sort(spans.begin(), spans.end());
    TRanges merged;
    for (const auto& [addr, len] : spans) {
        if (!merged.empty() && addr <= merged.back().first + merged.back().second) {
            auto& last = merged.back();
            last.second = std::max(last.second, addr + len - last.first);
        } else {
            merged.emplace_back(addr, len);
        }
    }
    return merged;
}

void TEditHistory::WritePending(TStream& AStream) const
{
    ForEachPending([&](const TSpan& s) {
        AStream.SetPosition(s.AddrVA);
        AStream.WriteBuffer(s.Data, s.Len);
    });
}

TEditHistory::TFileBackup TEditHistory::BackupPending(TStream& AStream) const
{
    TFileBackup backup;
    ForEachPending([&](const TSpan& s) {
        std::vector<uint8_t> bytes(size_t(s.Len));
        AStream.SetPosition(s.AddrVA);
        bytes.resize(size_t(AStream.ReadUpTo(bytes.data(), s.Len)));
        backup.emplace_back(s.AddrVA, std::move(bytes));
    });
    return backup;
}

void TEditHistory::WriteFailed(TFileBackup ABackup)
{
    std::vector<TFileFix> fixes;
    fixes.reserve(ABackup.size() + FFileFixes.size());
    for (auto& [addr, bytes] : ABackup)
        fixes.push_back({ addr, std::move(bytes) });
    for (TFileFix& f : FFileFixes)
        fixes.push_back(std::move(f));
    FFileFixes = std::move(fixes);
}

void TEditHistory::MarkSaved()
{
    FSavedIndex = FTopIndex;
    FFileFixes.clear();
}

void TEditHistory::Clear()
{
    FStack.clear();
    FFileFixes.clear();
    FTopIndex = 0;
    FSavedIndex = 0;
}

// ---- Change flags ----------------------------------------------------------------------------

namespace
{

// Reads up to ACount bytes at AAddr; fewer when the stream ends earlier.
int32_t ReadAt(TStream& AStream, int64_t AAddr, std::vector<uint8_t>& ABuf, int32_t ACount)
{
    ABuf.resize(size_t(ACount));
    AStream.SetPosition(AAddr);
    return int32_t(AStream.ReadUpTo(ABuf.data(), ACount));
}

} // namespace

bool TRowChangeFlags::CalcRowHighlight(
    TStream& AShown, TStream& AStored, int64_t ARowAddr, int32_t ABytesInRow, int32_t AValueBytes)
{
    FHighlightBuffLen = 0;
    if (FHighlightBuff.size() < size_t(std::max(ABytesInRow, 0)))
        FHighlightBuff.resize(size_t(ABytesInRow));
    std::fill(FHighlightBuff.begin(), FHighlightBuff.end(), 0);
    if (ARowAddr < 0 || ABytesInRow <= 0 || AValueBytes <= 0)
        return false;
    const int64_t left = AStored.Size() - ARowAddr;
    const int32_t n = int32_t(std::clamp<int64_t>(left, 0, ABytesInRow));
    const int32_t shown = ReadAt(AShown, ARowAddr, FShown, n);
    const int32_t stored = ReadAt(AStored, ARowAddr, FStored, n);
    const int32_t common = std::min(shown, stored);
    if (std::equal(FShown.begin(), FShown.begin() + common, FStored.begin()))
        return false;
    int32_t values = 0;
    for (int32_t off = 0; off < n; off += AValueBytes) {
        const int32_t end = std::min(off + AValueBytes, common);
        bool changed = off < end && !std::equal(FShown.begin() + off, FShown.begin() + end, FStored.begin() + off);
        FHighlightBuff[size_t(values++)] = changed ? 1 : 0;
    }
    FHighlightBuffLen = values;
    return FHighlightBuffLen > 0;
}

int32_t TRowChangeFlags::TokenRun(int32_t AValueOffset, int32_t AValueBytes, int32_t AStep, bool& AChanged) const
{
    int32_t k = AValueOffset / AValueBytes;
    AChanged = k >= 0 && k < FHighlightBuffLen && FHighlightBuff[size_t(k)] != 0;
    if (k < 0 || k >= FHighlightBuffLen)
        return AStep;
    const uint8_t f = FHighlightBuff[size_t(k)];
    int32_t len = AStep;
    while (k + 1 < FHighlightBuffLen && FHighlightBuff[size_t(k + 1)] == f) {
        len += AStep;
        ++k;
    }
    return len;
}
