// TReadAhead: one read at a time done on a thread of its own, so that a scan has its next run of
// bytes copied out of the page cache while it looks through the run before.
#pragma once

#include "view/TStream.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TReadAhead
{
public:
    TReadAhead() = default;
    // Waits for a read under way.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Starts copying ACount bytes at AOffset of AStream into AMem through the stream's
    // ReadWholeConcurrently; a read still under way is waited for and forgotten first. AStream
    // and AMem must stay until the read is finished, cancelled or waited for by the destructor.
    void Start(TStream& AStream, int64_t AOffset, int32_t ACount, uint8_t* AMem);
    // When the read started is the one of ACount bytes at AOffset: waits for it, forgets it and
    // tells whether its memory has them all. False at once for any other read, which goes on
    // (the next Start or Cancel waits for it), or when none was started.
    bool Finish(int64_t AOffset, int32_t ACount);
    // Waits for the read under way, if any, and forgets it.
    void Cancel();
    // Whether the read of ACount bytes at AOffset was started and neither finished nor cancelled.
    bool Holds(int64_t AOffset, int32_t ACount) const { return FStarted && AOffset == FOffset && ACount == FCount; }

private:
    void Run();
    bool WaitForResult();

    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FWake;
    // What the worker is asked to do, guarded by FLock.
    bool FQuit = false;
    bool FWork = false;
    bool FResult = false;
    TStream* FStream = nullptr;
    int64_t FOffset = 0;
    int32_t FCount = 0;
    uint8_t* FMem = nullptr;
    // Owner thread only.
    bool FStarted = false;
};
