// The undo store: pieces of the document's old bytes in a cache file, laid under the history.
#include "document/TUndoStore.h"

#include "files/TFileStream.h"
#include "files/TPrivateFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{

// Unit of copying, of progress reports and of run detection. WriteBack passes a block's length to
// Overlay as an int32_t, so this has to stay within that range.
constexpr int64_t BlockSize = 1024 * 1024;

// Compares the data with itself shifted by one: if each byte equals its neighbour, all are equal.
// A count of 1 compares nothing and is true; 0 is caught first, as ACount - 1 would wrap to a huge
// size.
bool OneByte(const uint8_t* AData, int64_t ACount)
{
    return ACount == 0 || std::memcmp(AData, AData + 1, size_t(ACount - 1)) == 0;
}

// One name per store in this process, with the process id so that two editors never share one.
std::string UniqueName()
{
    static std::atomic<int> counter { 0 };
    return "undo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".bin";
}

} // namespace

void TUndoStore::RemoveStaleStores(const std::string& ADir)
{
    if (ADir.empty())
        return;
    // The process id comes out of the name: "undo-1234-2.bin" gives 1234, because strtol stops at
    // the second dash. A name without the prefix gives 0.
    RemoveLeftovers(ADir, [](const std::string& AName) {
        return AName.rfind("undo-", 0) == 0 ? pid_t(std::strtol(AName.c_str() + 5, nullptr, 10)) : pid_t(0);
    });
}

TUndoStore::TUndoStore()
    : StoreFactory(
        [](const std::string& AName) { return std::make_unique<TFileStream>(AName, TFileOpenMode::fmCreateNew); })
{
}

TUndoStore::~TUndoStore()
{
    Clear();
}

std::string TUndoStore::DefaultDirectory()
{
    return UserFolderPath("XDG_CACHE_HOME", ".cache");
}

// Called by CopyPiece, so the cache file is made only when there is something to keep. Later calls
// return at once.
void TUndoStore::Open()
{
    if (FFile)
        return;
    const std::string dir = Directory.empty() ? DefaultDirectory() : Directory;
    // Undo data are the file's bytes: they go nowhere but to a folder of the user's own.
    if (dir.empty())
        throw EUndoStoreUnavailable("There is no folder of yours to keep undo data in: neither XDG_CACHE_HOME nor "
                                    "HOME is set to one.");
    const std::string problem = MakePrivateFolder(dir);
    if (!problem.empty())
        throw EUndoStoreUnavailable(Format("Cannot keep undo data in a folder of yours: %s.", problem.c_str()));
    RemoveStaleStores(dir);
    FFileName = dir + "/" + UniqueName();
    try {
        FFile = StoreFactory(FFileName);
    } catch (const EStreamError& e) {
        // Without a name, Clear has nothing to delete, so it cannot remove a file this store
        // failed to create.
        FFileName.clear();
        throw EUndoStoreFull(e.what());
    }
}

// Walks the parts of AAddr .. AAddr + ALen - 1 that the store does not hold yet, in address
// order, and hands each to ACopy(address, length); ADone counts every byte walked over.
template <typename F> void TUndoStore::ForEachGap(int64_t AAddr, int64_t ALen, int64_t& ADone, F ACopy)
{
    const int64_t end = AAddr + std::max<int64_t>(ALen, 0);
    int64_t pos = AAddr;
    // The first piece starting after pos; only the one before it can cover pos. With a piece at
    // 100 of length 50, a walk over 120 to 179 moves pos to 150, adds 30 to ADone and hands out
    // the gap (150, 30).
    auto it = FPieces.upper_bound(pos);
    if (it != FPieces.begin()) {
        auto prev = std::prev(it);
        pos = std::max(pos, std::min(end, prev->first + prev->second.Len));
    }
    ADone += pos - AAddr;
    while (pos < end) {
        const int64_t gapEnd = it == FPieces.end() ? end : std::min(end, it->first);
        // ACopy adds to FPieces during the walk. What it adds lies before the piece at "it", so
        // the walk doesn't meet it again, but "it" must stay valid across the insertion.
        if (pos < gapEnd)
            ACopy(pos, gapEnd - pos);
        if (it == FPieces.end())
            break;
        const int64_t next = std::min(end, it->first + it->second.Len);
        // Only bytes already held are counted here; CopyPiece counts those of the gaps.
        ADone += std::max<int64_t>(next - gapEnd, 0);
        pos = std::max(gapEnd, next);
        ++it;
    }
}

