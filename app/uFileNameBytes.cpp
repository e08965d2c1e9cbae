// Lossless file names: strict UTF-8 decoding with every undecodable byte escaped to a lone surrogate.
#include "app/uFileNameBytes.h"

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

void AppendUtf8(std::string& AOut, char32_t ACode)
{
    if (ACode < 0x80) {
        AOut += char(ACode);
    } else if (ACode < 0x800) {
        AOut += char(0xC0 | (ACode >> 6));
        AOut += char(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
        AOut += char(0xE0 | (ACode >> 12));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    } else {
        AOut += char(0xF0 | (ACode >> 18));
        AOut += char(0x80 | ((ACode >> 12) & 0x3F));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    }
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
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const char16_t unit = AName[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < AName.size() && AName[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, AName[i + 1].unicode()));
            ++i;
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            bytes += char(unit - EscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            // A stray surrogate no decoding made: what any UTF-8 encoder writes for it.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}
