// TDocumentFile: the file of one document page with its two read windows and its edit history,
// and the rules for saving it in place or under another name. Qt-free; the page glues it to a view.
#pragma once

#include "document/TEditHistory.h"
#include "document/TProgress.h"
#include "document/TSaveJournal.h"
#include "document/uDataStream.h"
#include "files/TFileStream.h"

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>

// The file as the windows read it: always the size it had when it was opened. Bytes another
// program cut off read as zeros and are noted, so the view never reads past a shrunk end.
class TOpenedExtent : public TStream
{
public:
    TOpenedExtent() = default;
    // Waits for concurrent reads under way.
    ~TOpenedExtent() override;
    // ASize, when given, is the size the document opened the file at; by default the file's own.
    // Waits for concurrent reads under way: after it, none reads the file before.
    void Reset(TFileStream* AFile, int64_t ASize = -1);
    int32_t Read(void* ABuffer, int32_t ACount) override;
    bool ReadsConcurrently() const override { return true; }
    // Only bytes inside the extent that the file still has; a shrunk end is left to Read.
    bool ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount) override;
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override { return FSize; }
    bool ShortRead() const { return FShortRead; }

private:
    // Held shared by each concurrent read, and alone while the file is switched.
    std::shared_mutex FSwitch;
    TFileStream* FFile = nullptr;
    int64_t FSize = 0;
    int64_t FPos = 0;
    bool FShortRead = false;
};

// A save in place found the file changed by another program since it was opened or last saved.
// SizeUnchanged tells whether writing over it in place still puts every edit at its address.
class EFileChanged : public EWriteError
{
public:
    EFileChanged(const std::string& AMessage, bool ASizeUnchanged)
        : EWriteError(AMessage)
        , FSizeUnchanged(ASizeUnchanged)
    {
    }
    bool SizeUnchanged() const { return FSizeUnchanged; }

private:
    bool FSizeUnchanged;
};

// A save in place could not write the file: AReason says why in words (the system's error
// text). Unfinished tells that the old bytes could not be put back either: the file holds part
// of the new bytes and the save's journal stays, so opening the file finishes the save.
class ESaveFailed : public EWriteError
{
public:
    ESaveFailed(const std::string& AFileName, const std::string& AReason, int AError, bool AUnfinished);
    const std::string& FileName() const { return FFileName; }
    const std::string& Reason() const { return FReason; }
    // The system's error number, 0 when the failure was not the system's.
    int Error() const { return FError; }
    bool Unfinished() const { return FUnfinished; }

private:
    std::string FFileName;
    std::string FReason;
    int FError;
    bool FUnfinished;
};

// How the file on disk differs from what the document last saw of it.
enum class TDiskChange { dcNone, dcWritten, dcResized, dcReplaced };

class TDocumentFile
{
public:
    // Makes the file streams; tests substitute streams whose disk fails.
    using TStreamFactory = std::function<std::unique_ptr<TFileStream>(
        const std::string& AFileName, TFileOpenMode AMode, const TFileStream* AOwn)>;

    TDocumentFile();
    TDocumentFile(const TDocumentFile&) = delete;
    TDocumentFile& operator=(const TDocumentFile&) = delete;

    // Opens AFileName read-write under a lock, or read-only when that fails or AReadOnly asks for
    // it. Raises the file layer's "Cannot open file" error without changing anything.
    std::unique_ptr<TFileStream> OpenStream(const std::string& AFileName, bool AReadOnly = false) const;
    // Takes over an opened file (closing any earlier one) and returns the shown window with the
    // history laid over each page it reads; whoever shows it owns it and must keep it while active.
    // A writable file with the journal of an interrupted save gets that save finished first;
    // Recovery() tells what was found.
    std::unique_ptr<TBufferedStream> Attach(std::unique_ptr<TFileStream> AStream, const std::string& AFileName);
    const TSaveJournal::TRecoveryResult& Recovery() const { return FRecovery; }
    // Releases the file and the stored window, forgets the shown one and empties the history.
    void Close();
    // Switches the open document between read-only and writable without closing it: the history
    // and both windows stay. Writable opens the file anew for writing and takes it the way
    // opening does (the lock, or O_EXCL for a device), raising the file layer's "Cannot open
    // file" error, with the document still read-only, when another page or program holds it.
    // Read-only lets go of the lock. Raises EFOpenError too when the name now leads elsewhere.
    // Becoming writable finishes an interrupted save as opening does; Recovery() tells.
    void SetWritable(bool AWritable);

