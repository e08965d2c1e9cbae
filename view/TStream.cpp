// Default behaviour of the abstract stream: size by seeking, and the exact read and write calls.
#include "view/TStream.h"

// Size queries and exact transfers are built here on the virtual Seek, Read and Write of the
// concrete stream. GetSize moves the position to the end and back, so it disturbs anyone else
// using the stream meanwhile. ReadBuffer and WriteBuffer turn a short transfer into an exception.
int64_t TStream::GetSize()
{
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

int64_t TStream::SeekTarget(int64_t ACurrent, int64_t AOffset, TSeekOrigin AOrigin)
{
    switch (AOrigin) {
    case TSeekOrigin::soBeginning:
        return AOffset;
    case TSeekOrigin::soCurrent:
        return ACurrent + AOffset;
    case TSeekOrigin::soEnd:
        // The default GetSize itself seeks with soEnd, so a stream whose Seek calls SeekTarget
        // must override GetSize, or the two recurse without end.
        return GetSize() + AOffset;
    }
    throw EAssertionFailed("Unknown TSeekOrigin");
}

void TStream::SetSize(int64_t)
{
    throw EStreamError("Stream size cannot be changed");
}

bool TStream::ReadWholeConcurrently(int64_t, void*, int32_t)
{
    return false;
}

int64_t TStream::ReadUpTo(void* ABuffer, int64_t ACount)
{
    auto* p = static_cast<uint8_t*>(ABuffer);
    int64_t done = 0;
    while (done < ACount) {
        // Read takes a 32-bit count, so 3000000000 bytes are asked for as 2147483647 and then
        // 852516353.
        int32_t chunk = ACount - done > INT32_MAX ? INT32_MAX : int32_t(ACount - done);
        int32_t got = Read(p + done, chunk);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

void TStream::ReadBuffer(void* ABuffer, int64_t ACount)
{
    if (ACount > 0 && ReadUpTo(ABuffer, ACount) < ACount)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount)
{
    auto* p = static_cast<const uint8_t*>(ABuffer);
    while (ACount > 0) {
        int32_t chunk = ACount > INT32_MAX ? INT32_MAX : int32_t(ACount);
        int32_t put = Write(p, chunk);
        if (put <= 0)
            throw EWriteError("Stream write error");
        p += put;
        ACount -= put;
    }
}
