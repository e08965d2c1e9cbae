// quillon-dump's row lines: address, values as the editor's value texts, characters as the
// editor's encoder shows them; hex bytes and single-byte characters come from lookup tables.
#include "DumpWriter.h"

#include "view/TCharEncoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace
{

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr size_t MaxAddressDigits = 16;
constexpr size_t SeparatorLength = 3;
constexpr size_t MaxUtf8Length = 3; // a UTF-16 unit never takes more
// The lookup tables store four bytes per entry and are copied four at a time, so the last copy
// of a row may write up to three bytes past the row's text.
constexpr size_t TableSlack = 3;

// Row sizes come from the command line: a sum or product that does not fit is refused rather than
// wrapped into a small reservation.
size_t CheckedAdd(size_t a, size_t b)
{
    size_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw std::length_error("a row is too long to format");
    return sum;
}

size_t CheckedMul(size_t a, size_t b)
{
    size_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw std::length_error("a row is too long to format");
    return product;
}

// Characters outside the basic plane never reach a cell; a stray surrogate becomes "?".
inline char* PutUtf8(char* p, char16_t c)
{
    if (c < 0x80) {
        *p++ = char(c);
    } else if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        *p++ = '?';
    } else {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

inline char* PutText(char* p, const std::string& AText)
{
    std::memcpy(p, AText.data(), AText.size());
    return p + AText.size();
}

inline char* PutSeparator(char* p)
{
    std::memcpy(p, " | ", SeparatorLength);
    return p + SeparatorLength;
}

void WriteAll(int AFd, const char* AData, size_t ACount)
{
    while (ACount > 0) {
        ssize_t n = ::write(AFd, AData, ACount);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
        }
        AData += n;
        ACount -= size_t(n);
    }
}

} // namespace

// ---- TDumpOutput ---------------------------------------------------------------------------

TDumpOutput::TDumpOutput(int AFd, size_t ACapacity)
    : TDumpOutput([AFd](const char* AData, size_t ACount) { WriteAll(AFd, AData, ACount); }, ACapacity)
{
}

TDumpOutput::TDumpOutput(TSink ASink, size_t ACapacity)
    : FSink(std::move(ASink))
    , FBuffer(new char[ACapacity])
    , FCapacity(ACapacity)
{
}

char* TDumpOutput::Reserve(size_t ACount)
{
    // FUsed never passes the end of the buffer, so the room left cannot wrap.
    if (ACount > FCapacity - FUsed) {
        Flush();
        if (ACount > FCapacity) {
            FBuffer.reset(new char[ACount]);
            FCapacity = ACount;
        }
    }
    FReserved = FUsed + ACount;
    return FBuffer.get() + FUsed;
}

void TDumpOutput::Commit(char* AEnd)
{
    const char* start = FBuffer.get();
    // Past the reservation the row has already trampled memory it did not own: stop at once
    // rather than print what is left of it.
    if (AEnd < start + FUsed || AEnd > start + FReserved) {
        std::fputs("quillon-dump: internal error: a row overran the room reserved for it\n", stderr);
        std::abort();
    }
    FUsed = size_t(AEnd - start);
}

void TDumpOutput::Flush()
{
    if (FUsed > 0)
        FSink(FBuffer.get(), FUsed);
    FUsed = 0;
    FReserved = 0;
}

// ---- TRowFormatter -------------------------------------------------------------------------

TRowFormatter::TRowFormatter(
    TByteViewMode AMode, size_t ABytesPerRow, int32_t AAddressBits, const TCharEncoder& AEncoder)
    : FMode(AMode)
    , FBytesPerRow(ABytesPerRow)
    , FMetric(DefaultValueMetric(AMode))
    , FAddressDigits(AAddressBits / 4)
    , FEncoder(AEncoder)
{
    if (ABytesPerRow < 1 || ABytesPerRow > size_t(INT32_MAX))
        throw std::invalid_argument("bytes per row out of range: " + std::to_string(ABytesPerRow));
    if (AMode == TByteViewMode::bvmText) {
        // The editor's copied rows give every character a field of its own and keep the room of
        // the blanks between fields; the dump pads the same way so that the lines read alike.
        FValuesWidth = 2 * ABytesPerRow - 1;
    } else {
        const size_t values = (ABytesPerRow + size_t(FMetric.ByteCount) - 1) / size_t(FMetric.ByteCount);
        FValuesWidth = CheckedMul(values, size_t(FMetric.CharCount + 1)) - 1;
    }
    for (int b = 0; b < 256; ++b) {
        const char pair[4] = { HexDigits[b >> 4], HexDigits[b & 15], ' ', 0 };
        std::memcpy(&FHexPair[size_t(b)], pair, 4);
    }
    FCharTable = AEncoder.IsSingleByte();
    if (FCharTable) {
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = uint8_t(b);
            char16_t c = u'.';
            AEncoder.EncodeBuffTo(&byte, 1, &c);
            char utf8[4] = {};
            FCharLen[size_t(b)] = uint8_t(PutUtf8(utf8, c) - utf8);
            std::memcpy(&FCharUtf8[size_t(b)], utf8, 4);
        }
    }
    FChars.resize(ABytesPerRow);
}

char* TRowFormatter::PutAddress(char* p, uint64_t AAddress) const
{
    int digits = FAddressDigits;
    while (digits < int(MaxAddressDigits) && (AAddress >> (4 * digits)) != 0)
        ++digits;
    for (int i = digits - 1; i >= 0; --i)
        *p++ = HexDigits[(AAddress >> (4 * i)) & 15];
    return p;
}

