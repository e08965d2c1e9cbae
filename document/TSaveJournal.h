// TSaveJournal: the durable note an in-place save writes before it touches the file, so that a
// save cut short by a crash is finished when the file is next opened. Qt-free.
#pragma once

#include "document/TJournalFolder.h"
#include "document/TJournalSeal.h"
#include "files/TFileStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The journal file, in order (numbers little-endian), in the user's private state folder:
//   header   "QLNJRNL2", u8 kind ('F' a file, 'B' a block device), u64 device number, u64 inode,
//            i64 file size, u16 length and the bytes of the file's resolved path
//   records  u8 kind, i64 address, i64 length, payload; kind 'N' new bytes (payload: the
//            bytes), 'n' a run of one repeated byte (payload: that byte), 'p' a run of a repeated
//            pattern from the record's first byte on (payload: u32 length of the pattern, 1 to
//            MaxPatternLen, and its bytes); in address order
//   trailer  u8 'E', u64 checksum of the neighbourhood of the new spans, then the seal: the
//            keyed checksum (TJournalSeal, the user's key) of every byte before it
// Rolling forward writes the new records. The old bytes that let the saving process put back
// what it wrote when the save is cancelled or fails are mostly in the undo store; the rest go
// as records 'O', 'o' and 'q' (a pattern) to a file of their own that is unlinked as soon as it
// is made: a crash needs none of them, so they are never flushed and vanish with the process.
class TSaveJournal
{
public:
    using TStreamFactory = std::function<std::unique_ptr<TFileStream>(
        const std::string& AFileName, TFileOpenMode AMode, const TFileStream* AOwn)>;
    using TRanges = std::vector<std::pair<int64_t, int64_t>>;

    // Where the journal of AFile (opened as AFileName) lives; empty when the user has no
    // private state folder.
    static std::string PathFor(const TFileStream& AFile, const std::string& AFileName);

    // Starts a journal for AFile (named AFileName). Raises EWriteError saying why when there is
    // no private folder or key for it, else the file layer's error.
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

    // What opening a file found: nothing; an interrupted save, finished now; a journal torn by
    // a crash before the file was touched, removed; a journal for a file changed since, set
    // aside; a journal that is not the user's own sealed one (another owner, others may read
    // it, a link, no seal or a wrong one), set aside unapplied; a journal an earlier version
    // left beside the file, left alone unapplied.
    enum class TRecovery { None, Finished, Torn, KeptAside, Refused, LeftBeside };
    struct TRecoveryResult {
        TRecovery Kind = TRecovery::None;
        // For KeptAside and Refused: where the journal was put; for LeftBeside: where it is.
        std::string KeptAs;
        // For Refused: why, in words.
        std::string Reason;
    };
    // Finishes an interrupted save of AFile (opened read-write, named AFileName) from the
    // user's own sealed journal for this very file, whatever name opened it. Raises the file
    // layer's error when the file cannot be written.
    static TRecoveryResult Recover(TFileStream& AFile, const std::string& AFileName);
    // The checks and the roll-forward of Recover on streams: AJournal is applied to AFile (the
    // file AIdentity) only when its seal under AKey holds and it is for that file, unchanged.
    // Changes nothing but AFile; KeptAs is left empty.
    static TRecoveryResult Replay(
        TStream& AJournal, TStream& AFile, const TJournalIdentity& AIdentity, const TJournalSeal::TKey& AKey);

    // Adds a span in address order to ASpans, joining it to the last one when they touch: the
    // spans a save writes, and the spans a journal's records make up, are built the same way.
    static void AddSpan(TRanges& ASpans, int64_t AAddr, int64_t ALen);
    // Checksum of the bytes around each span (up to 16 bytes each side, outside every span):
    // a file changed another way since the journal was written no longer matches it.
    static uint64_t NeighbourhoodSum(TStream& AFile, int64_t AFileSize, const TRanges& ASpans);

private:
    TSaveJournal() = default;
    // A file of records as it is written: a buffer in front of its stream and, for the journal,
    // the seal of everything put so far.
    struct TRecordFile {
        std::unique_ptr<TFileStream> Stream;
        std::vector<uint8_t> Pending;
        std::unique_ptr<TJournalSeal> Seal;
    };
    static void Put(TRecordFile& AFile, const void* AData, size_t ALen);
    static void PutHeader(TRecordFile& AFile, const TJournalIdentity& AIdentity);
    // The record kinds of one file: the journal's new bytes, or the side file's old ones.
    struct TKinds {
        char Literal, Run, Pattern;
    };
    static void PutRecord(TRecordFile& AFile, char AKind, int64_t AAddr, const uint8_t* AData, int64_t ALen);
    static void PutPattern(
        TRecordFile& AFile, char AKind, int64_t AAddr, int64_t ALen, const uint8_t* APattern, uint32_t APatternLen);
    static void PutBytes(TRecordFile& AFile, const TKinds& AKinds, int64_t AAddr, const uint8_t* AData, int64_t ALen);
    static void FlushBuffer(TRecordFile& AFile);
    template <typename F> static void ForEachRecord(TStream& AFile, const TKinds& AKinds, int64_t AEnd, F AVisit);

    std::string FPath;
    TRecordFile FJournal;
    TRecordFile FOld;
    std::function<void()> FOpenOld;
    bool FCommitted = false;
    bool FRemoved = false;
};
