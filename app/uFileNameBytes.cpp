// Lossless file names: strict UTF-8 decoding with every undecodable byte escaped to a lone surrogate.
#include "app/uFileNameBytes.h"

#include "view/KvTypes.h"

#include <cstdint>

namespace
{

constexpr char16_t EscapeBase = 0xDC00;

bool IsContinuation(unsigned char AByte)
{
    return (AByte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at AText[APos] and its length, or length 0
// when the bytes there are not one (overlong, a surrogate, past U+10FFFF, cut short).
std::pair<char32_t, size_t> DecodeAt(std::string_view AText, size_t APos)
{
    const auto lead = static_cast<unsigned char>(AText[APos]);
    size_t length = 0;
    char32_t least = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, least = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return { 0, 0 };
    }
    if (APos + length > AText.size())
        return { 0, 0 };
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(AText[APos + i]);
        if (!IsContinuation(next))
            return { 0, 0 };
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return { 0, 0 };
    return { code, length };
}

} // namespace

QString FileNameFromBytes(std::string_view ABytes)
{
    QString name;
    name.reserve(qsizetype(ABytes.size()));
    for (size_t pos = 0; pos < ABytes.size();) {
        const auto byte = static_cast<unsigned char>(ABytes[pos]);
        if (byte < 0x80) {
            name += QChar(char16_t(byte));
            ++pos;
            continue;
        }
        const auto [code, length] = DecodeAt(ABytes, pos);
        if (length == 0) {
            // ASCII is always valid, so only 0x80..0xFF are escaped and the range stays unambiguous.
            name += QChar(char16_t(EscapeBase + byte));
            ++pos;
            continue;
        }
        const char32_t ucs4[1] = { code };
        name += QString::fromUcs4(ucs4, 1);
        pos += length;
    }
    return name;
}

std::string FileNameToBytes(const QString& AName)
{
    std::string bytes;
    bytes.reserve(size_t(AName.size()));
    // Runs of ordinary text go out as UTF-8 (a stray surrogate as U+FFFD); escapes as their byte.
    std::u16string run;
    const auto flush = [&] {
        bytes += ToUtf8(run);
        run.clear();
    };
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const char16_t unit = AName[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < AName.size() && AName[i + 1].isLowSurrogate()) {
            // A pair may end in U+DC80..U+DCFF too (U+10080 is D800 DC80): it is a character.
            run += unit;
            run += AName[++i].unicode();
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            flush();
            bytes += char(unit - EscapeBase);
        } else {
            run += unit;
        }
    }
    flush();
    return bytes;
}
