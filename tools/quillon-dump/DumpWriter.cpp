// quillon-dump's row lines: address, values as the editor's value texts, characters as the
// editor's encoder shows them; hex bytes and single-byte characters come from lookup tables.
#include "DumpWriter.h"

#include "view/TCharEncoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace
{

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr size_t RowOverhead = 16 + 2 * 3 + 1 + 8; // address, two separators, newline, slack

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

inline char* PutSeparator(char* p)
{
    std::memcpy(p, " | ", 3);
    return p + 3;
}

} // namespace

// ---- TDumpOutput ---------------------------------------------------------------------------

TDumpOutput::TDumpOutput(int AFd, size_t ACapacity)
    : FFd(AFd)
    , FBuffer(ACapacity)
{
}

char* TDumpOutput::Reserve(size_t ACount)
{
    if (FBuffer.size() - FUsed < ACount) {
        Flush();
        if (FBuffer.size() < ACount)
            FBuffer.resize(ACount);
    }
    return FBuffer.data() + FUsed;
}

void TDumpOutput::Flush()
{
    const char* p = FBuffer.data();
    size_t left = FUsed;
    while (left > 0) {
        ssize_t n = ::write(FFd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
        }
        p += n;
        left -= size_t(n);
    }
    FUsed = 0;
}

// ---- TRowFormatter -------------------------------------------------------------------------

TRowFormatter::TRowFormatter(
    TByteViewMode AMode, int64_t ABytesPerRow, int32_t AAddressBits, const TCharEncoder& AEncoder)
    : FMode(AMode)
    , FMetric(DefaultValueMetric(AMode))
    , FAddressDigits(AAddressBits / 4)
    , FEncoder(AEncoder)
{
    const size_t bytes = size_t(ABytesPerRow);
    if (AMode == TByteViewMode::bvmText) {
        // The editor's copied rows give every character a field of its own and keep the room of
        // the blanks between fields; the dump pads the same way so that the lines read alike.
        FValuesWidth = bytes ? 2 * bytes - 1 : 0;
    } else {
        const size_t values = (bytes + size_t(FMetric.ByteCount) - 1) / size_t(FMetric.ByteCount);
        FValuesWidth = values * size_t(FMetric.CharCount + 1) - 1;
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
    FChars.resize(bytes);
}

char* TRowFormatter::PutAddress(char* p, int64_t AAddress) const
{
    const uint64_t address = uint64_t(AAddress);
    int digits = FAddressDigits;
    while (digits < 16 && (address >> (4 * digits)) != 0)
        ++digits;
    for (int i = digits - 1; i >= 0; --i)
        *p++ = HexDigits[(address >> (4 * i)) & 15];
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
// gaps); returns how many characters that is, which the padding needs (a locale's decimal
// separator may take more than one byte).
size_t TRowFormatter::FormatValues(const uint8_t* ABytes, size_t ACount)
{
    FValues.clear();
    char buffer[4];
    auto put = [&](char16_t c) { FValues.append(buffer, size_t(PutUtf8(buffer, c) - buffer)); };
    if (FMode == TByteViewMode::bvmText) {
        FEncoder.EncodeBuffTo(ABytes, ACount, FChars.data());
        for (size_t i = 0; i < ACount; ++i)
            put(FChars[i]);
        return ACount;
    }
    // Filled value texts are exactly one cell wide each, so one call serves the whole row.
    const std::u16string text = BytesToViewText(ABytes, int32_t(ACount), FMetric, FMode, true);
    const size_t cell = size_t(FMetric.CharCount);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i, ++chars) {
        if (i != 0 && i % cell == 0) {
            FValues += ' ';
            ++chars;
        }
        put(text[i]);
    }
    return chars;
}

void TRowFormatter::WriteRow(TDumpOutput& AOut, int64_t AAddress, const uint8_t* ABytes, size_t ACount)
{
    const bool hex8 = FMode == TByteViewMode::bvmHex8;
    const size_t width = hex8 ? (ACount ? 3 * ACount - 1 : 0) : FormatValues(ABytes, ACount);
    const size_t valuesLen = hex8 ? 3 * ACount : FValues.size();
    char* p = AOut.Reserve(RowOverhead + std::max(valuesLen, FValuesWidth) + 3 * ACount);
    p = PutAddress(p, AAddress);
    p = PutSeparator(p);
    if (hex8) {
        p = PutHex8Values(p, ABytes, ACount);
    } else {
        std::memcpy(p, FValues.data(), FValues.size());
        p += FValues.size();
    }
    // A short last row keeps the characters under those of the full rows.
    if (width < FValuesWidth) {
        std::memset(p, ' ', FValuesWidth - width);
        p += FValuesWidth - width;
    }
    p = PutSeparator(p);
    p = PutCharacters(p, ABytes, ACount);
    *p++ = '\n';
    AOut.Commit(p);
}
