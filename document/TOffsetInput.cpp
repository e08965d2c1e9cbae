// The go-to offset parser and the test whether pasted text is hexadecimal bytes.
#include "document/TOffsetInput.h"

#include <cstdio>
#include <limits>

namespace
{

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Each byte becomes one UTF-16 unit, which is right for ASCII only; the callers pass nothing but
// formatted numbers.
std::u16string Widen(const std::string& AText)
{
    return std::u16string(AText.begin(), AText.end());
}

std::u16string Hex(int64_t AValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(AValue));
    return Widen(text);
}

TOffsetResult Fail(std::u16string AError)
{
    TOffsetResult r;
    r.Error = std::move(AError);
    return r;
}

// The digits of AText without blanks, the sign split off, and the base the prefix, the suffix,
// the letters or the chosen base give. False with AError when it is no number at all.
struct TNumberText {
    char16_t Sign = 0;
    std::u16string Digits;
    int Base = 10;
};

bool SplitNumber(const std::u16string& AText, TOffsetBase ABase, TNumberText& ANumber, std::u16string& AError)
{
    for (char16_t c : AText)
        if (!IsBlank(c))
            ANumber.Digits += c;
    std::u16string& d = ANumber.Digits;
    // Blanks are gone by now, so "- 1 0" reads as -10. Only one sign is taken off; a second one
    // fails below as a non-digit.
    if (!d.empty() && (d[0] == u'+' || d[0] == u'-')) {
        ANumber.Sign = d[0];
        d.erase(0, 1);
    }
    bool hex = ABase == TOffsetBase::obHex;
    // The prefix needs a digit after it, so "0x" alone is refused as no number. Prefix and suffix
    // exclude each other: in "0x1Fh" the h stays and is refused too.
    if (d.size() > 2 && d[0] == u'0' && (d[1] == u'x' || d[1] == u'X')) {
        d.erase(0, 2);
        hex = true;
    } else if (d.size() > 1 && (d.back() == u'h' || d.back() == u'H')) {
        d.pop_back();
        hex = true;
    }
    if (d.empty()) {
        AError = u"Type an offset: a decimal number, or a hexadecimal one such as 0x1F00 or 1F00h.";
        return false;
    }
    bool letters = false;
    for (char16_t c : d) {
        if (HexDigitValue(c) < 0) {
            AError = u"\"" + AText + u"\" is not a number.";
            return false;
        }
        letters = letters || HexDigitValue(c) >= 10;
    }
    // Only the decimal mode refuses letters, and a prefix or suffix overrides even that. In the
    // automatic mode "1F" becomes base 16 while "10" stays ten.
    if (letters && ABase == TOffsetBase::obDecimal && !hex) {
        AError = u"\"" + AText + u"\" is not a decimal number; choose hexadecimal or write it as 0x" + d + u".";
        return false;
    }
    ANumber.Base = hex || letters ? 16 : 10;
    return true;
}

bool ToValue(const TNumberText& ANumber, int64_t& AValue)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    AValue = 0;
    for (char16_t c : ANumber.Digits) {
        const int digit = HexDigitValue(c);
        // Tested before multiplying, since signed overflow is undefined. In base 10,
        // 922337203685477580 may still take a 7, which gives INT64_MAX exactly, but not an 8.
        if (AValue > (max - digit) / ANumber.Base)
            return false;
        AValue = AValue * ANumber.Base + digit;
    }
    return true;
}

} // namespace

TOffsetResult ParseOffset(const TOffsetRequest& ARequest)
{
    TNumberText number;
    std::u16string error;
    if (!SplitNumber(ARequest.Text, ARequest.Base, number, error))
        return Fail(error);
    int64_t value = 0;
    if (!ToValue(number, value))
        return Fail(u"The offset is too large.");
    const bool fromEnd = ARequest.Origin == TOffsetOrigin::ooEnd;
    // A sign makes the number relative even when the start is chosen: with the caret at 100, "+10"
    // gives 110. From the end of 256 bytes, "1" and "-1" both give 255, while "+1" gives 257 and
    // is refused below.
    const bool relative = number.Sign != 0 || ARequest.Origin != TOffsetOrigin::ooStart;
    const int64_t base = fromEnd ? ARequest.DataSize : relative ? ARequest.Caret : 0;
    // A plain number from the end counts back from it.
    const bool back = number.Sign == u'-' || (fromEnd && number.Sign == 0);
    // Both base and value lie in 0 .. INT64_MAX: a difference cannot overflow, a sum can.
    const bool overflow = !back && value > std::numeric_limits<int64_t>::max() - base;
    // An overflowing sum becomes -1, so the range check below refuses it like any other address
    // outside the data.
    const int64_t address = overflow ? -1 : back ? base - value : base + value;
    if (address < 0 || address >= ARequest.DataSize) {
        // Empty data is handled first because the message below names DataSize - 1 as the last
        // address, which would be -1.
        if (ARequest.DataSize <= 0)
            return Fail(u"There is no data to go to.");
        return Fail(u"The offset lies outside the data: it must be from 0 to " + Hex(ARequest.DataSize - 1) + u" ("
            + Widen(std::to_string(ARequest.DataSize - 1)) + u").");
    }
    TOffsetResult r;
    r.Ok = true;
    r.Address = address;
    return r;
}

// Gathers the bytes in a vector of its own, so ABytes stays as it was when the text is refused.
bool ParseHexPaste(const std::u16string& AText, std::vector<uint8_t>& ABytes)
{
    std::vector<uint8_t> bytes;
    size_t i = 0;
    const size_t n = AText.size();
    while (i < n) {
        const char16_t c = AText[i];
        if (IsBlank(c) || c == u',') {
            ++i;
            continue;
        }
        // One group: an optional 0x, then digits up to the next separator; "0xF" is one byte.
        const bool prefixed = c == u'0' && i + 1 < n && (AText[i + 1] == u'x' || AText[i + 1] == u'X');
        if (prefixed)
            i += 2;
        const size_t start = i;
        while (i < n && HexDigitValue(AText[i]) >= 0)
            ++i;
        const size_t digits = i - start;
        const bool lone = prefixed && digits == 1;
        // Refuses a group with no digits, an odd count, or an end that is no separator. "ABC",
        // "0xABC" and a bare "F" fail, as does "12G4", whose digits stop at the G.
        if (digits == 0 || (digits % 2 != 0 && !lone) || (i < n && !IsBlank(AText[i]) && AText[i] != u','))
            return false;
        if (lone)
            bytes.push_back(uint8_t(HexDigitValue(AText[start])));
        // Two digits make a byte, the high one first: "DEAD" gives DE and AD. A lone digit was
        // stored above and forms no pair here.
        for (size_t k = start; k + 1 < i; k += 2)
            bytes.push_back(uint8_t(HexDigitValue(AText[k]) << 4 | HexDigitValue(AText[k + 1])));
    }
    // Text of blanks and commas alone gets this far without an error but holds no bytes.
    if (bytes.empty())
        return false;
    ABytes = std::move(bytes);
    return true;
}
