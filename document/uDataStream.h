// TBufferedStream: a read-only stream that reads another stream through a large window of
// addresses filled page by page as reads touch it (a scan's next runs read ahead on threads of
// their own), and the events it raises as it moves and fills.
#pragma once

#include "document/TReadAhead.h"
#include "view/TStream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Raised after a page is read with its stream position, its length and its first byte; whatever
// the handler leaves in the page is what readers get.
using TUpdateBufEvent = std::function<void(int64_t AddrVA, int32_t ASize, uint8_t* pBuff)>;
// Raised once each time the window moves, with the stream position of its first byte and the
// number of bytes it covers. Its bytes are read later, page by page, as reads touch them.
using TWindowMoveEvent = std::function<void(int64_t AddrVA, int32_t ASize)>;
// Raised when the page reads turn into a scan (page after page) or back into reads here and
// there, so the file below can be told how it is read.
using TReadPatternEvent = std::function<void(bool ASequential)>;

class TBufferedStream : public TStream
{
public:
    static constexpr int32_t DefaultBuffSize = 64 * 1024 * 1024;
    // A page is what a jump waits for on a cold disk, where 256 KiB takes about a quarter of the
    // time of 1 MiB; scans do not wait page by page, they read runs of pages.
    static constexpr int32_t DefaultPageSize = 256 * 1024;
    // Reads at consecutive pages grow into runs of up to this many pages read at a time (2 MiB).
    static constexpr int32_t ReadAheadPages = 8;
    // A scan has this many runs after the one it reads read ahead at once, each on a thread of
    // its own: one thread copies out of the system's cache more slowly than a scan looks through.
    static constexpr int ReadAheadRuns = 3;

    // AStream is not owned. ABuffSize is the window capacity; tests use small ones. Pages are
    // aligned to APageSize in the underlying stream (never larger than the window).
    explicit TBufferedStream(
        TStream* AStream, int32_t ABuffSize = DefaultBuffSize, int32_t APageSize = DefaultPageSize);
    ~TBufferedStream() override;
    TBufferedStream(const TBufferedStream&) = delete;
    TBufferedStream& operator=(const TBufferedStream&) = delete;

    int32_t Read(void* ABuffer, int32_t ACount) override;
    // Always raises "Stream is read-only".
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override;

    // The window's bytes from the position on, without copying them: moves the window and reads
    // the page first when needed, exactly as a read would. AAvailable gets how many bytes follow
    // in that page; nullptr (AAvailable 0) when nothing can be read there. The position stays.
    // The bytes stay in place until the second page read after this call.
    const uint8_t* Peek(int32_t& AAvailable);

    // Empties the window and forgets every page; the next read reads from the underlying stream.
    void Invalidate();
    // A scan is over (a search found its match or reached its end): the runs read ahead for it
    // are dropped and their memory given back. The pages stay. A page read that goes on from no
    // page before does the same.
    void EndScan();
    // Invalidate, and hands the memory of the pages back to the system and ends the threads that
    // read ahead: for a page nobody looks at.
    void Trim();

    TStream* Stream() const { return FStream; }
    // Switches to another underlying stream and empties the window.
    void SetStream(TStream* Value);

    const TWindowMoveEvent& OnUpdate() const { return FUpdate; }
    void SetOnUpdate(TWindowMoveEvent Value) { FUpdate = std::move(Value); }
    const TUpdateBufEvent& OnFill() const { return FFill; }
    void SetOnFill(TUpdateBufEvent Value) { FFill = std::move(Value); }
    void SetOnReadPattern(TReadPatternEvent Value) { FReadPattern = std::move(Value); }

    int32_t BuffSize() const { return FBuffSize; }
    int32_t PageSize() const { return FPageSize; }
    // Bytes of memory the pages and the read ahead hold now.
    int64_t ResidentBytes() const;

    // The page memory of closed windows is kept (a few blocks) for the next windows, which then
    // need no fresh memory; this frees it now, for instance before measuring a first open.
    static void ReleaseSpareWindows();

private:
    // Consecutive bytes of the underlying stream read in one request: one page, or a run of them.
    struct TPage {
        uint8_t* Mem = nullptr;
        int64_t Start = 0;
        int32_t Len = 0; // 0: holds nothing
        size_t Touched = 0; // bytes of Mem that have been written, so are resident
        uint64_t LastUse = 0;
    };
    // Pages read in one request.
    struct TRun {
        int64_t Start = 0;
        int32_t Len = 0;
    };
    // A thread that reads a run ahead, with the memory it reads into.
    struct TAhead {
        std::unique_ptr<TReadAhead> Reader;
        TPage Memory; // Mem and Touched only
    };

    bool InBuffer(int64_t APosition) const;
    int64_t BufferEnd() const { return FBuffStartPosition + FBuffLen - 1; }
    bool MoveWindow();
    TPage& PageAt(int64_t APosition);
    TPage& FillPage(int64_t APosition);
    int64_t RunBytes(int32_t AInARow) const;
    TRun RunAfter(int64_t AStart, int32_t ASequentialRun) const;
    TRun RunBefore(int64_t AEnd, int32_t AReverseRun) const;
    int32_t ReadRun(TPage& APage, int32_t AWant);
    void ReadAhead(const TRun& AJustRead);
    void StartAhead(TAhead& AAhead, int64_t AStart, int32_t ACount);
    void CancelReadAhead();
    TPage& TakePage(int64_t ANeed);
    void KeepWithinBudget(const TPage& AKeep);
    int64_t PagesResident() const;
    int64_t ResidentBudget() const;
    size_t RunCapacity() const { return size_t(FPageSize) * ReadAheadPages; }
    void ReleasePage(TPage& APage);
    void ReportPattern();

    TStream* FStream;
    int64_t FPosition = 0;
    int32_t FBuffLen = 0;
    int64_t FBuffStartPosition = 0;
    int32_t FBuffSize;
    int32_t FPageSize;
    TWindowMoveEvent FUpdate;
    TUpdateBufEvent FFill;
    TReadPatternEvent FReadPattern;
    // Memory of read pages, reused for the next pages: a scan cycles through two runs and
    // never faults fresh memory in.
    std::vector<TPage> FPages;
    size_t FLast = 0; // the page read or handed out last; never the one reused next
    uint64_t FUseClock = 0;
    // Where the last page read ended, and how many page reads in a row started there.
    int64_t FSequentialEnd = -1;
    int32_t FSequentialRun = 0;
    // Where the last page read started, and how many page reads in a row ended there.
    int64_t FReverseStart = -1;
    int32_t FReverseRun = 0;
    // The runs after a scan's, each read on a thread of its own into memory of its own, which
    // trades places with a page's when that run is asked for. Started with the first scan.
    std::array<TAhead, ReadAheadRuns> FAheads;
    int FReportedPattern = -1; // -1 nothing reported yet, else whether a scan was reported
};
