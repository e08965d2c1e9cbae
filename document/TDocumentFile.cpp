// Opening, saving and closing the file of a document page.
#include "document/TDocumentFile.h"

#include "files/TPrivateFiles.h"
#include "files/TSaveTarget.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr int32_t ChunkSize = 1024 * 1024;
// Changed bytes this close together are written as one span, the equal ones between included.
constexpr int32_t MergeGap = 64;

// The system's reason at the end of a file layer message ("Cannot ... "%s". reason").
std::string ReasonOf(const std::exception& AError)
{
    const std::string text = AError.what();
    const size_t end = text.find("\". ");
    return end == std::string::npos ? text : text.substr(end + 3);
}

// The words a user reads for a failed write: the system's reason, else the error's own message.
std::string WordsOf(const std::exception& AError, int& AErrno)
{
    if (const auto* e = dynamic_cast<const EFileWriteError*>(&AError)) {
        AErrno = e->Error();
        return std::strerror(AErrno);
    }
    AErrno = 0;
    return AError.what();
}

std::string SaveFailedMessage(const std::string& AFileName, const std::string& AReason, int AError, bool AUnfinished)
{
    if (!AUnfinished)
        return Format(
            "Cannot save file \"%s\". %s. The file is as it was before the save.", AFileName.c_str(), AReason.c_str());
    return Format("Cannot save file \"%s\". %s. The file now holds part of the new bytes; the save will be "
                  "completed from its journal when it is opened %s.",
        AFileName.c_str(), AReason.c_str(),
        AError == ENOSPC ? "with room on the disk" : "and the disk can be written again");
}

[[noreturn]] void CannotCreate(const std::string& AFileName, const std::string& AReason)
{
    throw EFCreateError(Format("Cannot create file \"%s\". %s", AFileName.c_str(), AReason.c_str()));
}

constexpr const char* TemporaryMark = ".quillon-";
constexpr size_t RandomPart = 12;

// A name beside ATarget that nobody can guess in advance, hidden, with our process id so that
// what a killed save leaves can be told from a save under way: ".NAME.quillon-PID-RANDOM", or
// ".quillon-PID-RANDOM" where the long form would be too long a name for the folder.
std::string TemporaryName(const std::string& ATarget)
{
    const size_t slash = ATarget.rfind('/');
    const std::string base = slash == std::string::npos ? ATarget : ATarget.substr(slash + 1);
    const std::string tail = TemporaryMark + std::to_string(getpid()) + "-" + RandomName(RandomPart);
    const std::string name = "." + base + tail;
    return FolderOf(ATarget) + "/" + (name.size() <= NAME_MAX ? name : tail);
}

// The process that made the temporary file named AName, or 0 when the name is not one of ours.
pid_t TemporaryOwner(const std::string& AName)
{
    const size_t mark = AName.rfind(TemporaryMark);
    if (AName.empty() || AName[0] != '.' || mark == std::string::npos)
        return 0;
    const char* p = AName.c_str() + mark + std::strlen(TemporaryMark);
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || std::strlen(end + 1) != RandomPart || pid <= 0)
        return 0;
    return pid_t(pid);
}

// Where a new file named AFileName goes: a symbolic link keeps pointing where it did.
std::string ResolveLink(const std::string& AFileName)
{
    struct stat st {
    };
    char resolved[PATH_MAX];
    if (lstat(AFileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(AFileName.c_str(), resolved))
        return resolved;
    return AFileName;
}

// Calls AVisit(offset, length) for each stretch where AShown and AStored differ; stretches
// fewer than MergeGap (at most twice that) equal bytes apart are one. Equal blocks are skipped
// with memcmp, and a block whose last byte differs is taken whole, so a fill costs little.
template <typename F> void ForEachChangedPiece(const uint8_t* AShown, const uint8_t* AStored, int32_t ALen, F AVisit)
{
    int32_t i = 0;
    for (;;) {
        while (i + MergeGap <= ALen && std::memcmp(AShown + i, AStored + i, MergeGap) == 0)
            i += MergeGap;
        while (i < ALen && AShown[i] == AStored[i])
            ++i;
        if (i >= ALen)
            return;
        int32_t last = i;
        for (int32_t j = i + 1; j < ALen && j - last <= MergeGap;) {
            const int32_t end = std::min(ALen, j + MergeGap);
            if (AShown[end - 1] != AStored[end - 1]) {
                last = end - 1;
            } else {
                for (int32_t k = j; k < end; ++k)
                    if (AShown[k] != AStored[k])
                        last = k;
            }
            j = end;
        }
        AVisit(i, last - i + 1);
        i = last + 1;
    }
}

} // namespace

