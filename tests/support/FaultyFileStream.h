// File streams for tests whose writes or flushes fail on demand, as a full or broken disk would.
#pragma once

#include "files/TFileStream.h"

#include <cerrno>
#include <string>

// What the disk under a stream does: the n-th write from now fails (0 = the next one) and so
// does every later one (only that one with FailsOnce); every flush fails, or the n-th flush from
// now and every later one; with DiesOnFailure the first failed write takes the flushes with it
// and the first failed flush the writes, as a disk (or a process) that stopped for good. With
// FullFrom the disk has no room for bytes at or past that offset of any file on it: a write
// across it puts out the bytes before it and one past it fails, as on a full disk where bytes
// already there can still be overwritten. Events lists the writes (W) and flushes (F) in the
// order they happened.
struct TDisk {
    int WritesUntilFailure = -1;
    bool FailsOnce = false;
    bool FailFlush = false;
    int FlushesUntilFailure = -1;
    bool DiesOnFailure = false;
    int64_t FullFrom = -1;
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
            FDisk.WritesUntilFailure = FDisk.FailsOnce ? -1 : 0;
            errno = ENOSPC;
            return -1;
        }
        if (FDisk.WritesUntilFailure > 0)
            --FDisk.WritesUntilFailure;
        if (FDisk.FullFrom >= 0 && AOffset + int64_t(ACount) > FDisk.FullFrom) {
            if (AOffset >= FDisk.FullFrom) {
                errno = ENOSPC;
                return -1;
            }
            ACount = size_t(FDisk.FullFrom - AOffset);
        }
        FDisk.Events += 'W';
        return TFileStream::SysPWrite(ABuffer, ACount, AOffset);
    }
    int SysFDataSync() override
    {
        if (FDisk.FlushesUntilFailure == 0) {
            FDisk.FailFlush = true;
            if (FDisk.DiesOnFailure)
                FDisk.WritesUntilFailure = 0;
        } else if (FDisk.FlushesUntilFailure > 0) {
            --FDisk.FlushesUntilFailure;
        }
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
