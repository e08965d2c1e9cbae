// TSaveJournal: the durable note an in-place save writes before it touches the file, so that a
// save cut short by a crash is finished when the file is next opened. Qt-free.
#pragma once

#include "files/TFileStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The journal file, in order (numbers little-endian):
//   header   "QLNJRNL1", u64 device, u64 inode, i64 file size
//   records  u8 kind, i64 address, i64 length, payload; kind 'N' new bytes (payload: the
//            bytes), 'n' a run of one repeated byte (payload: that byte)
//   trailer  u8 'E', u64 checksum of the neighbourhood of the new spans, u64 checksum of every
//            byte before this field
// Rolling forward writes the new records. The old bytes that let the saving process put back
// what it wrote when the save is cancelled or fails are mostly in the undo store; the rest go
// as records 'O' and 'o' to a file of their own that is unlinked as soon as it is made: a crash
// needs none of them, so they are never flushed and vanish with the process. (Journals that
// hold old records are still read.)
class TSaveJournal
{
public:
    using TStreamFactory = std::function<std::unique_ptr<TFileStream>(
        const std::string& AFileName, TFileOpenMode AMode, const TFileStream* AOwn)>;
    using TRanges = std::vector<std::pair<int64_t, int64_t>>;

    // Where the journal of the file AFileName with identity AStamp lives: beside it when its
    // folder is writable, else in the user's state folder keyed by device and inode.
    static std::string PathFor(const std::string& AFileName, const TFileStamp& AStamp);

    // Starts a journal for AFile (named AFileName); raises the file layer's error.
    TSaveJournal(const TStreamFactory& AFactory, TFileStream& AFile, const std::string& AFileName);
    ~TSaveJournal();
    TSaveJournal(const TSaveJournal&) = delete;
    TSaveJournal& operator=(const TSaveJournal&) = delete;

    // The ALen bytes ANew a span at AAddr will hold. Spans come in address order and never overlap.
    void Add(int64_t AAddr, const uint8_t* ANew, int64_t ALen);
    // The ALen bytes AOld a part of a span holds now, where nothing else keeps them for a rollback.
    void AddOld(int64_t AAddr, const uint8_t* AOld, int64_t ALen);
    // Seals the journal with the checksum of the spans' neighbourhood (NeighbourhoodSum) and
    // makes it durable; from here on a crash finishes the save.
    void Commit(uint64_t ANeighbourhood);
    // Puts the old bytes it was given back wherever the save wrote below AWrittenEnd.
    void RollBack(TStream& AFile, int64_t AWrittenEnd);
    // Deletes the journal (the save is done, or undone).
    void Remove();
    const std::string& Path() const { return FPath; }

    // What opening a file found.
    enum class TRecovery { None, Finished, Torn, KeptAside };
    struct TRecoveryResult {
        TRecovery Kind = TRecovery::None;
        // For KeptAside: where the journal was put.
        std::string KeptAs;
    };
    // Finishes an interrupted save of AFile (opened read-write, named AFileName): a complete
    // journal for this very file is rolled forward and removed; a torn one is removed; one
    // for a file changed since is renamed aside. Raises the file layer's error when the
    // file cannot be written.
    static TRecoveryResult Recover(TFileStream& AFile, const std::string& AFileName);

    // Adds a span in address order to ASpans, joining it to the last one when they touch: the
    // spans a save writes, and the spans a journal's records make up, are built the same way.
    static void AddSpan(TRanges& ASpans, int64_t AAddr, int64_t ALen);
    // Checksum of the bytes around each span (up to 16 bytes each side, outside every span):
    // a file changed another way since the journal was written no longer matches it.
    static uint64_t NeighbourhoodSum(TStream& AFile, int64_t AFileSize, const TRanges& ASpans);

private:
    TSaveJournal();
    // A file of records as it is written: a buffer in front of its stream and, for the journal,
    // the checksum of everything put so far.
    struct TRecordFile {
        std::unique_ptr<TFileStream> Stream;
        std::vector<uint8_t> Pending;
        bool Summed = true;
        uint64_t Sum = 0;
    };
    static void Put(TRecordFile& AFile, const void* AData, size_t ALen);
    static void PutRecord(TRecordFile& AFile, char AKind, int64_t AAddr, const uint8_t* AData, int64_t ALen);
    static void PutBytes(
        TRecordFile& AFile, char ALiteral, char ARun, int64_t AAddr, const uint8_t* AData, int64_t ALen);
    static void FlushBuffer(TRecordFile& AFile);
    template <typename F>
    static void ForEachRecord(TRecordFile& AFile, char ALiteral, char ARun, int64_t AEnd, F AVisit);

    std::string FPath;
    TRecordFile FJournal;
    TRecordFile FOld;
    std::function<void()> FOpenOld;
    bool FCommitted = false;
    bool FRemoved = false;
};
