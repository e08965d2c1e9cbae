// Row formatting and buffered output of quillon-dump: one line per row, built straight into a
// large output buffer that is handed on in big chunks, whatever pieces the input arrives in.
#pragma once

#include "view/KvHexView.Common.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCharEncoder;

// Collects output and hands it to a sink (by default a file descriptor) when a row might not fit.
class TDumpOutput
{
public:
    using TSink = std::function<void(const char* AData, size_t ACount)>;
    static constexpr size_t DefaultCapacity = size_t(1) << 21;

    explicit TDumpOutput(int AFd, size_t ACapacity = DefaultCapacity);
    explicit TDumpOutput(TSink ASink, size_t ACapacity = DefaultCapacity);
    TDumpOutput(const TDumpOutput&) = delete;
    TDumpOutput& operator=(const TDumpOutput&) = delete;

    // Room for ACount more bytes, flushing first when they might not fit; write there, then
    // Commit the end of what was written, which must lie within the room reserved.
    char* Reserve(size_t ACount);
    void Commit(char* AEnd);
    // Raises std::runtime_error when the descriptor refuses the bytes.
    void Flush();

private:
    TSink FSink;
    // Not zeroed: a short dump touches only the pages it fills.
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity;
    size_t FUsed = 0;
    size_t FReserved = 0; // the end of the last reservation
};

// Makes the line "ADDRESS | VALUES | CHARACTERS\n" of one row.
class TRowFormatter
{
public:
    TRowFormatter(TByteViewMode AMode, size_t ABytesPerRow, int32_t AAddressBits, const TCharEncoder& AEncoder);
    TRowFormatter(const TRowFormatter&) = delete;
    TRowFormatter& operator=(const TRowFormatter&) = delete;

    size_t BytesPerRow() const { return FBytesPerRow; }
    // ACount is 1 to BytesPerRow(); fewer bytes make a short row padded to the full width.
    void WriteRow(TDumpOutput& AOut, uint64_t AAddress, const uint8_t* ABytes, size_t ACount);

private:
    char* PutAddress(char* p, uint64_t AAddress) const;
    char* PutHex8Values(char* p, const uint8_t* ABytes, size_t ACount) const;
    char* PutCharacters(char* p, const uint8_t* ABytes, size_t ACount);
    size_t FormatValues(const uint8_t* ABytes, size_t ACount);

    TByteViewMode FMode;
    size_t FBytesPerRow;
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

// Cuts bytes that arrive in pieces of any size (a pipe's, a short read's) into rows, so that the
// lines never depend on how the input was read.
class TDumpWriter
{
public:
    TDumpWriter(TRowFormatter& ARows, TDumpOutput& AOut, uint64_t AFirstAddress);
    TDumpWriter(const TDumpWriter&) = delete;
    TDumpWriter& operator=(const TDumpWriter&) = delete;

    void Write(const uint8_t* AData, size_t ACount);
    // Writes the short last row, if any, and flushes the output.
    void Finish();
    // The address after the last byte written.
    uint64_t Position() const { return FPosition; }

private:
    TRowFormatter& FRows;
    TDumpOutput& FOut;
    uint64_t FRowAddress; // the address of the row being collected in FPending
    uint64_t FPosition;
    std::vector<uint8_t> FPending;
};
