// TDocumentFile: the file of one document page with its two read windows and its edit history,
// and the rules for saving it in place or under another name. Qt-free; the page glues it to a view.
#pragma once

#include "document/TEditHistory.h"
#include "document/uDataStream.h"
#include "platform/TFileStream.h"

#include <functional>
#include <memory>
#include <string>

// The file as the windows read it: always the size it had when it was opened. Bytes another
// program cut off read as zeros and are noted, so the view never reads past a shrunk end.
class TOpenedExtent : public TStream
{
public:
    void Reset(TFileStream* AFile);
    int32_t Read(void* ABuffer, int32_t ACount) override;
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override { return FSize; }
    bool ShortRead() const { return FShortRead; }

private:
    TFileStream* FFile = nullptr;
    int64_t FSize = 0;
    int64_t FPos = 0;
    bool FShortRead = false;
};

class TDocumentFile
{
public:
    // Makes the file streams; tests substitute streams whose disk fails.
    using TStreamFactory = std::function<std::unique_ptr<TFileStream>(
        const std::string& AFileName, TFileOpenMode AMode, const TFileStream* AOwn)>;

    TDocumentFile();
    TDocumentFile(const TDocumentFile&) = delete;
    TDocumentFile& operator=(const TDocumentFile&) = delete;

    // Opens AFileName read-write under a lock, or read-only when that fails. Raises the file
    // layer's "Cannot open file" error without changing anything.
    std::unique_ptr<TFileStream> OpenStream(const std::string& AFileName) const;
    // Takes over an opened file (closing any earlier one) and returns the shown window with the
    // history laid over each refill; whoever shows it owns it and must keep it while active.
    std::unique_ptr<TBufferedStream> Attach(std::unique_ptr<TFileStream> AStream, const std::string& AFileName);
    // Releases the file and the stored window, forgets the shown one and empties the history.
    void Close();

    // Writes the unsaved edits; an empty AFileName saves in place, any other creates that file
    // from the stored bytes first and moves the document there. Flushes to the disk. A failure
    // leaves the history as it was; raises the file layer's error or a changed-file error.
    // AProgress hears how far the save got and may cancel it (EOperationCancelled). Raises
    // EUndoStoreFull, with the file untouched, when the undo store cannot keep what the save
    // would overwrite; the history's DropUndoOnSave lets the next save go on without it.
    void Save(const std::string& AFileName = {}, const TProgressFunc& AProgress = {});

    bool Active() const { return FStream != nullptr; }
    bool ReadOnly() const { return FReadOnly; }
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
    // Empties the shown window so that the next read lays the history over fresh bytes.
    void Refresh();

    TStreamFactory StreamFactory;

private:
    void SaveAs(const std::string& AFileName);
    void CheckFileUnchanged(bool AInPlace) const;
    void WritePending(bool AForce, const TProgressFunc& AProgress);

    std::string FFilePath;
    std::unique_ptr<TFileStream> FStream;
    TOpenedExtent FExtent;
    std::unique_ptr<TBufferedStream> FOrigBuffer;
    TBufferedStream* FBuffer = nullptr;
    TEditHistory FHistory;
    bool FReadOnly = false;
    int64_t FHighAddress = 0;
};
