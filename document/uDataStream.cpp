// The buffered read window over a document's file, filled page by page, scans read ahead.
#include "document/uDataStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr size_t HugePageSize = size_t(2) << 20;

// The unit a block's memory becomes resident in: a block of huge pages takes 2 MiB at a time.
size_t MemoryUnit(size_t ABlockSize)
{
    static const size_t systemPage = size_t(::sysconf(_SC_PAGESIZE));
    return ABlockSize >= HugePageSize ? HugePageSize : systemPage;
}

size_t RoundedUp(size_t ASize, size_t AUnit)
{
    return (ASize + AUnit - 1) / AUnit * AUnit;
}

// The memory of a run of pages, deliberately not zeroed: a read fills it. It is mapped without
// reserving swap, and only what is written becomes resident. A large block is aligned to huge
// pages and asks for them: a fault of 4 KiB costs about as much as one of 2 MiB, so reading a
// page into fresh memory took far longer in faults than in the read itself.
uint8_t* MapBlock(size_t ASize)
{
    const bool huge = MemoryUnit(ASize) == HugePageSize;
    const size_t mapped = huge ? ASize + HugePageSize : ASize;
    void* block = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<uint8_t*>(block);
    if (huge) {
        auto* aligned = reinterpret_cast<uint8_t*>(RoundedUp(reinterpret_cast<uintptr_t>(start), HugePageSize));
        if (aligned > start)
            ::munmap(start, size_t(aligned - start));
        if (aligned + ASize < start + mapped)
            ::munmap(aligned + ASize, size_t(start + mapped - aligned - ASize));
        start = aligned;
    }
    ::madvise(start, ASize, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE); // only a hint
    return start;
}

// Blocks of windows that went away, kept with what of them is resident: a page that opens
// another file drops its two windows and reads two new ones at once, and memory that is still
// mapped spares the new pages their faults. Only a few blocks wait here, each keeping at most
// one page resident, so the kept memory stays small.
class TSpareBlocks
{
public:
    static constexpr size_t MaxSpare = 4;

    struct TBlock {
        uint8_t* Mem;
        size_t Size;
        size_t Touched;
    };

    bool Take(size_t ASize, TBlock& ABlock)
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = std::find_if(FBlocks.begin(), FBlocks.end(), [&](const TBlock& b) { return b.Size == ASize; });
        if (it == FBlocks.end())
            return false;
        ABlock = *it;
        FBlocks.erase(it);
        return true;
    }
    // Keeps ABlock with up to AKeep bytes resident, or unmaps it when enough are kept already.
    void Give(TBlock ABlock, size_t AKeep)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FBlocks.size() >= MaxSpare) {
            ::munmap(ABlock.Mem, ABlock.Size);
            return;
        }
        AKeep = RoundedUp(AKeep, MemoryUnit(ABlock.Size));
        if (ABlock.Touched > AKeep) {
            ::madvise(ABlock.Mem + AKeep, ABlock.Touched - AKeep, MADV_DONTNEED);
            ABlock.Touched = AKeep;
        }
        FBlocks.push_back(ABlock);
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const TBlock& b : FBlocks)
            ::munmap(b.Mem, b.Size);
        FBlocks.clear();
    }

private:
    std::mutex FLock;
    std::vector<TBlock> FBlocks;
};

// Never destroyed: a window that outlives the other statics can still hand its blocks back.
TSpareBlocks& SpareBlocks()
{
    static auto* spare = new TSpareBlocks;
    return *spare;
}

// A block for a run: a spare one when there is, else one mapped now.
TSpareBlocks::TBlock RunBlock(size_t ASize)
{
    TSpareBlocks::TBlock block {};
    if (!SpareBlocks().Take(ASize, block))
        block = { MapBlock(ASize), ASize, 0 };
    return block;
}

} // namespace

void TBufferedStream::ReleaseSpareWindows()
{
    SpareBlocks().Release();
}

TBufferedStream::TBufferedStream(TStream* AStream, int32_t ABuffSize, int32_t APageSize)
    : FStream(AStream)
    , FBuffSize(std::max<int32_t>(ABuffSize, 1))
    , FPageSize(std::clamp<int32_t>(APageSize, 1, FBuffSize))
{
}

TBufferedStream::~TBufferedStream()
{
    for (TAhead& ahead : FAheads) {
        ahead.Reader.reset();
        if (ahead.Memory.Mem)
            SpareBlocks().Give({ ahead.Memory.Mem, RunCapacity(), ahead.Memory.Touched }, size_t(FPageSize));
    }
    for (TPage& page : FPages)
        SpareBlocks().Give({ page.Mem, RunCapacity(), page.Touched }, size_t(FPageSize));
}