    // Writes the unsaved edits; an empty AFileName saves in place, any other writes the shown
    // bytes to a new file under a temporary name beside AFileName, then renames it over
    // AFileName and moves the document there. In place, a journal written first makes a crash
    // recoverable, and only the changed spans are written. Reports progress through AProgress;
    // a cancel puts back what was written (or removes the temporary file) and raises
    // EOperationCancelled. A failure leaves the history as it was; raises the file layer's
    // error, or EFileChanged when another program changed the file since it was last seen.
    // Raises EUndoStoreFull, with the file untouched, when the undo store cannot keep what the
    // save would overwrite (EUndoStoreUnavailable when the user has no private folder for it);
    // the history's DropUndoOnSave lets the next save go on without it. Saving in place raises
    // EWriteError, with nothing written, when there is no private folder or key for its journal.
    // A save in place that fails raises ESaveFailed: what it wrote is put back, or when even
    // that fails, the save stays unfinished (SaveUnfinished) until the next save, PutBackOldBytes
    // or LeaveJournal settles it.
    void Save(const std::string& AFileName = {}, const TProgressFunc& AProgress = {});

    // A save in place failed and could not put back what it wrote: the file holds part of the
    // new bytes, and the save's journal would finish it when the file is next opened.
    bool SaveUnfinished() const { return FUnfinished != nullptr; }
    // Puts back the bytes the unfinished save wrote over, so the file is exactly as it was
    // before that save, and removes its journal. Raises ESaveFailed (still unfinished) when the
    // disk fails again.
    void PutBackOldBytes();
    // Lets go of the unfinished save, leaving its journal to finish it at the next opening.
    void LeaveJournal();

    // What another program did to the file since the document last saw it.
    TDiskChange DiskChange() const;
    // Takes the file as it is now as the one the document shows: both windows are read anew,
    // and the next save in place writes over it without asking.
    void AcceptDiskState();

    bool Active() const { return FStream != nullptr; }
    bool ReadOnly() const { return FReadOnly; }
    // The document is a block device; Device() tells its size and logical block.
    bool BlockDevice() const { return FStream && FStream->BlockDevice(); }
    TBlockDevice Device() const { return FStream ? FStream->Device() : TBlockDevice {}; }
    const std::string& FilePath() const { return FFilePath; }
    // Size of the file when it was opened: the end of every address.
    int64_t HighAddress() const { return FHighAddress; }
    bool Modified() const { return Active() && FHistory.Modified(); }
    // A window found the file shorter on disk than when it was opened.
    bool ShrankOnDisk() const { return Active() && FExtent.ShortRead(); }

    TEditHistory& History() { return FHistory; }
    const TEditHistory& History() const { return FHistory; }
    TBufferedStream* Buffer() const { return FBuffer; }
    TBufferedStream* OrigBuffer() const { return FOrigBuffer.get(); }
    // Empties the shown window so that the next read lays the history over fresh bytes; when
    // another program wrote the file meanwhile, the stored window is read anew too, so its bytes
    // are never marked as the user's.
    void Refresh();
    // Hands back the memory of both windows' pages, for a page that is not shown; the next
    // paint reads the pages it shows again.
    void TrimWindows();
    // Tells the system whether the file is about to be scanned or read here and there.
    void AdviseReads(bool ASequential) const;

    TStreamFactory StreamFactory;

private:
    void SaveInPlaceNamingTheFile(const TProgressFunc& AProgress);
    void SaveInPlace(const TProgressFunc& AProgress);
    void WriteSpans(
        const TEditHistory::TRanges& ASpans, int64_t& AWrittenEnd, const TProgressFunc& AProgress, int64_t AScanned);
    [[noreturn]] void FailSaveInPlace(
        std::unique_ptr<TSaveJournal> AJournal, TEditHistory::TRanges ASpans, int64_t AWrittenEnd);
    void RollBack(TSaveJournal& AJournal, const TEditHistory::TRanges& ASpans, int64_t AWrittenEnd);
    void SettleUnfinished();
    void SaveAs(const std::string& AFileName, const TProgressFunc& AProgress);
    void WriteTemporary(TFileStream& ATarget, const TProgressFunc& AProgress);
    void CheckFileUnchanged() const;
    // Reads ALen shown bytes at AAddr (the file with the history laid over it) without
    // going through a window: a save visits scattered spans, and the view's pages should stay.
    void ReadShown(int64_t AAddr, uint8_t* ABuffer, int32_t ALen);
    void ReadStored(int64_t AAddr, uint8_t* ABuffer, int32_t ALen);
    void Restamp();

    std::string FFilePath;
    std::unique_ptr<TFileStream> FStream;
    TOpenedExtent FExtent;
    std::unique_ptr<TBufferedStream> FOrigBuffer;
    TBufferedStream* FBuffer = nullptr;
    TEditHistory FHistory;
    bool FReadOnly = false;
    int64_t FHighAddress = 0;
    // The file as the document last saw it: at opening, after a save, or when accepted.
    TFileStamp FStamp;
    mutable TFileStamp FWindowStamp;
    TSaveJournal::TRecoveryResult FRecovery;
    // A save in place that could neither finish nor put back what it wrote: its journal (which
    // also holds old bytes the undo store lacks), its spans, and how far it wrote.
    struct TUnfinishedSave {
        std::unique_ptr<TSaveJournal> Journal;
        TEditHistory::TRanges Spans;
        int64_t WrittenEnd = 0;
    };
    std::unique_ptr<TUnfinishedSave> FUnfinished;
};
