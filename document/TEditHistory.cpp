// The edit history of a document page and the change flags of the row being drawn.
#include "document/TEditHistory.h"

#include "document/TBytePattern.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// Bytes a save moves at a time: memory stays flat however long the spans are.
constexpr int64_t WriteBlockSize = 1024 * 1024;

int64_t TotalLen(const std::vector<TEditHistory::TSpan>& ASpans)
{
    int64_t total = 0;
    for (const TEditHistory::TSpan& s : ASpans)
        total += s.Len;
    return total;
}

} // namespace

TUndoRec TUndoRec::Fill(int64_t AAddr, int64_t ALen, uint8_t AByte)
{
    return Fill(AAddr, ALen, std::vector<uint8_t> { AByte });
}

TUndoRec TUndoRec::Fill(int64_t AAddr, int64_t ALen, std::vector<uint8_t> APattern)
{
    TUndoRec r;
    r.AddrVA = AAddr;
    r.FillLen = ALen;
    r.FillPattern = std::move(APattern);
    return r;
}

TUndoRec TUndoRec::Replace(std::vector<int64_t> APlaces, std::vector<uint8_t> ABytes)
{
    TUndoRec r;
    r.AddrVA = APlaces.empty() ? 0 : APlaces.front();
    r.Buff = std::move(ABytes);
    // One place is an ordinary record.
    if (APlaces.size() > 1)
        r.Places = std::move(APlaces);
    return r;
}

void TUndoRec::LayOver(int64_t AAddr, int64_t ASize, uint8_t* pBuff) const
{
    if (IsScattered()) {
        const int64_t L = int64_t(Buff.size());
        // The first place whose bytes reach into the window, then on while they start in it.
        for (auto it = std::lower_bound(Places.begin(), Places.end(), AAddr - L + 1);
             it != Places.end() && *it < AAddr + ASize; ++it) {
            const int64_t from = std::max(AAddr, *it), to = std::min(AAddr + ASize, *it + L);
            std::memcpy(pBuff + (from - AAddr), Buff.data() + (from - *it), size_t(to - from));
        }
        return;
    }
    const int64_t from = std::max(AAddr, AddrVA);
    const int64_t to = std::min(AAddr + ASize, End());
    if (from >= to)
        return;
    if (IsFill() && FillPattern.empty()) {
        std::memset(pBuff + (from - AAddr), 0, size_t(to - from)); // a fill given no pattern fills zeros
    } else if (IsFill()) {
        // The pattern starts at the record's first byte, wherever the window starts.
        const auto n = int32_t(FillPattern.size());
        RepeatPattern(FillPattern.data(), n, (from - AddrVA) % n, pBuff + (from - AAddr), to - from);
    } else {
        std::memcpy(pBuff + (from - AAddr), Buff.data() + (from - AddrVA), size_t(to - from));
    }
}

void TEditHistory::PushUndo(TUndoRec ARec)
{
    // Undone records that the file holds are about to go with the redo tail: their spans stay
    // pending, so the next save puts the shown bytes back over them.
    for (int32_t i = FTopIndex; i < FSavedIndex; ++i)
        AppendSpans(FStack[size_t(i)], FDirty);
    FSavedIndex = std::min(FSavedIndex, FTopIndex);
    FStack.erase(FStack.begin() + FTopIndex, FStack.end());
    FStack.push_back(std::move(ARec));
    FTopIndex = Count();
    FPendingValid = false;
}

const TUndoRec* TEditHistory::Undo()
{
    if (FTopIndex == 0)
        return nullptr;
    --FTopIndex;
    FPendingValid = false;
    return &FStack[size_t(FTopIndex)];
}

const TUndoRec* TEditHistory::Redo()
{
    if (FTopIndex == Count())
        return nullptr;
    ++FTopIndex;
    FPendingValid = false;
    return &FStack[size_t(FTopIndex - 1)];
}

// The newest applied record that covers the whole window: nothing under it can show through.
int32_t TEditHistory::NewestCovering(int64_t AddrVA, int64_t ASize) const
{
    for (int32_t i = FTopIndex - 1; i >= 0; --i) {
        const TUndoRec& r = FStack[size_t(i)];
        if (!r.IsScattered() && r.AddrVA <= AddrVA && r.End() >= AddrVA + ASize)
            return i;
    }
    return -1;
}

// The shown state at an address is the newest applied record there; where there is none, the
// file's byte from before the history began: the undo store's copy once a save overwrote it,
// else the file's own byte. Outside the pending spans the file holds the shown state already (a
// save wrote it there), so the bytes read stay as they are: what another program wrote there
// since shows as it is. None of this depends on how many records the file holds.
void TEditHistory::BufferUpdate(int64_t AddrVA, int32_t ASize, uint8_t* pBuff)
{
    const TRanges& pending = PendingRanges();
    const int64_t end = AddrVA + ASize;
    // Visits the parts of AFrom..ATo that lie in the window and in a pending span.
    const auto forEachPending = [&](int64_t AFrom, int64_t ATo, const auto& AVisit) {
        AFrom = std::max(AFrom, AddrVA);
        ATo = std::min(ATo, end);
        auto it = std::upper_bound(pending.begin(), pending.end(), std::make_pair(AFrom, INT64_MAX));
        if (it != pending.begin())
            --it;
        for (; it != pending.end() && it->first < ATo; ++it) {
            const int64_t from = std::max(AFrom, it->first), to = std::min(ATo, it->first + it->second);
            if (from < to)
                AVisit(from, to - from, pBuff + (from - AddrVA));
        }
    };
    int32_t first = NewestCovering(AddrVA, ASize);
    if (first < 0) {
        forEachPending(AddrVA, end, [&](int64_t a, int64_t n, uint8_t* p) { FStore.Overlay(a, int32_t(n), p); });
        first = 0;
    }
    for (int32_t i = first; i < FTopIndex; ++i) {
        const TUndoRec& r = FStack[size_t(i)];
        forEachPending(r.AddrVA, r.End(), [&](int64_t a, int64_t n, uint8_t* p) { r.LayOver(a, n, p); });
    }
}