void TBufferedStream::SetStream(TStream* Value)
{
    FStream = Value;
    Invalidate();
}

int64_t TBufferedStream::GetSize()
{
    return FStream ? FStream->Size() : 0;
}

void TBufferedStream::Invalidate()
{
    // A run read ahead holds the bytes as they were before whatever made the window stale.
    CancelReadAhead();
    FBuffLen = 0;
    for (TPage& page : FPages)
        page.Len = 0;
    FSequentialEnd = -1;
    FSequentialRun = 0;
    FReverseStart = -1;
    FReverseRun = 0;
}

void TBufferedStream::EndScan()
{
    CancelReadAhead();
    for (TAhead& ahead : FAheads)
        ReleasePage(ahead.Memory);
}

void TBufferedStream::Trim()
{
    Invalidate();
    EndScan();
    for (TAhead& ahead : FAheads)
        ahead.Reader.reset();
    for (TPage& page : FPages)
        ReleasePage(page);
}

void TBufferedStream::ReleasePage(TPage& APage)
{
    if (APage.Touched > 0)
        ::madvise(APage.Mem, APage.Touched, MADV_DONTNEED);
    APage.Touched = 0;
    APage.Len = 0;
}

// Two runs of pages, each page counted as the whole memory pages it takes.
int64_t TBufferedStream::ResidentBudget() const
{
    return 2 * ReadAheadPages * int64_t(RoundedUp(size_t(FPageSize), MemoryUnit(size_t(FPageSize))));
}

int64_t TBufferedStream::PagesResident() const
{
    int64_t total = 0;
    for (const TPage& page : FPages)
        total += int64_t(page.Touched);
    return total;
}

int64_t TBufferedStream::ResidentBytes() const
{
    int64_t total = PagesResident();
    for (const TAhead& ahead : FAheads)
        total += int64_t(ahead.Memory.Touched);
    return total;
}

bool TBufferedStream::InBuffer(int64_t APosition) const
{
    return FBuffLen > 0 && APosition >= FBuffStartPosition && APosition <= BufferEnd();
}

int32_t TBufferedStream::Read(void* ABuffer, int32_t ACount)
{
    auto* dest = static_cast<uint8_t*>(ABuffer);
    int32_t copied = 0;
    while (copied < ACount) {
        int32_t available = 0;
        const uint8_t* bytes = Peek(available);
        if (!bytes)
            break;
        const int32_t n = std::min(available, ACount - copied);
        std::memcpy(dest + copied, bytes, size_t(n));
        copied += n;
        FPosition += n;
    }
    return copied;
}

const uint8_t* TBufferedStream::Peek(int32_t& AAvailable)
{
    AAvailable = 0;
    if (!InBuffer(FPosition) && !MoveWindow())
        return nullptr;
    const TPage& page = PageAt(FPosition);
    // A page the underlying stream ended early in has nothing past its end.
    const int64_t end = std::min(page.Start + page.Len, BufferEnd() + 1);
    if (FPosition >= end)
        return nullptr;
    AAvailable = int32_t(end - FPosition);
    return page.Mem + (FPosition - page.Start);
}

// The window starts where the read fell outside the previous one and covers up to its capacity
// of the underlying stream's addresses; none of its bytes are read yet.
bool TBufferedStream::MoveWindow()
{
    FBuffLen = 0;
    // Nothing lies before the start of a stream; asking the underlying one would only fail.
    if (!FStream || FPosition < 0)
        return false;
    const int64_t len = std::min<int64_t>(FBuffSize, FStream->Size() - FPosition);
    if (len <= 0)
        return false;
    FBuffStartPosition = FPosition;
    FBuffLen = int32_t(len);
    if (FUpdate) {
        try {
            FUpdate(FBuffStartPosition, FBuffLen);
        } catch (...) {
            FBuffLen = 0;
            throw;
        }
    }
    return true;
}

TBufferedStream::TPage& TBufferedStream::PageAt(int64_t APosition)
{
    auto holds = [APosition](const TPage& APage) {
        return APage.Len > 0 && APosition >= APage.Start && APosition < APage.Start + APage.Len;
    };
    if (FLast < FPages.size() && holds(FPages[FLast])) {
        FPages[FLast].LastUse = ++FUseClock;
        return FPages[FLast];
    }
    for (size_t i = 0; i < FPages.size(); ++i)
        if (holds(FPages[i])) {
            FLast = i;
            FPages[i].LastUse = ++FUseClock;
            return FPages[i];
        }
    return FillPage(APosition);
}