ESaveFailed::ESaveFailed(const std::string& AFileName, const std::string& AReason, int AError, bool AUnfinished)
    : EWriteError(SaveFailedMessage(AFileName, AReason, AError, AUnfinished))
    , FFileName(AFileName)
    , FReason(AReason)
    , FError(AError)
    , FUnfinished(AUnfinished)
{
}

TOpenedExtent::~TOpenedExtent()
{
    std::unique_lock<std::shared_mutex> wait(FSwitch);
}

void TOpenedExtent::Reset(TFileStream* AFile, int64_t ASize)
{
    std::unique_lock<std::shared_mutex> wait(FSwitch);
    FFile = AFile;
    FSize = ASize >= 0 ? ASize : AFile ? AFile->Size() : 0;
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

bool TOpenedExtent::ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount)
{
    std::shared_lock<std::shared_mutex> reading(FSwitch);
    if (!FFile || AOffset < 0 || ACount < 0 || AOffset > FSize - ACount)
        return false;
    return FFile->ReadWholeConcurrently(AOffset, ABuffer, ACount);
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

std::unique_ptr<TFileStream> TDocumentFile::OpenStream(const std::string& AFileName, bool AReadOnly) const
{
    return StreamFactory(
        AFileName, AReadOnly ? TFileOpenMode::fmOpenRead : TFileOpenMode::fmOpenReadWriteOrRead, nullptr);
}

std::unique_ptr<TBufferedStream> TDocumentFile::Attach(
    std::unique_ptr<TFileStream> AStream, const std::string& AFileName)
{
    Close();
    // Only the holder of the lock may finish a save: a read-only opener may be looking at a
    // file whose save is running in another window right now.
    FRecovery = AStream->ReadOnly() ? TSaveJournal::TRecoveryResult {} : TSaveJournal::Recover(*AStream, AFileName);
    FReadOnly = AStream->ReadOnly();
    FHighAddress = AStream->Size();
    FFilePath = AFileName;
    FStream = std::move(AStream);
    Restamp();
    FExtent.Reset(FStream.get());
    FOrigBuffer = std::make_unique<TBufferedStream>(&FExtent);
    FOrigBuffer->SetOnReadPattern([this](bool ASequential) { AdviseReads(ASequential); });
    auto buffer = std::make_unique<TBufferedStream>(&FExtent);
    buffer->SetOnFill([this](int64_t a, int32_t n, uint8_t* p) { FHistory.BufferUpdate(a, n, p); });
    buffer->SetOnReadPattern([this](bool ASequential) { AdviseReads(ASequential); });
    FBuffer = buffer.get();
    return buffer;
}

void TDocumentFile::Close()
{
    // The shown window belongs to the view, which lets go of it before the document closes: an
    // unfinished save settled below must not touch it.
    FBuffer = nullptr;
    SettleUnfinished();
    FOrigBuffer.reset();
    // The windows over the file may be reading ahead on their own threads: the extent lets go
    // of the file (waiting for them) before the file is closed.
    FExtent.Reset(nullptr);
    FStream.reset();
    FHistory.Clear();
}

void TDocumentFile::SetWritable(bool AWritable)
{
    if (!Active() || AWritable == !FReadOnly)
        return;
    auto stream
        = StreamFactory(FFilePath, AWritable ? TFileOpenMode::fmOpenReadWrite : TFileOpenMode::fmOpenRead, nullptr);
    // Edits are laid over the file this document has shown all along; a file put in its place
    // under the same name is another document.
    if (!stream->Stamp().SameFile(FStamp))
        throw EFOpenError(
            Format("Cannot open file \"%s\". It was replaced by another file since it was opened.", FFilePath.c_str()));
    // The old handle goes after the new one is held: between the two nobody else can take the
    // file, and a lock let go of here is let go of for good. The windows read the new one from
    // now on, so none is left reading a closed one, whatever happens below.
    std::unique_ptr<TFileStream> old = std::exchange(FStream, std::move(stream));
    FExtent.Reset(FStream.get(), FHighAddress);
    old.reset();
    FReadOnly = FStream->ReadOnly();
    // A read-only document has no edits, so an interrupted save found now is finished as an
    // open would; left alone, the next save would write its own journal over it.
    FRecovery = AWritable ? TSaveJournal::Recover(*FStream, FFilePath) : TSaveJournal::TRecoveryResult {};
    if (FRecovery.Kind != TSaveJournal::TRecovery::None)
        Restamp();
    FOrigBuffer->Invalidate();
    FBuffer->Invalidate();
}

void TDocumentFile::Refresh()
{
    if (!FBuffer)
        return;
    FBuffer->Invalidate();
    const TFileStamp now = FStream->Stamp();
    if (now.Size != FWindowStamp.Size || now.ModifiedNs != FWindowStamp.ModifiedNs) {
        FWindowStamp = now;
        FOrigBuffer->Invalidate();
    }
}

void TDocumentFile::AdviseReads(bool ASequential) const
{
    if (FStream)
        FStream->AdviseReads(ASequential);
}

void TDocumentFile::TrimWindows()
{
    if (!FBuffer)
        return;
    FBuffer->Trim();
    FOrigBuffer->Trim();
}

void TDocumentFile::Restamp()
{
    FStamp = FStream->Stamp();
    FWindowStamp = FStamp;
}

TDiskChange TDocumentFile::DiskChange() const
{
    if (!Active())
        return TDiskChange::dcNone;
    const TFileStamp named = StampOfPath(FFilePath);
    if (!named.Exists() || !named.SameFile(FStamp))
        return TDiskChange::dcReplaced;
    const TFileStamp now = FStream->Stamp();
    if (now.Size != FStamp.Size)
        return TDiskChange::dcResized;
    return now.ModifiedNs != FStamp.ModifiedNs ? TDiskChange::dcWritten : TDiskChange::dcNone;
}

void TDocumentFile::AcceptDiskState()
{
    if (!Active())
        return;
    Restamp();
    FOrigBuffer->Invalidate();
    FBuffer->Invalidate();
}

void TDocumentFile::Save(const std::string& AFileName, const TProgressFunc& AProgress)
{
    if (!Active())
        return;
    if (AFileName.empty() && !FHistory.Modified())
        return; // nothing to write needs no flush either: a read-only document saves quietly
    try {
        if (AFileName.empty())
            CheckFileUnchanged();
        if (AFileName.empty()) {
            SaveInPlaceNamingTheFile(AProgress);
        } else {
            // Before anything is written: the bytes the document leaves behind in the old file
            // that undo may show again go to the undo store (raises EUndoStoreFull or
            // EOperationCancelled with nothing written).
            FHistory.KeepUndoBytes(*FStream, AProgress);
            SaveAs(AFileName, AProgress);
        }
    } catch (...) {
        // A failed save may have changed what the history counts as stored: compare anew.
        FOrigBuffer->Invalidate();
        FBuffer->Invalidate();
        throw;
    }
    FHistory.MarkSaved();
    Restamp();
    FOrigBuffer->Invalidate();
    FBuffer->Invalidate();
}

// Saving in place writes at the addresses of the file as it was opened: a file another program
// wrote, shrank, grew, deleted or replaced since must not get the edits without the user's word.
void TDocumentFile::CheckFileUnchanged() const
{
    const TDiskChange change = DiskChange();
    if (change != TDiskChange::dcNone)
        throw EFileChanged(Format("File \"%s\" was changed by another program since it was opened.", FFilePath.c_str()),
            change == TDiskChange::dcWritten);
}

void TDocumentFile::ReadShown(int64_t AAddr, uint8_t* ABuffer, int32_t ALen)
{
    // Where one record covers the whole piece (a fill), the file is not read at all.
    FHistory.ShownBytes(FExtent, AAddr, ALen, ABuffer);
}

void TDocumentFile::ReadStored(int64_t AAddr, uint8_t* ABuffer, int32_t ALen)
{
    FExtent.SetPosition(AAddr);
    FExtent.ReadBuffer(ABuffer, ALen);
}

// The file gets the shown bytes of each pending range where they differ from what it holds,
// span by span in address order. The journal, durable before the first byte goes out, holds
// the new bytes of every span: a crash is finished on the next open. The old bytes go to the
// undo store as the scan reads them, so the file is read once, and those the store held before
// to the journal's side file: a cancel or a failure is put back from the two. Until the journal
// is sealed the file is untouched.
void TDocumentFile::SaveInPlace(const TProgressFunc& AProgress)
{
    if (FReadOnly)
        throw ESaveFailed(FFilePath, "It is open read-only", 0, false);
    // A new journal describes the file as it was before the save it finishes.
    PutBackOldBytes();
    // Ranges a few bytes apart are scanned as one, so their changes can go out in one write.
    TEditHistory::TRanges ranges;
    for (const auto& r : FHistory.PendingRanges()) {
        if (!ranges.empty() && r.first - (ranges.back().first + ranges.back().second) <= MergeGap)
            ranges.back().second = r.first + r.second - ranges.back().first;
        else
            ranges.push_back(r);
    }
    int64_t total = 0;
    for (const auto& r : ranges)
        total += r.second;
    auto journal = std::make_unique<TSaveJournal>(StreamFactory, *FStream, FFilePath);
    TEditHistory::TRanges spans;
    std::vector<uint8_t> shown(ChunkSize), stored(ChunkSize);
    int64_t done = 0;
    for (const auto& [addr, len] : ranges) {
        for (int64_t off = 0; off < len; off += ChunkSize) {
            const int64_t a = addr + off;
            const auto n = int32_t(std::min<int64_t>(ChunkSize, len - off));
            ReadShown(a, shown.data(), n);
            ReadStored(a, stored.data(), n);
            ForEachChangedPiece(shown.data(), stored.data(), n, [&](int32_t AFrom, int32_t ALen) {
                FHistory.KeepOverwritten(a + AFrom, stored.data() + AFrom, ALen,
                    [&](int64_t AAt, int64_t AHeldLen) { journal->AddOld(AAt, stored.data() + (AAt - a), AHeldLen); });
                journal->Add(a + AFrom, shown.data() + AFrom, ALen);
                TSaveJournal::AddSpan(spans, a + AFrom, ALen);
            });
            done += n;
            ReportProgress(AProgress, done, 2 * total);
        }
    }
    if (spans.empty())
        return; // the file holds the shown bytes already; the unsealed journal goes with its object
    journal->Commit(TSaveJournal::NeighbourhoodSum(*FStream, FHighAddress, spans));
    int64_t writtenEnd = 0;
    try {
        WriteSpans(spans, writtenEnd, AProgress, total);
        FStream->Flush();
    } catch (...) {
        FailSaveInPlace(std::move(journal), std::move(spans), writtenEnd);
    }
    journal->Remove();
}

// Writes the shown bytes of ASpans in address order; AWrittenEnd follows the end of what the
// file has received, also of a write that fails part-way. The second half of the progress.
void TDocumentFile::WriteSpans(
    const TEditHistory::TRanges& ASpans, int64_t& AWrittenEnd, const TProgressFunc& AProgress, int64_t AScanned)
{
    int64_t written = 0, toWrite = 0;
    for (const auto& s : ASpans)
        toWrite += s.second;
    std::vector<uint8_t> shown(ChunkSize);
    for (const auto& [addr, len] : ASpans) {
        for (int64_t off = 0; off < len; off += ChunkSize) {
            const int64_t at = addr + off;
            const auto n = int32_t(std::min<int64_t>(ChunkSize, len - off));
            ReadShown(at, shown.data(), n);
            FStream->SetPosition(at);
            try {
                FStream->WriteBuffer(shown.data(), n);
            } catch (const EStreamError&) {
                AWrittenEnd = std::clamp(FStream->FailedWriteEnd(), at, at + n);
                throw;
            }
            AWrittenEnd = at + n;
            written += n;
            ReportProgress(AProgress, AScanned + written * AScanned / toWrite, 2 * AScanned);
        }
    }
}

// Called while the error that stopped a sealed save in place is handled: what the save wrote
// below AWrittenEnd is put back. When even that fails the save stays unfinished, its journal
// kept for the next opening, and the history marks the spans for the next save. Raises
// ESaveFailed, or passes a cancel on when the file could be put back.
void TDocumentFile::FailSaveInPlace(
    std::unique_ptr<TSaveJournal> AJournal, TEditHistory::TRanges ASpans, int64_t AWrittenEnd)
{
    int error = 0;
    std::string reason;
    try {
        throw;
    } catch (const EOperationCancelled&) {
    } catch (const std::exception& e) {
        reason = WordsOf(e, error);
    }
    FUnfinished.reset(new TUnfinishedSave { std::move(AJournal), std::move(ASpans), AWrittenEnd });
    try {
        PutBackOldBytes();
    } catch (const ESaveFailed&) {
        TEditHistory::TFileBackup written;
        for (const auto& [addr, len] : FUnfinished->Spans)
            if (addr < AWrittenEnd)
                written.push_back({ addr, std::min(len, AWrittenEnd - addr) });
        FHistory.WriteFailed(std::move(written));
        if (reason.empty())
            throw; // a cancel that could not be undone: the put-back's own failure says why
        throw ESaveFailed(FFilePath, reason, error, true);
    }
    if (reason.empty())
        throw;
    throw ESaveFailed(FFilePath, reason, error, false);
}

void TDocumentFile::PutBackOldBytes()
{
    if (!FUnfinished)
        return;
    // Whatever happens, what changed the file from here on is this document, not another program,
    // and both windows read it anew.
    struct TOwnWrite {
        TDocumentFile& Doc;
        ~TOwnWrite()
        {
            Doc.Restamp();
            if (Doc.FOrigBuffer)
                Doc.FOrigBuffer->Invalidate();
            if (Doc.FBuffer)
                Doc.FBuffer->Invalidate();
        }
    } ownWrite { *this };
    try {
        // A save whose first write failed whole changed nothing: there is nothing to put back
        // and nothing to flush, even on a disk that no longer takes either.
        if (FUnfinished->WrittenEnd > 0) {
            RollBack(*FUnfinished->Journal, FUnfinished->Spans, FUnfinished->WrittenEnd);
            FStream->Flush();
        }
    } catch (const EStreamError& e) {
        int error = 0;
        const std::string reason = WordsOf(e, error);
        throw ESaveFailed(FFilePath, reason, error, true);
    }
    FUnfinished->Journal->Remove();
    FUnfinished.reset();
}

void TDocumentFile::LeaveJournal()
{
    FUnfinished.reset();
}

// Before the document lets go of its file: an unfinished save goes back to the old bytes when
// it can; else its journal stays, the only way left to a whole file.
void TDocumentFile::SettleUnfinished()
{
    try {
        PutBackOldBytes();
    } catch (const ESaveFailed&) {
        LeaveJournal();
    }
}

// Nothing reached the file when the journal, the undo store or a read failed first: the error
// names the file and says that it is as it was.
void TDocumentFile::SaveInPlaceNamingTheFile(const TProgressFunc& AProgress)
{
    try {
        SaveInPlace(AProgress);
    } catch (const ESaveFailed&) {
        throw;
    } catch (const EUndoStoreFull&) {
        throw;
    } catch (const EStreamError& e) {
        int error = 0;
        const std::string reason = WordsOf(e, error);
        throw ESaveFailed(FFilePath, reason, error, false);
    }
}

// Puts back what a save in place wrote below AWrittenEnd: the bytes the undo store keeps, then
// over them the older ones the journal was given where the store's are from an earlier save.
void TDocumentFile::RollBack(TSaveJournal& AJournal, const TEditHistory::TRanges& ASpans, int64_t AWrittenEnd)
{
    for (const auto& [addr, len] : ASpans)
        if (addr < AWrittenEnd)
            FHistory.Store().WriteBack(*FStream, addr, std::min(len, AWrittenEnd - addr));
    AJournal.RollBack(*FStream, AWrittenEnd);
}

// Copies the shown bytes, the opened size of them, into ATarget and flushes it.
void TDocumentFile::WriteTemporary(TFileStream& ATarget, const TProgressFunc& AProgress)
{
    std::vector<uint8_t> block(ChunkSize);
    ATarget.SetPosition(0);
    for (int64_t pos = 0; pos < FHighAddress; pos += ChunkSize) {
        const auto n = int32_t(std::min<int64_t>(ChunkSize, FHighAddress - pos));
        ReadShown(pos, block.data(), n);
        ATarget.WriteBuffer(block.data(), n);
        ReportProgress(AProgress, pos + n, FHighAddress);
    }
    ATarget.Flush();
}

// The new file is written whole under a temporary name beside the target and renamed over it
// only once it is on the disk: until then an existing target keeps every byte it had.
void TDocumentFile::SaveAs(const std::string& AFileName, const TProgressFunc& AProgress)
{
    // Refuses the document's own file through any link and a file another page holds.
    TFileStream::CheckReplaceable(AFileName, FStream.get());
    CheckLinkFollowable(AFileName);
    const std::string target = ResolveLink(AFileName);
    // What earlier saves into this folder left when they were killed goes first.
    RemoveLeftovers(FolderOf(target), TemporaryOwner);
    std::string tempName;
    std::unique_ptr<TFileStream> temp;
    // A name someone else took first (a file or a link planted there) is passed over: the next
    // random name is as good, and nobody can take them all.
    for (int attempt = 0; !temp; ++attempt) {
        tempName = TemporaryName(target);
        try {
            temp = StreamFactory(tempName, TFileOpenMode::fmCreateNew, FStream.get());
        } catch (const EStreamError& e) {
            const std::string reason = ReasonOf(e);
            const bool taken = reason == std::strerror(EEXIST) || reason == "It is a symbolic link";
            if (!taken || attempt >= 100)
                CannotCreate(AFileName, reason);
        }
    }
    try {
        WriteTemporary(*temp, AProgress);
        // The temporary file is the user's alone while it fills; it takes the target's mode, or a
        // new file's, only when it is complete.
        struct stat st {
        };
        temp->SetMode(stat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : NewFileMode());
        if (rename(tempName.c_str(), target.c_str()) != 0)
            CannotCreate(AFileName, std::strerror(errno));
    } catch (const EStreamError& e) {
        const int error = temp->LastError();
        temp.reset();
        unlink(tempName.c_str());
        if (dynamic_cast<const EFCreateError*>(&e))
            throw;
        CannotCreate(AFileName, std::strerror(error ? error : EIO));
    } catch (...) {
        temp.reset();
        unlink(tempName.c_str());
        throw;
    }
    SyncFolderOf(target);
    SettleUnfinished();
    temp->Renamed(target);
    FStream = std::move(temp);
    FFilePath = AFileName;
    FExtent.Reset(FStream.get());
}
