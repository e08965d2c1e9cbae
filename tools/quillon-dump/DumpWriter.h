// Row formatting and buffered output of quillon-dump: one line per row, built straight into a
// large output buffer that is written in big chunks.
#pragma once

#include "view/KvHexView.Common.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TCharEncoder;

// Collects output and writes it to a file descriptor whenever the buffer fills up.
class TDumpOutput
{
public:
    explicit TDumpOutput(int AFd, size_t ACapacity = size_t(1) << 21);
    TDumpOutput(const TDumpOutput&) = delete;
    TDumpOutput& operator=(const TDumpOutput&) = delete;

    // Room for at least ACount more bytes; write there, then Commit the end of what was written.
    char* Reserve(size_t ACount);
    void Commit(char* AEnd) { FUsed = size_t(AEnd - FBuffer.data()); }
    // Raises std::runtime_error when the descriptor refuses the bytes.
    void Flush();

private:
    int FFd;
    std::vector<char> FBuffer;
    size_t FUsed = 0;
};

// Makes the line "ADDRESS | VALUES | CHARACTERS\n" of one row.
class TRowFormatter
{
public:
    TRowFormatter(TByteViewMode AMode, int64_t ABytesPerRow, int32_t AAddressBits, const TCharEncoder& AEncoder);
    TRowFormatter(const TRowFormatter&) = delete;
    TRowFormatter& operator=(const TRowFormatter&) = delete;

    void WriteRow(TDumpOutput& AOut, int64_t AAddress, const uint8_t* ABytes, size_t ACount);

private:
    char* PutAddress(char* p, int64_t AAddress) const;
    char* PutHex8Values(char* p, const uint8_t* ABytes, size_t ACount) const;
    char* PutCharacters(char* p, const uint8_t* ABytes, size_t ACount);
    size_t FormatValues(const uint8_t* ABytes, size_t ACount);

    TByteViewMode FMode;
    TValueMetric FMetric;
    int32_t FAddressDigits;
    size_t FValuesWidth;
    const TCharEncoder& FEncoder;
    // Single-byte encodings: each byte's character as UTF-8, packed little-end first.
    bool FCharTable = false;
    std::array<uint32_t, 256> FCharUtf8 {};
    std::array<uint8_t, 256> FCharLen {};
    std::array<uint32_t, 256> FHexPair {};
    std::u16string FChars;
    std::string FValues;
};
