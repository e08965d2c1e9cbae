// The worker thread of a read-ahead: started with the first read, asleep between reads.
#include "document/TReadAhead.h"

TReadAhead::~TReadAhead()
{
    if (!FThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TReadAhead::Start(TStream& AStream, int64_t AOffset, int32_t ACount, uint8_t* AMem)
{
    Cancel();
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStream = &AStream;
        FOffset = AOffset;
        FCount = ACount;
        FMem = AMem;
        FResult = false;
        FWork = true;
    }
    FStarted = true;
    if (!FThread.joinable())
        FThread = std::thread([this] { Run(); });
    else
        FWake.notify_all();
}

bool TReadAhead::WaitForResult()
{
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, [this] { return !FWork; });
    FStarted = false;
    return FResult;
}

bool TReadAhead::Finish(int64_t AOffset, int32_t ACount)
{
    // FOffset and FCount change only in Start, on this thread.
    return Holds(AOffset, ACount) && WaitForResult();
}

void TReadAhead::Cancel()
{
    if (FStarted)
        WaitForResult();
}

void TReadAhead::Run()
{
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        FWake.wait(lock, [this] { return FQuit || FWork; });
        if (FQuit)
            return;
        TStream* stream = FStream;
        const int64_t offset = FOffset;
        const int32_t count = FCount;
        uint8_t* mem = FMem;
        lock.unlock();
        // A read that fails is simply not used: the owner reads those bytes itself, and meets
        // the error where it always did.
        bool whole = false;
        try {
            whole = stream->ReadWholeConcurrently(offset, mem, count);
        } catch (...) {
            whole = false;
        }
        lock.lock();
        FResult = whole;
        FWork = false;
        FWake.notify_all();
    }
}