// Reads the aligned page that holds APosition, or, when the reads before went page after page,
// a run of pages from there (or, going backwards, up to there), so a scan reads in large
// requests. Each page gets the fill handler's changes before anyone reads it.
TBufferedStream::TPage& TBufferedStream::FillPage(int64_t APosition)
{
    const int64_t start = APosition / FPageSize * FPageSize;
    FSequentialRun = start == FSequentialEnd ? FSequentialRun + 1 : 0;
    FReverseRun = start + FPageSize == FReverseStart ? FReverseRun + 1 : 0;
    // A read that goes on from no page before ends any scan: what was read ahead for it goes.
    if (FSequentialRun == 0 && FReverseRun == 0)
        EndScan();
    ReportPattern();
    const TRun run = FReverseRun > 0 ? RunBefore(start + FPageSize, FReverseRun) : RunAfter(start, FSequentialRun);
    TPage& page = TakePage(run.Len);
    page.Start = run.Start;
    page.Len = 0;
    const int32_t got = ReadRun(page, run.Len);
    page.Touched = std::max(page.Touched, RoundedUp(size_t(got), MemoryUnit(RunCapacity())));
    page.LastUse = ++FUseClock;
    FLast = size_t(&page - FPages.data());
    FSequentialEnd = run.Start + got;
    FReverseStart = run.Start;
    if (got == run.Len)
        ReadAhead(run); // under way while the fill handler works and the scan goes on
    if (got > 0 && FFill)
        FFill(run.Start, got, page.Mem); // a throw leaves the page holding nothing
    page.Len = got;
    KeepWithinBudget(page);
    return page;
}

// One page, or a run that doubles with each page read in a row up to ReadAheadPages.
int64_t TBufferedStream::RunBytes(int32_t AInARow) const
{
    return int64_t(std::min(ReadAheadPages, 1 << std::min(AInARow, 8))) * FPageSize;
}

// The pages a read at AStart takes in: RunBytes of them, ending sooner where a page still held
// begins or at the end.
TBufferedStream::TRun TBufferedStream::RunAfter(int64_t AStart, int32_t ASequentialRun) const
{
    int64_t end = std::min(AStart + RunBytes(ASequentialRun), FStream->Size());
    // A page read before and still held is not read again.
    for (const TPage& p : FPages)
        if (p.Len > 0 && p.Start > AStart)
            end = std::min(end, p.Start);
    return { AStart, int32_t(std::max<int64_t>(end - AStart, 0)) };
}

// The same for a scan going backwards: the run ends at AEnd, a page boundary, and reaches back
// to the start or to where a page still held ends.
TBufferedStream::TRun TBufferedStream::RunBefore(int64_t AEnd, int32_t AReverseRun) const
{
    int64_t start = std::max<int64_t>(AEnd - RunBytes(AReverseRun), 0);
    const int64_t last = AEnd - FPageSize; // the page asked for
    for (const TPage& p : FPages)
        if (p.Len > 0 && p.Start < last)
            start = std::max(start, std::min(p.Start + p.Len, last));
    const int64_t end = std::min(AEnd, FStream->Size());
    return { start, int32_t(std::max<int64_t>(end - start, 0)) };
}

// Takes the run read ahead when it is this one: its memory and the page's trade places. Else
// the run is read now.
int32_t TBufferedStream::ReadRun(TPage& APage, int32_t AWant)
{
    for (TAhead& ahead : FAheads)
        if (ahead.Reader && ahead.Reader->Finish(APage.Start, AWant)) {
            std::swap(APage.Mem, ahead.Memory.Mem);
            std::swap(APage.Touched, ahead.Memory.Touched);
            return AWant;
        }
    FStream->Seek(APage.Start, TSeekOrigin::soBeginning);
    return std::clamp(FStream->Read(APage.Mem, AWant), 0, AWant);
}

// In a scan, the runs after this one (before it, going backwards) are read on the read-ahead
// threads while this one is looked through: copying the bytes out of the system's cache took most
// of a scan's time. A run already under way is left to go on; a thread reading anything else is
// given the next run not under way.
void TBufferedStream::ReadAhead(const TRun& AJustRead)
{
    const bool forward = FSequentialRun >= 2;
    if ((!forward && FReverseRun < 2) || !FStream->ReadsConcurrently())
        return;
    std::array<TRun, ReadAheadRuns> runs {};
    std::array<bool, ReadAheadRuns> underWay {}; // by run
    std::array<bool, ReadAheadRuns> busy {}; // by thread
    TRun last = AJustRead;
    for (int k = 0; k < ReadAheadRuns && last.Len > 0; ++k) {
        if (forward)
            runs[k] = last.Start + last.Len < FStream->Size() ? RunAfter(last.Start + last.Len, FSequentialRun + 1 + k)
                                                              : TRun {};
        else
            runs[k] = last.Start > 0 ? RunBefore(last.Start, FReverseRun + 1 + k) : TRun {};
        for (int i = 0; i < ReadAheadRuns && runs[k].Len > 0 && !underWay[k]; ++i)
            if (FAheads[i].Reader && FAheads[i].Reader->Holds(runs[k].Start, runs[k].Len))
                underWay[k] = busy[i] = true;
        last = runs[k];
    }
    for (int k = 0, next = 0; k < ReadAheadRuns; ++k) {
        if (runs[k].Len == 0 || underWay[k])
            continue;
        while (busy[next])
            ++next;
        busy[next] = true;
        StartAhead(FAheads[next], runs[k].Start, runs[k].Len);
    }
}