// Each table entry holds "XY " and one spare byte, stored four at a time; the caller reserves
// the slack.
char* TRowFormatter::PutHex8Values(char* p, const uint8_t* ABytes, size_t ACount) const
{
    for (size_t i = 0; i < ACount; ++i) {
        std::memcpy(p, &FHexPair[ABytes[i]], 4);
        p += 3;
    }
    return ACount ? p - 1 : p;
}

char* TRowFormatter::PutCharacters(char* p, const uint8_t* ABytes, size_t ACount)
{
    if (FCharTable) {
        for (size_t i = 0; i < ACount; ++i) {
            std::memcpy(p, &FCharUtf8[ABytes[i]], 4);
            p += FCharLen[ABytes[i]];
        }
        return p;
    }
    FEncoder.EncodeBuffTo(ABytes, ACount, FChars.data());
    for (size_t i = 0; i < ACount; ++i)
        p = PutUtf8(p, FChars[i]);
    return p;
}

// The row's value texts as UTF-8, one blank between values (text mode: the characters, without
// gaps); returns how many characters that is, which the padding needs (a character may take up
// to three bytes, a locale's decimal separator among them).
size_t TRowFormatter::FormatValues(const uint8_t* ABytes, size_t ACount)
{
    if (FMode == TByteViewMode::bvmText) {
        // The characters of the row, which the characters column repeats.
        FValues.resize(CheckedAdd(CheckedMul(ACount, MaxUtf8Length), TableSlack));
        FValues.resize(size_t(PutCharacters(FValues.data(), ABytes, ACount) - FValues.data()));
        return ACount;
    }
    // Filled value texts are exactly one cell wide each, so one call serves the whole row.
    const std::u16string text = BytesToViewText(ABytes, int32_t(ACount), FMetric, FMode, true);
    const size_t cell = size_t(FMetric.CharCount);
    FValues.resize(CheckedAdd(CheckedMul(text.size(), MaxUtf8Length), text.size() / cell));
    char* p = FValues.data();
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i, ++chars) {
        if (i != 0 && i % cell == 0) {
            *p++ = ' ';
            ++chars;
        }
        p = PutUtf8(p, text[i]);
    }
    FValues.resize(size_t(p - FValues.data()));
    return chars;
}

void TRowFormatter::WriteRow(TDumpOutput& AOut, uint64_t AAddress, const uint8_t* ABytes, size_t ACount)
{
    if (ACount > FBytesPerRow)
        throw std::invalid_argument(
            "a row of " + std::to_string(ACount) + " bytes is longer than " + std::to_string(FBytesPerRow));
    const bool hex8 = FMode == TByteViewMode::bvmHex8;
    const size_t width = hex8 ? (ACount ? 3 * ACount - 1 : 0) : FormatValues(ABytes, ACount);
    const size_t padding = width < FValuesWidth ? FValuesWidth - width : 0;
    // The most this row can take: values as formatted (hex pairs are one byte per character),
    // the padding, and every character at its longest UTF-8 form.
    size_t room = MaxAddressDigits + 2 * SeparatorLength + 1 + TableSlack;
    room = CheckedAdd(room, hex8 ? CheckedMul(ACount, 3) : FValues.size());
    room = CheckedAdd(room, padding);
    room = CheckedAdd(room, CheckedMul(ACount, MaxUtf8Length));

    char* p = AOut.Reserve(room);
    p = PutAddress(p, AAddress);
    p = PutSeparator(p);
    p = hex8 ? PutHex8Values(p, ABytes, ACount) : PutText(p, FValues);
    // A short last row keeps the characters under those of the full rows.
    std::memset(p, ' ', padding);
    p += padding;
    p = PutSeparator(p);
    p = FMode == TByteViewMode::bvmText ? PutText(p, FValues) : PutCharacters(p, ABytes, ACount);
    *p++ = '\n';
    AOut.Commit(p);
}

// ---- TDumpWriter ---------------------------------------------------------------------------

TDumpWriter::TDumpWriter(TRowFormatter& ARows, TDumpOutput& AOut, uint64_t AFirstAddress)
    : FRows(ARows)
    , FOut(AOut)
    , FRowAddress(AFirstAddress)
    , FPosition(AFirstAddress)
{
}

void TDumpWriter::Write(const uint8_t* AData, size_t ACount)
{
    const size_t row = FRows.BytesPerRow();
    FPosition += ACount;
    if (!FPending.empty()) {
        const size_t take = std::min(ACount, row - FPending.size());
        FPending.insert(FPending.end(), AData, AData + take);
        AData += take;
        ACount -= take;
        if (FPending.size() < row)
            return;
        FRows.WriteRow(FOut, FRowAddress, FPending.data(), row);
        FRowAddress += row;
        FPending.clear();
    }
    // Whole rows straight from the caller's bytes; only a row cut by the piece's end is copied.
    for (; ACount >= row; AData += row, ACount -= row, FRowAddress += row)
        FRows.WriteRow(FOut, FRowAddress, AData, row);
    FPending.assign(AData, AData + ACount);
}

void TDumpWriter::Finish()
{
    if (!FPending.empty()) {
        FRows.WriteRow(FOut, FRowAddress, FPending.data(), FPending.size());
        FRowAddress += FPending.size();
        FPending.clear();
    }
    FOut.Flush();
}
