// Fuzzes the character encoder: the cells of a row's bytes and the bytes of typed characters,
// in every encoding the encoding commands offer, a few ANSI pages and some other code pages
// and names, including multi-byte and stateful ones.
#include "tests/fuzz/FuzzEncodings.h"

#include <algorithm>

namespace
{

bool IsShown(char16_t c)
{
    return c >= 0x20 && c < 0xF000 && (c < 0xD800 || c > 0xDFFF);
}

// Encodings whose bytes stand for one character in exactly one way, so a shown character
// must be made of the very bytes under it.
bool IsCanonical(const TEncodingCase& ACase)
{
    return ACase.Type == TCharEncoderType::cetUnicode || ACase.Type == TCharEncoderType::cetBigEndianUnicode
        || ACase.Type == TCharEncoderType::cetUTF8;
}

bool IsUtf16(const TEncodingCase& ACase)
{
    return ACase.Type == TCharEncoderType::cetUnicode || ACase.Type == TCharEncoderType::cetBigEndianUnicode;
}

void CheckCells(const TEncodingCase& ACase, const TCharEncoder& AEncoder, const uint8_t* ABytes, size_t ACount)
{
    const std::u16string cells = AEncoder.EncodeBuff(ABytes, ACount);
    FUZZ_CHECK(cells.size() == ACount, "%zu cells for %zu bytes", cells.size(), ACount);
    const bool singleByte = AEncoder.IsSingleByte();
    for (size_t i = 0; i < ACount; ++i) {
        const char16_t c = cells[i];
        FUZZ_CHECK(c == u'.' || IsShown(c), "cell %zu holds %04X", i, unsigned(c));
        if (singleByte) {
            // A single-byte page shows each byte on its own, whatever stands beside it.
            FUZZ_CHECK(AEncoder.EncodeBuff(ABytes + i, 1)[0] == c, "cell %zu depends on its neighbours", i);
        }
        if (IsUtf16(ACase) && (i % 2) == 1)
            FUZZ_CHECK(c == u'.', "odd cell %zu of UTF-16 holds %04X", i, unsigned(c));
        if (IsCanonical(ACase) && c != u'.') {
            const std::vector<uint8_t> bytes = AEncoder.EncodeChar(c);
            FUZZ_CHECK(i + bytes.size() <= ACount && std::equal(bytes.begin(), bytes.end(), ABytes + i),
                "cell %zu shows %04X, which is not made of the bytes under it", i, unsigned(c));
        }
    }
}

void CheckTypedChar(const TEncodingCase& ACase, const TCharEncoder& AEncoder, char16_t AChar)
{
    const std::vector<uint8_t> bytes = AEncoder.EncodeChar(AChar);
    // Every character types something: itself, the replacement character or "?".
    FUZZ_CHECK(!bytes.empty() && bytes.size() <= 16, "character %04X types %zu bytes", unsigned(AChar), bytes.size());
    if (IsCanonical(ACase) && IsShown(AChar)) {
        const std::u16string back = AEncoder.EncodeBuff(bytes.data(), bytes.size());
        FUZZ_CHECK(back[0] == AChar, "character %04X typed comes back as %04X", unsigned(AChar), unsigned(back[0]));
    }
}

} // namespace

// Input: a byte choosing the encoding, then the row's bytes, also read as typed characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const size_t index = AData[0] % FuzzEncodingCount;
    const TEncodingCase& c = FuzzEncodings[index];
    const TCharEncoder& encoder = FuzzEncoder(index);
    const uint8_t* row = AData + 1;
    const size_t count = std::min<size_t>(ASize - 1, 1024);
    CheckCells(c, encoder, row, count);
    for (size_t i = 0; i + 1 < count && i < 64; i += 2)
        CheckTypedChar(c, encoder, char16_t(row[i] | (row[i + 1] << 8)));
    return 0;
}
