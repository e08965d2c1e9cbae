// The in-memory test stream.
#include "tests/support/MemoryStream.h"

#include <algorithm>
#include <cstring>

// The streams keep a bare position that Seek sets without a check of its own, so Read copes with
// one past the end by returning 0.
int32_t MemoryStream::Read(void* ABuffer, int32_t ACount)
{
    ++ReadCalls;
    LastReadCount = ACount;
    if (ACount <= 0 || Pos < 0 || Pos >= int64_t(Data.size()))
        return 0;
    // The smaller value is found in 64 bits, so nothing is lost in narrowing: 10 bytes, Pos 8 and
    // a request for 5 give 2.
    int32_t n = int32_t(std::min<int64_t>(ACount, int64_t(Data.size()) - Pos));
    std::memcpy(ABuffer, Data.data() + Pos, size_t(n));
    Pos += n;
    return n;
}

int32_t MemoryStream::Write(const void* ABuffer, int32_t ACount)
{
    if (ACount <= 0 || Pos < 0)
        return 0;
    // Writing past the end grows the vector and zeroes any gap: with 4 bytes and Pos 6, writing 2
    // gives 8 bytes, of which 4 and 5 are zero.
    if (Pos + ACount > int64_t(Data.size()))
        Data.resize(size_t(Pos + ACount));
    std::memcpy(Data.data() + Pos, ABuffer, size_t(ACount));
    Pos += ACount;
    return ACount;
}

int64_t MemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    Pos = SeekTarget(Pos, AOffset, AOrigin);
    return Pos;
}

std::vector<uint8_t> PatternBytes(size_t ACount)
{
    std::vector<uint8_t> out(ACount);
    for (size_t i = 0; i < ACount; ++i)
        out[i] = uint8_t(i);
    return out;
}

int32_t ZeroStream::Read(void* ABuffer, int32_t ACount)
{
    // Past the end the difference is negative and becomes 0. ACount must not be negative, as clamp
    // needs its bounds in order.
    const int32_t n = int32_t(std::clamp<int64_t>(FSize - FPos, 0, ACount));
    std::fill_n(static_cast<uint8_t*>(ABuffer), n, 0);
    FPos += n;
    return n;
}

int64_t ZeroStream::Seek(int64_t AOffset, TSeekOrigin AOrigin)
{
    FPos = SeekTarget(FPos, AOffset, AOrigin);
    return FPos;
}

std::vector<uint8_t> ReadBytesAt(TStream& AStream, int64_t AAddress, int32_t ACount)
{
    std::vector<uint8_t> out(static_cast<size_t>(ACount));
    AStream.Seek(AAddress, TSeekOrigin::soBeginning);
    out.resize(size_t(AStream.Read(out.data(), ACount)));
    return out;
}
