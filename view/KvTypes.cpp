// Helpers for the platform value types: rectangles, MulDiv, message formatting, UTF conversions.
#include "view/KvTypes.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

bool IntersectRect(TRect& out, const TRect& a, const TRect& b)
{
    out = TRect { std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
        std::min(a.Bottom, b.Bottom) };
    if (out.IsEmpty()) {
        // An empty result is reset to zeros, so callers never see inverted edges.
        out = TRect {};
        return false;
    }
    return true;
}

int32_t ClampToInt32(int64_t AValue)
{
    return int32_t(std::clamp<int64_t>(AValue, INT32_MIN, INT32_MAX));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * int64_t(b);
    // Round half away from zero, as the desktop call does.
    bool negative = (p < 0) != (c < 0);
    int64_t ap = p < 0 ? -p : p;
    // Widened before the sign change, because the lowest 32-bit value has no positive 32-bit
    // counterpart.
    int64_t ac = c < 0 ? -int64_t(c) : int64_t(c);
    // Adding half the divisor to the magnitudes makes the truncating division round: 7 * 1 / 2
    // becomes (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
    int64_t q = (ap + ac / 2) / ac;
    return int32_t(negative ? -q : q);
}

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and ap stays fresh for the
    // writing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    // The extra byte is for the terminator, which lands on the string's own. An empty or failed
    // format returns an empty string.
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    return out;
}

std::string FormatByteSize(int64_t ABytes)
{
    static const char* const Units[] = { "KiB", "MiB", "GiB", "TiB", "PiB" };
    if (ABytes < 1024)
        return Format("%lld byte%s", (long long)ABytes, ABytes == 1 ? "" : "s");
    double value = double(ABytes) / 1024;
    size_t unit = 0;
    // PiB is the last unit, so larger counts just grow in front of it. 1536 bytes leave the loop
    // at once as 1.5 KiB.
    while (value >= 1024 && unit + 1 < std::size(Units)) {
        value /= 1024;
        ++unit;
    }
    // One decimal where it says something: "1.5 GiB", but "64 KiB" rather than "64.0 KiB".
    std::string text = Format("%.1f", value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text + " " + Units[unit];
}

std::string ToUtf8(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form and becomes the replacement
            // character.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = s[i];
        // Stray continuation bytes and F8..FF match no lead pattern below, so they keep this
        // replacement character and a length of one.
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // Checked before the tail is read, so a sequence cut off by the end of the string is
            // not followed past it.
            bool ok = i + len <= s.size();
            uint32_t v = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (size_t k = 1; ok && k < len; ++k) {
                unsigned char t = s[i + k];
                ok = (t & 0xC0) == 0x80;
                v = (v << 6) | (t & 0x3F);
            }
            // Overlong forms, surrogates and values past the last code point are not characters.
            static constexpr uint32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
            // On failure only the lead byte is consumed, so what follows is decoded on its own: C3
            // 41 gives the replacement character and then "A".
            if (ok && v >= Smallest[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                c = v;
            else
                len = 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += len;
    }
    return out;
}
