// A file stream for tests whose writes or flushes fail on demand, as a full or broken disk would.
#pragma once

#include "platform/TFileStream.h"

#include <cerrno>

class FailingFileStream : public TFileStream
{
public:
    using TFileStream::TFileStream;
    bool FailWrites = false;
    bool FailFlush = false;

protected:
    ssize_t SysPWrite(const void* ABuffer, size_t ACount, int64_t AOffset) override
    {
        if (FailWrites) {
            errno = ENOSPC;
            return -1;
        }
        return TFileStream::SysPWrite(ABuffer, ACount, AOffset);
    }
    int SysFDataSync() override
    {
        if (FailFlush) {
            errno = EIO;
            return -1;
        }
        return TFileStream::SysFDataSync();
    }
};