void TEditHistory::ShownBytes(TStream& AFile, int64_t AddrVA, int32_t ASize, uint8_t* pBuff)
{
    // The file need not be read when one pending span holds the whole range and a record covers it.
    bool covered = false;
    if (NewestCovering(AddrVA, ASize) >= 0)
        for (const auto& [addr, len] : PendingRanges())
            covered = covered || (addr <= AddrVA && AddrVA + ASize <= addr + len);
    if (!covered) {
        AFile.SetPosition(AddrVA);
        const int64_t got = AFile.ReadUpTo(pBuff, ASize);
        std::memset(pBuff + got, 0, size_t(ASize - got));
    }
    BufferUpdate(AddrVA, ASize, pBuff);
}

std::vector<TEditHistory::TSpan> TEditHistory::PendingSpans() const
{
    std::vector<TSpan> spans = FDirty;
    for (int32_t i = std::min(FSavedIndex, FTopIndex); i < std::max(FSavedIndex, FTopIndex); ++i)
        AppendSpans(FStack[size_t(i)], spans);
    return spans;
}

void TEditHistory::AppendSpans(const TUndoRec& ARec, std::vector<TSpan>& ASpans)
{
    if (!ARec.IsScattered()) {
        ASpans.push_back({ ARec.AddrVA, ARec.Len() });
        return;
    }
    for (int64_t at : ARec.Places)
        ASpans.push_back({ at, int64_t(ARec.Buff.size()) });
}

const TEditHistory::TRanges& TEditHistory::PendingRanges() const
{
    // Every refill and every piece a save reads asks for them; they change only with the history.
    if (!FPendingValid) {
        FPendingCache = MergedPendingRanges();
        FPendingValid = true;
    }
    return FPendingCache;
}

bool TEditHistory::PendingIn(int64_t AddrVA, int64_t ALen) const
{
    const TRanges& pending = PendingRanges();
    // The last range starting before the end is the only one that can reach into the span.
    auto it = std::lower_bound(pending.begin(), pending.end(), std::make_pair(AddrVA + ALen, INT64_MIN));
    return ALen > 0 && it != pending.begin() && std::prev(it)->first + std::prev(it)->second > AddrVA;
}

TEditHistory::TRanges TEditHistory::MergedPendingRanges() const
{
    TRanges spans;
    for (const TSpan& s : PendingSpans())
        if (s.Len > 0)
            spans.emplace_back(s.AddrVA, s.Len);
    std::sort(spans.begin(), spans.end());
    TRanges merged;
    for (const auto& [addr, len] : spans) {
        if (!merged.empty() && addr <= merged.back().first + merged.back().second)
            merged.back().second = std::max(merged.back().second, addr + len - merged.back().first);
        else
            merged.emplace_back(addr, len);
    }
    return merged;
}

void TEditHistory::KeepUndoBytes(TStream& AFile, const TProgressFunc& AProgress)
{
    if (FDropUndoOnSave)
        return;
    const std::vector<TSpan> spans = PendingSpans();
    const int64_t total = TotalLen(spans);
    int64_t done = 0;
    for (const TSpan& s : spans)
        FStore.Keep(AFile, s.AddrVA, s.Len, AProgress, done, total);
    ReportProgress(AProgress, total, total);
}

void TEditHistory::KeepOverwritten(
    int64_t AddrVA, const uint8_t* AOld, int64_t ALen, const TUndoStore::TRangeFunc& ANotKept)
{
    if (FDropUndoOnSave)
        ANotKept(AddrVA, ALen);
    else
        FStore.Keep(AddrVA, AOld, ALen, ANotKept);
}

void TEditHistory::WritePending(TStream& AStream, const TProgressFunc& AProgress)
{
    KeepUndoBytes(AStream);
    const std::vector<TSpan> spans = PendingSpans();
    const int64_t total = TotalLen(spans);
    std::vector<uint8_t> block(size_t(std::min(WriteBlockSize, std::max<int64_t>(total, 1))));
    int64_t done = 0;
    for (const TSpan& s : spans) {
        for (int64_t off = 0; off < s.Len;) {
            ReportProgress(AProgress, done, total);
            const auto n = int32_t(std::min<int64_t>(int64_t(block.size()), s.Len - off));
            // The shown bytes never depend on the spans written so far: the undo store holds the
            // old bytes of every pending span, and the records hold the new ones.
            ShownBytes(AStream, s.AddrVA + off, n, block.data());
            AStream.SetPosition(s.AddrVA + off);
            AStream.WriteBuffer(block.data(), n);
            off += n;
            done += n;
        }
    }
    ReportProgress(AProgress, total, total);
}

void TEditHistory::WriteFailed(TFileBackup ABackup)
{
    FDirty.insert(FDirty.end(), ABackup.begin(), ABackup.end());
    FPendingValid = false;
}

void TEditHistory::MarkSaved()
{
    FSavedIndex = FTopIndex;
    FDirty.clear();
    FPendingValid = false;
    if (FDropUndoOnSave)
        Clear();
}

void TEditHistory::Clear()
{
    FStack.clear();
    FDirty.clear();
    FStore.Clear();
    FTopIndex = 0;
    FSavedIndex = 0;
    FPendingValid = false;
    FDropUndoOnSave = false;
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
