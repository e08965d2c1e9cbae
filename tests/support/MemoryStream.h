// An in-memory stream for tests: a byte vector with a position, optionally read-only,
// counting the reads (and remembering the last request) so tests can see when and how a
// window was refilled.
#pragma once

#include "view/TStream.h"

#include <vector>

class MemoryStream : public TStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> AData = {})
        : Data(std::move(AData))
    {
    }

    int32_t Read(void* ABuffer, int32_t ACount) override;
    int32_t Write(const void* ABuffer, int32_t ACount) override;
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override { return int64_t(Data.size()); }

    std::vector<uint8_t> Data;
    int64_t Pos = 0;
    int ReadCalls = 0;
    int32_t LastReadCount = 0; // what the last Read asked for
};

// Bytes 0, 1, 2, ... wrapping at 256: a recognisable pattern for row and window tests.
std::vector<uint8_t> PatternBytes(size_t ACount);

// A stream of zeros of any size, for contents far beyond what memory holds.
class ZeroStream : public TStream
{
public:
    explicit ZeroStream(int64_t ASize)
        : FSize(ASize)
    {
    }
    int32_t Read(void* ABuffer, int32_t ACount) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
    int64_t GetSize() override { return FSize; }

private:
    int64_t FSize;
    int64_t FPos = 0;
};

// The ACount bytes AStream gives from AAddress on, fewer where it ends.
std::vector<uint8_t> ReadBytesAt(TStream& AStream, int64_t AAddress, int32_t ACount);