void TUndoStore::Keep(
    TStream& AFile, int64_t AAddr, int64_t ALen, const TProgressFunc& AProgress, int64_t& ADone, int64_t ATotal)
{
    std::vector<uint8_t> block;
    const TBlockSource read = [&](int64_t AAt, int64_t ACount) {
        block.resize(size_t(ACount));
        AFile.SetPosition(AAt);
        const int64_t got = AFile.ReadUpTo(block.data(), ACount);
        // Bytes past the end of the file are kept as zeros.
        std::memset(block.data() + got, 0, size_t(ACount - got));
        return block.data();
    };
    ForEachGap(AAddr, ALen, ADone,
        [&](int64_t AGap, int64_t AGapLen) { CopyPiece(AGap, AGapLen, read, AProgress, ADone, ATotal); });
}

// Bytes already held keep their first stored value; AHeld is told of those ranges instead. If 100
// to 149 is held and 120 to 179 is given, AHeld gets (120, 30) and the 30 bytes from 150 are
// copied.
void TUndoStore::Keep(int64_t AAddr, const uint8_t* AData, int64_t ALen, const TRangeFunc& AHeld)
{
    const TBlockSource inMemory = [&](int64_t AAt, int64_t) { return AData + (AAt - AAddr); };
    int64_t done = 0, heldFrom = AAddr;
    ForEachGap(AAddr, ALen, done, [&](int64_t AGap, int64_t AGapLen) {
        if (AGap > heldFrom)
            AHeld(heldFrom, AGap - heldFrom);
        CopyPiece(AGap, AGapLen, inMemory, {}, done, 0);
        heldFrom = AGap + AGapLen;
    });
    // The held part after the last gap, or the whole range when there was no gap.
    if (AAddr + ALen > heldFrom)
        AHeld(heldFrom, AAddr + ALen - heldFrom);
}

// One gap: copied in blocks, a block of one repeated byte noted as a run; the pieces are noted
// only once all of the gap is in the store, so a failure or a cancel never leaves a piece that
// promises bytes the store does not have.
void TUndoStore::CopyPiece(int64_t AAddr, int64_t ALen, const TBlockSource& ASource, const TProgressFunc& AProgress,
    int64_t& ADone, int64_t ATotal)
{
    std::vector<std::pair<int64_t, TPiece>> pieces;
    // Joins a block to the piece before it when both are runs of the same byte or when their bytes
    // follow on in the store. Two written blocks of 1 MiB at offsets 0 and 1 MiB become one piece
    // of 2 MiB.
    auto note = [&pieces](int64_t AAt, TPiece APiece) {
        if (!pieces.empty()) {
            auto& [lastAt, last] = pieces.back();
            const bool sameRun = last.Offset == RunPiece && APiece.Offset == RunPiece && last.RunByte == APiece.RunByte;
            const bool nextBytes = last.Offset != RunPiece && APiece.Offset == last.Offset + last.Len;
            if (lastAt + last.Len == AAt && (sameRun || nextBytes)) {
                last.Len += APiece.Len;
                return;
            }
        }
        pieces.emplace_back(AAt, APiece);
    };
    Open();
    // FEnd moves only after the whole gap is copied, so whatever a failed copy wrote lies beyond
    // it and is overwritten by the next one.
    int64_t offset = FEnd;
    for (int64_t done = 0; done < ALen;) {
        ReportProgress(AProgress, ADone, ATotal);
        const int64_t n = std::min<int64_t>(BlockSize, ALen - done);
        const uint8_t* block = ASource(AAddr + done, n);
        if (OneByte(block, n)) {
            note(AAddr + done, TPiece { n, RunPiece, block[0] });
        } else {
            try {
                // ReadStored moves the position of the same stream, so each write has to seek
                // first.
                FFile->SetPosition(offset);
                FFile->WriteBuffer(block, n);
            } catch (const EStreamError&) {
                throw EUndoStoreFull(Format("Not enough space in \"%s\" to keep %s for undo.",
                    (Directory.empty() ? DefaultDirectory() : Directory).c_str(), FormatByteSize(ALen).c_str()));
            }
            note(AAddr + done, TPiece { n, offset });
            offset += n;
        }
        done += n;
        ADone += n;
    }
    FEnd = offset;
    for (const auto& [at, piece] : pieces)
        FPieces[at] = piece;
    // Counts document bytes, runs included, so it can exceed the size of the store file.
    FKeptBytes += ALen;
}

