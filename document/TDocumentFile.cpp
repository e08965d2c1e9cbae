// Opening, saving and closing the file of a document page.
#include "document/TDocumentFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t CopyBlockSize = 1024 * 1024;

// Copies the whole content of ASource, as stored, into ATarget from offset 0.
void CopyStoredBytes(TStream& ASource, TStream& ATarget)
{
    std::vector<uint8_t> block(CopyBlockSize);
    ASource.SetPosition(0);
    ATarget.SetPosition(0);
    for (;;) {
        int32_t got = ASource.Read(block.data(), CopyBlockSize);
        if (got <= 0)
            break;
        ATarget.WriteBuffer(block.data(), got);
    }
}

} // namespace

void TOpenedExtent::Reset(TFileStream* AFile)
{
    FFile = AFile;
    FSize = AFile ? AFile->Size() : 0;
    FPos = 0;
    FShortRead = false;
}

int32_t TOpenedExtent::Read(void* ABuffer, int32_t ACount)
{
    if (!FFile || ACount <= 0 || FPos < 0 || FPos >= FSize)
        return 0;
    const int32_t n = int32_t(std::min<int64_t>(ACount, FSize - FPos));
    auto* p = static_cast<uint8_t*>(ABuffer);
    FFile->SetPosition(FPos);
    const auto done = int32_t(FFile->ReadUpTo(p, n));
    if (done < n) {
        std::memset(p + done, 0, size_t(n - done));
        FShortRead = true;
    }
    FPos += n;
    return n;
}

int32_t TOpenedExtent::Write(const void*, int32_t)
{
    throw EStreamError("Stream is read-only");
}

int64_t TOpenedExtent::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPos = SeekTarget(FPos, AOffset, AOrigin);
    return FPos;
}

TDocumentFile::TDocumentFile()
    : StreamFactory([](const std::string& AName, TFileOpenMode AMode, const TFileStream* AOwn) {
        return std::make_unique<TFileStream>(AName, AMode, AOwn);
    })
{
}

std::unique_ptr<TFileStream> TDocumentFile::OpenStream(const std::string& AFileName) const
{
    return StreamFactory(AFileName, TFileOpenMode::fmOpenReadWriteOrRead, nullptr);
}

std::unique_ptr<TBufferedStream> TDocumentFile::Attach(
    std::unique_ptr<TFileStream> AStream, const std::string& AFileName)
{
    Close();
    FReadOnly = AStream->ReadOnly();
    FHighAddress = AStream->Size();
    FFilePath = AFileName;
    FStream = std::move(AStream);
    FExtent.Reset(FStream.get());
    FOrigBuffer = std::make_unique<TBufferedStream>(&FExtent);
    auto buffer = std::make_unique<TBufferedStream>(&FExtent);
    buffer->SetOnUpdate([this](int64_t a, int32_t n, uint8_t* p) { FHistory.BufferUpdate(a, n, p); });
    FBuffer = buffer.get();
    return buffer;
}

void TDocumentFile::Close()
{
    FBuffer = nullptr;
    FOrigBuffer.reset();
    FStream.reset();
    FExtent.Reset(nullptr);
    FHistory.Clear();
}

void TDocumentFile::Refresh()
{
    if (FBuffer)
        FBuffer->Invalidate();
}

void TDocumentFile::Save(const std::string& AFileName, const TProgressFunc& AProgress)
{
    if (!Active())
        return;
    CheckFileUnchanged(AFileName.empty());
    // Before anything is written: the bytes the save overwrites that undo may show again go to
    // the undo store (raises EUndoStoreFull or EOperationCancelled with the file untouched).
    FHistory.KeepUndoBytes(*FStream, AProgress);
    if (!AFileName.empty())
        SaveAs(AFileName);
    try {
        WritePending(!AFileName.empty(), AProgress);
    } catch (...) {
        // The file may hold part of the records now; the marks must compare against that.
        FOrigBuffer->Invalidate();
        FBuffer->Invalidate();
        throw;
    }
    FHistory.MarkSaved();
    FOrigBuffer->Invalidate();
    FBuffer->Invalidate();
}

// Nothing to write needs no flush either: a read-only document without edits saves quietly.
void TDocumentFile::WritePending(bool AForce, const TProgressFunc& AProgress)
{
    if (!AForce && !FHistory.Modified())
        return;
    // A write or flush that fails part-way leaves some of the spans on the disk; without the
    // bytes they replaced, an undo after the failure would show (and keep) edits as if stored.
    TEditHistory::TFileBackup backup = FHistory.BackupPending(*FStream);
    try {
        FHistory.WritePending(*FStream, AProgress);
        FStream->Flush();
    } catch (const Exception&) {
        FHistory.WriteFailed(std::move(backup));
        throw;
    }
}

// Saving in place writes at the addresses of the file as it was opened: a file that another
// program shrank or grew, or that was deleted or replaced under its name, would take the edits
// to the wrong place or to a file nobody can reach any more. Saving under another name is the
// way out of the second case, so only the size is checked then.
void TDocumentFile::CheckFileUnchanged(bool AInPlace) const
{
    const int64_t size = FStream->Size();
    if (size != FHighAddress)
        throw EWriteError(Format("File \"%s\" has changed on disk: it now holds %lld bytes instead of %lld. "
                                 "Save it under another name.",
            FFilePath.c_str(), (long long)size, (long long)FHighAddress));
    if (AInPlace && !FStream->IsSameFile(FFilePath))
        throw EWriteError(
            Format("File \"%s\" was removed or replaced on disk. Save it under another name.", FFilePath.c_str()));
}

void TDocumentFile::SaveAs(const std::string& AFileName)
{
    // The create refuses the document's own file through any link and a file another page
    // holds, and truncates only once it holds the lock.
    auto target = StreamFactory(AFileName, TFileOpenMode::fmCreate, FStream.get());
    try {
        CopyStoredBytes(*FStream, *target);
    } catch (...) {
        // An incomplete copy would pass for the document: do not leave it behind.
        target.reset();
        std::remove(AFileName.c_str());
        throw;
    }
    FStream = std::move(target);
    FHighAddress = FStream->Size();
    FExtent.Reset(FStream.get());
    FBuffer->Invalidate();
    FOrigBuffer->Invalidate();
    FFilePath = AFileName;
}