void TBufferedStream::StartAhead(TAhead& AAhead, int64_t AStart, int32_t ACount)
{
    if (!AAhead.Reader)
        AAhead.Reader = std::make_unique<TReadAhead>();
    // The memory may still be being written by a read that was not taken.
    AAhead.Reader->Cancel();
    if (!AAhead.Memory.Mem) {
        const TSpareBlocks::TBlock block = RunBlock(RunCapacity());
        AAhead.Memory.Mem = block.Mem;
        AAhead.Memory.Touched = block.Touched;
    }
    AAhead.Memory.Touched = std::max(AAhead.Memory.Touched, RoundedUp(size_t(ACount), MemoryUnit(RunCapacity())));
    AAhead.Reader->Start(*FStream, AStart, ACount, AAhead.Memory.Mem);
}

void TBufferedStream::CancelReadAhead()
{
    for (TAhead& ahead : FAheads)
        if (ahead.Reader)
            ahead.Reader->Cancel();
}

// Three page reads in a row make a scan; any other read ends it.
void TBufferedStream::ReportPattern()
{
    const int sequential = FSequentialRun >= 2 ? 1 : 0;
    if (!FReadPattern || sequential == FReportedPattern)
        return;
    FReportedPattern = sequential;
    FReadPattern(sequential == 1);
}

// A page to read into, so that memory is neither faulted in afresh nor given back needlessly:
// one that holds nothing and has the memory already, else while the budget allows one that holds
// nothing or new memory, else the one used longest ago that has the memory, else the one used
// longest ago. Never the one handed out last, whose bytes a caller may still be reading.
TBufferedStream::TPage& TBufferedStream::TakePage(int64_t ANeed)
{
    const auto need = RoundedUp(size_t(ANeed), MemoryUnit(RunCapacity()));
    auto pick = [this](auto AFits) {
        TPage* best = nullptr;
        for (size_t i = 0; i < FPages.size(); ++i)
            if (i != FLast && AFits(FPages[i]) && (!best || FPages[i].LastUse < best->LastUse))
                best = &FPages[i];
        return best;
    };
    if (TPage* p = pick([need](const TPage& APage) { return APage.Len == 0 && APage.Touched >= need; }))
        return *p;
    if (FPages.empty() || PagesResident() + int64_t(need) <= ResidentBudget()) {
        if (TPage* p = pick([](const TPage& APage) { return APage.Len == 0; }))
            return *p;
        const TSpareBlocks::TBlock block = RunBlock(RunCapacity());
        FPages.push_back({ block.Mem, 0, 0, block.Touched, 0 });
        return FPages.back();
    }
    if (TPage* p = pick([need](const TPage& APage) { return APage.Touched >= need; }))
        return *p;
    TPage* p = pick([](const TPage&) { return true; });
    return p ? *p : FPages[FLast];
}

// Gives back memory while more than two runs are resident: first of pages that hold nothing,
// then of the pages used longest ago.
void TBufferedStream::KeepWithinBudget(const TPage& AKeep)
{
    while (PagesResident() > ResidentBudget()) {
        TPage* victim = nullptr;
        for (TPage& p : FPages) {
            if (&p == &AKeep || p.Touched == 0)
                continue;
            const bool emptier = victim && (p.Len == 0) != (victim->Len == 0);
            if (!victim || (emptier ? p.Len == 0 : p.LastUse < victim->LastUse))
                victim = &p;
        }
        if (!victim)
            return;
        ReleasePage(*victim);
    }
}

int32_t TBufferedStream::Write(const void*, int32_t)
{
    throw EStreamError("Stream is read-only");
}

int64_t TBufferedStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPosition = SeekTarget(FPosition, AOffset, AOrigin);
    // Only the window moves: pages already read stay for the next window that covers them.
    if (!InBuffer(FPosition))
        FBuffLen = 0;
    return FPosition;
}