void TUndoStore::ReadStored(int64_t AOffset, uint8_t* ADest, int64_t ACount)
{
    FFile->SetPosition(AOffset);
    const int64_t got = FFile->ReadUpTo(ADest, ACount);
    // A store file cut short behind our back reads as zeros rather than failing a repaint.
    std::memset(ADest + got, 0, size_t(ACount - got));
}

// Visits the stored parts of the range in address order, each cut to the range, with its distance
// from the piece's start. For a piece at 100 of length 50, asking for 100 bytes from 120 visits
// (120, 30) with distance 20.
template <typename F> void TUndoStore::ForEachPiece(int64_t AAddr, int64_t ALen, F AVisit) const
{
    const int64_t end = AAddr + ALen;
    auto it = FPieces.upper_bound(AAddr);
    if (it != FPieces.begin())
        --it;
    for (; it != FPieces.end() && it->first < end; ++it) {
        const int64_t from = std::max(AAddr, it->first);
        const int64_t to = std::min(end, it->first + it->second.Len);
        if (from < to)
            AVisit(from, to - from, it->second, from - it->first);
    }
}

// Bytes that no piece covers stay as they are in pBuff, so the caller fills it beforehand. Pieces
// exist only after CopyPiece has called Open, even if all are runs, so FFile is set here.
void TUndoStore::Overlay(int64_t AAddr, int32_t ASize, uint8_t* pBuff)
{
    if (FPieces.empty() || ASize <= 0)
        return;
    ForEachPiece(AAddr, ASize, [&](int64_t AFrom, int64_t ALen, const TPiece& APiece, int64_t AInPiece) {
        if (APiece.Offset == RunPiece)
            std::memset(pBuff + (AFrom - AAddr), APiece.RunByte, size_t(ALen));
        else
            ReadStored(APiece.Offset + AInPiece, pBuff + (AFrom - AAddr), ALen);
    });
}

// Writes only what the store holds; the gaps in the range are left untouched in AFile.
void TUndoStore::WriteBack(TStream& AFile, int64_t AAddr, int64_t ALen)
{
    std::vector<uint8_t> block;
    ForEachPiece(AAddr, ALen, [&](int64_t AFrom, int64_t APieceLen, const TPiece&, int64_t) {
        for (int64_t done = 0; done < APieceLen;) {
            const int64_t n = std::min(BlockSize, APieceLen - done);
            block.resize(size_t(n));
            // This stretch lies inside one piece, so Overlay fills the whole block and no old
            // content is left in it.
            Overlay(AFrom + done, int32_t(n), block.data());
            AFile.SetPosition(AFrom + done);
            AFile.WriteBuffer(block.data(), n);
            done += n;
        }
    });
}

// The store can be used again afterwards: the next CopyPiece opens a new file under a new name,
// with offsets from 0. Pieces go too, since their offsets mean nothing without the file.
void TUndoStore::Clear()
{
    FPieces.clear();
    FFile.reset();
    if (!FFileName.empty())
        std::remove(FFileName.c_str());
    FFileName.clear();
    FEnd = 0;
    FKeptBytes = 0;
}
