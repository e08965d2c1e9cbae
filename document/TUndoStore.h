// TUndoStore: the file's bytes that a save is about to overwrite while the edit history may still
// show them again, kept in a file of the user's cache folder for as long as the history lives.
#pragma once

#include "document/TProgress.h"
#include "view/KvTypes.h"
#include "view/TStream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

// The store could not take the bytes (its disk is full or failing); nothing has been written
// to the document's file yet.
class EUndoStoreFull : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// The user has no private folder for the store (no usable HOME or XDG_CACHE_HOME, or the folder
// is another user's or a link). Handled like a full store: the save may go on without undo past it.
class EUndoStoreUnavailable : public EUndoStoreFull
{
public:
    using EUndoStoreFull::EUndoStoreFull;
};

class TUndoStore
{
public:
    // Opens the store's file for writing; tests substitute streams whose disk fails.
    using TStoreFactory = std::function<std::unique_ptr<TStream>(const std::string& AFileName)>;

    TUndoStore();
    ~TUndoStore();
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;

    // $XDG_CACHE_HOME/quillon, or ~/.cache/quillon when that variable is unset or not an
    // absolute path; empty when neither is set (there is no shared fallback). The folder is
    // made 0700 and checked to be the user's when the store opens; its files are 0600.
    static std::string DefaultDirectory();
    // Removes from ADir the stores of editors that did not close their pages (killed, crashed):
    // they are of no use to anyone. Each store opened does it, and so does each launch, so that
    // a killed editor's store does not wait for the next save to go.
    static void RemoveStaleStores(const std::string& ADir);

    // Copies from AFile the bytes of AAddr .. AAddr + ALen - 1 that the store does not hold yet.
    // ADone counts the bytes looked at against ATotal for AProgress. A disk that cannot take them
    // raises EUndoStoreFull; what was kept before stays kept and valid.
    void Keep(
        TStream& AFile, int64_t AAddr, int64_t ALen, const TProgressFunc& AProgress, int64_t& ADone, int64_t ATotal);
    // The same for bytes the caller has read already: AData holds the ALen bytes at AAddr.
    // AHeld(address, length) gets the parts the store held before, whose kept bytes are older.
    using TRangeFunc = std::function<void(int64_t AAddr, int64_t ALen)>;
    void Keep(int64_t AAddr, const uint8_t* AData, int64_t ALen, const TRangeFunc& AHeld);
    // Writes the kept bytes within AAddr .. AAddr + ALen - 1 back into AFile.
    void WriteBack(TStream& AFile, int64_t AAddr, int64_t ALen);
    // Lays the kept bytes over a window of ASize bytes at AAddr.
    void Overlay(int64_t AAddr, int32_t ASize, uint8_t* pBuff);
    // Forgets everything and removes the file.
    void Clear();

    // Bytes of the document the store holds, and where its file is (empty before the first Keep).
    int64_t KeptBytes() const { return FKeptBytes; }
    const std::string& FileName() const { return FFileName; }

    std::string Directory;
    TStoreFactory StoreFactory;

private:
    // Kept bytes at Addr .. Addr + Len - 1 of the document, at Offset in the store's file, or,
    // with Offset RunPiece, Len times the byte RunByte: an overwritten fill takes no room.
    static constexpr int64_t RunPiece = -1;
    struct TPiece {
        int64_t Len;
        int64_t Offset;
        uint8_t RunByte = 0;
    };
    // Hands out the ALen (at most one block) bytes of the document at AAddr.
    using TBlockSource = std::function<const uint8_t*(int64_t AAddr, int64_t ALen)>;
    template <typename F> void ForEachGap(int64_t AAddr, int64_t ALen, int64_t& ADone, F ACopy);
    void Open();
    void CopyPiece(int64_t AAddr, int64_t ALen, const TBlockSource& ASource, const TProgressFunc& AProgress,
        int64_t& ADone, int64_t ATotal);
    void ReadStored(int64_t AOffset, uint8_t* ADest, int64_t ACount);
    // Visits the kept pieces within AAddr .. AAddr + ALen - 1, clipped to it.
    template <typename F> void ForEachPiece(int64_t AAddr, int64_t ALen, F AVisit) const;

    std::map<int64_t, TPiece> FPieces;
    std::unique_ptr<TStream> FFile;
    std::string FFileName;
    // The store's file grows at its end; runs of one byte are noted as such, never written.
    int64_t FEnd = 0;
    int64_t FKeptBytes = 0;
};
