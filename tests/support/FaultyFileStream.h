// File streams for tests whose writes or flushes fail on demand, as a full or broken disk would.
#pragma once

#include "files/TFileStream.h"

#include <cerrno>
#include <string>

// What the disk under a stream does: the n-th write from now fails (0 = the next one) and so
// does every later one, or every flush fails; with DiesOnFailure the first failed write takes
// the flushes with it, as a disk (or a process) that stopped for good. Events lists the writes
// (W) and flushes (F) in the order they happened.
struct TDisk {
    int WritesUntilFailure = -1;
    bool FailFlush = false;
    bool DiesOnFailure = false;
    std::string Events;
};

// A file stream on ADisk; without one it has a disk of its own, for tests that break one stream.
class TFaultyFileStream : public TFileStream
{
public:
    TFaultyFileStream(
        const std::string& AName, TFileOpenMode AMode, const TFileStream* AOwn = nullptr, TDisk* ADisk = nullptr)
        : TFileStream(AName, AMode, AOwn)
        , FDisk(ADisk ? *ADisk : FOwnDisk)
    {
    }

    TDisk& Disk() { return FDisk; }

protected:
    ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        if (FDisk.WritesUntilFailure == 0) {
            FDisk.FailFlush = FDisk.FailFlush || FDisk.DiesOnFailure;
            errno = ENOSPC;
            return -1;
        }
        if (FDisk.WritesUntilFailure > 0)
            --FDisk.WritesUntilFailure;
        FDisk.Events += 'W';
        return TFileStream::SysPWrite(ABuffer, ACount, AOffset);
    }
    int SysFDataSync() override
    {
        if (FDisk.FailFlush) {
            errno = EIO;
            return -1;
        }
        FDisk.Events += 'F';
        return TFileStream::SysFDataSync();
    }

private:
    TDisk FOwnDisk;
    TDisk& FDisk;
};
