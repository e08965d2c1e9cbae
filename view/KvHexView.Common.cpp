// Value formatting of the hex view: the shape of a value per byte view mode, the texts of
// hexadecimal, integer and floating-point values, and the shared colour-darkness test.
#include "view/KvHexView.Common.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

namespace
{

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

// Longest text any single value can get before filling: "-1.23456789012345E-4932" is 23.
constexpr int32_t MaxValueText = 24;

constexpr uint64_t Pow10[] = { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull };

// Texts of floating-point values never raise: while a call runs every trap is masked, and the
// caller's trap mask and exception flags come back afterwards. Saving and loading the whole
// environment costs more than formatting a value, so that is done only when some trap is
// enabled; with all traps masked (the normal state) there is nothing to protect.
class TFloatTrapGuard
{
public:
    TFloatTrapGuard()
        : FEnabled(fegetexcept())
    {
        if (FEnabled != 0) {
            fegetexceptflag(&FFlags, FE_ALL_EXCEPT);
            fedisableexcept(FE_ALL_EXCEPT);
        }
    }
    ~TFloatTrapGuard()
    {
        if (FEnabled != 0) {
            fesetexceptflag(&FFlags, FE_ALL_EXCEPT);
            feenableexcept(FEnabled);
        }
    }
    TFloatTrapGuard(const TFloatTrapGuard&) = delete;
    TFloatTrapGuard& operator=(const TFloatTrapGuard&) = delete;

private:
    int FEnabled;
    fexcept_t FFlags {};
};

std::atomic<char16_t> GDecimalSeparator { 0 };

char16_t LocaleDecimalSeparator()
{
    const lconv* lc = localeconv();
    // The separator is one character, stored in the locale's multibyte (UTF-8) form.
    const std::u16string s = FromUtf8(lc && lc->decimal_point ? lc->decimal_point : "");
    return s.size() == 1 ? s[0] : u'.';
}

int32_t PutAscii(const char* s, char16_t* out)
{
    int32_t n = 0;
    while (s[n]) {
        out[n] = char16_t(s[n]);
        ++n;
    }
    return n;
}

int32_t PutUnsigned(uint64_t v, char16_t* out)
{
    char16_t tmp[20];
    int32_t n = 0;
    do {
        tmp[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int32_t i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

int32_t PutSigned(int64_t v, char16_t* out)
{
    if (v >= 0)
        return PutUnsigned(uint64_t(v), out);
    out[0] = u'-';
    return 1 + PutUnsigned(0 - uint64_t(v), out + 1);
}

// ---- Float text ----------------------------------------------------------------------------

// A positive value rounded to at most 17 significant digits: 0.Digits x 10^Exponent, no trailing zeros.
struct TDecimal {
    char Digits[24];
    int32_t Count = 0;
    int32_t Exponent = 0;
};

void SetDigits(uint64_t v, int32_t exponent, TDecimal& d)
{
    while (v != 0 && v % 10 == 0)
        v /= 10;
    char tmp[20];
    int32_t n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int32_t i = 0; i < n; ++i)
        d.Digits[i] = tmp[n - 1 - i];
    d.Count = n;
    d.Exponent = exponent;
}

// Rounding to P digits is half-up on the exact binary value, while the conversion routines
// round exact ties to even. With the value written m x 2^e (m odd), it is a tie exactly when
// V = value x 10^p is an integer of P + 1 digits ending in 5 for some p; V odd forces p = -e,
// so V is m x 5^-e (e <= 0) or m / 5^e (e > 0, when that divides), checked here with integers.
bool RoundTieUp(uint64_t m, int32_t e, int32_t P, TDecimal& d)
{
    const int32_t tz = __builtin_ctzll(m);
    m >>= tz;
    e += tz;
    // Below e = -22 no V fits (5^23 exceeds 10^16); above e = 27 no m divides (5^28 exceeds 2^64).
    if (e < -22 || e > 27)
        return false;
    uint64_t pow5 = 1;
    for (int32_t i = 0; i < std::abs(e); ++i)
        pow5 *= 5;
    uint64_t v;
    if (e > 0) {
        if (m % pow5 != 0)
            return false;
        v = m / pow5;
    } else {
        if (m > (Pow10[P + 1] - 1) / pow5)
            return false;
        v = m * pow5;
    }
    if (v < Pow10[P] || v >= Pow10[P + 1] || v % 10 != 5)
        return false;
    // value = V x 10^e with V of P + 1 digits: its first P digits rounded up are V / 10 + 1.
    const uint64_t r = v / 10 + 1;
    if (r == Pow10[P])
        SetDigits(1, P + 2 + e, d);
    else
        SetDigits(r, P + 1 + e, d);
    return true;
}

// The positive finite value as m x 2^e with an integer m, exactly.
template <class F> void Decompose(F a, uint64_t& m, int32_t& e)
{
    constexpr int32_t bits = std::numeric_limits<F>::digits;
    int32_t exp = 0;
    const F fraction = std::frexp(a, &exp);
    m = uint64_t(std::ldexp(fraction, bits));
    e = exp - bits;
}

// Digits of a positive finite value rounded to P (1..15) significant digits.
template <class F> void RoundToDigits(F a, int32_t P, TDecimal& d)
{
    uint64_t m = 0;
    int32_t e = 0;
    Decompose(a, m, e);
    if (RoundTieUp(m, e, P, d))
        return;
    // Not a tie, so correctly rounded output is half-up.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, int(P - 1));
    // buf holds d[.ddd]e±XX
    uint64_t v = 0;
    const char* c = buf;
    for (; c < res.ptr && *c != 'e'; ++c)
        if (*c != '.')
            v = v * 10 + uint64_t(*c - '0');
    int32_t exp10 = 0;
    std::from_chars(c + (c[1] == '+' ? 2 : 1), res.ptr, exp10);
    SetDigits(v, exp10 + 1, d);
}

int32_t ComposeFloatText(const TDecimal& d, bool negative, char16_t sep, char16_t* out)
{
    int32_t n = 0;
    if (negative)
        out[n++] = u'-';
    const int32_t E = d.Exponent;
    if (E > 15 || E < -3) {
        out[n++] = char16_t(d.Digits[0]);
        if (d.Count > 1) {
            out[n++] = sep;
            for (int32_t i = 1; i < d.Count; ++i)
                out[n++] = char16_t(d.Digits[i]);
        }
        out[n++] = u'E';
        return n + PutSigned(E - 1, out + n);
    }
    if (E <= 0) {
        out[n++] = u'0';
        out[n++] = sep;
        for (int32_t i = 0; i < -E; ++i)
            out[n++] = u'0';
        for (int32_t i = 0; i < d.Count; ++i)
            out[n++] = char16_t(d.Digits[i]);
        return n;
    }
    for (int32_t i = 0; i < E; ++i)
        out[n++] = i < d.Count ? char16_t(d.Digits[i]) : u'0';
    if (d.Count > E) {
        out[n++] = sep;
        for (int32_t i = E; i < d.Count; ++i)
            out[n++] = char16_t(d.Digits[i]);
    }
    return n;
}

// Fifteen significant digits. With AFitTo > 0 a text longer than AFitTo characters is rounded
// again to fewer digits until it fits: a single-precision value reserves 16 cells, but 15 digits
// with sign, separator and exponent take up to 21, and rounding keeps the value honest where
// cutting the text would drop its exponent or its last digits silently.
template <class F> int32_t PutFiniteFloat(F a, bool negative, int32_t AFitTo, char16_t sep, char16_t* out)
{
    TDecimal d;
    int32_t P = 15;
    for (;;) {
        RoundToDigits(a, P, d);
        const int32_t n = ComposeFloatText(d, negative, sep, out);
        if (AFitTo <= 0 || n <= AFitTo || P == 1)
            return n;
        P = std::max(1, P - std::max(1, n - AFitTo));
    }
}

int32_t PutDouble(double v, int32_t AFitTo, char16_t sep, char16_t* out)
{
    if (std::isnan(v))
        return PutAscii("NAN", out);
    if (std::isinf(v))
        return PutAscii(v < 0 ? "-INF" : "INF", out);
    if (v == 0)
        return PutAscii("0", out);
    return PutFiniteFloat(std::fabs(v), std::signbit(v), AFitTo, sep, out);
}

int32_t PutSingle(const uint8_t* b, int32_t AFitTo, char16_t sep, char16_t* out)
{
    float f;
    std::memcpy(&f, b, sizeof f);
    // Classify before widening: widening a signalling NaN would raise the invalid exception.
    if (std::isnan(f))
        return PutAscii("NAN", out);
    return PutDouble(double(f), AFitTo, sep, out);
}

// Extended values in the normal double range become doubles with the mantissa cut (not rounded).
double ExtendedToDouble(bool negative, int32_t X, uint64_t M)
{
    uint64_t bits = (uint64_t(X - 0x3C00) << 52) | ((M >> 11) & ((1ull << 52) - 1));
    if (negative)
        bits |= 1ull << 63;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int32_t PutExtended(const uint8_t* b, int32_t AFitTo, char16_t sep, char16_t* out)
{
    uint64_t M;
    std::memcpy(&M, b, sizeof M);
    const uint16_t word = uint16_t(b[8] | (b[9] << 8));
    const bool negative = (word & 0x8000) != 0;
    const int32_t X = word & 0x7FFF;
    const bool integerBit = (M >> 63) != 0;
    if (X == 0 && M == 0)
        return PutAscii("0", out);
    if (X == 0x7FFF) {
        if (!integerBit)
            return PutAscii("Invalid", out);
        if ((M >> 62) & 1)
            return PutAscii("QNaN", out);
        if (M & ((1ull << 62) - 1))
            return PutAscii("SNaN", out);
        return PutAscii(negative ? "Neg Infinity" : "Infinity", out);
    }
    if (X != 0 && !integerBit)
        return PutAscii("Invalid", out);
    // Normal doubles hold the value with its mantissa cut to 53 bits, which 15 digits cannot
    // tell apart from the full one in all but a few cases.
    if (X > 0x3C00 && X <= 0x43FE)
        return PutDouble(ExtendedToDouble(negative, X, M), AFitTo, sep, out);
    // Everywhere else a double would lose the value: below the normal doubles it keeps fewer
    // bits with every step down and then nothing at all, so a normal value of 1E-4000 would
    // read 0; above them it has no room. The extended value itself is shown instead, built
    // from its fields (a denormal and a pseudo-denormal with exponent field 0 are M x 2^-16445;
    // every other value M x 2^(X - 16446)), so no encoding depends on how the processor takes it.
    static_assert(LDBL_MANT_DIG == 64 && LDBL_MIN_EXP == -16381, "extended values are shown through long double");
    const long double value = std::ldexp((long double)M, std::max(X, 1) - 16446);
    return PutFiniteFloat(value, negative, AFitTo, sep, out);
}

// ---- Values ----------------------------------------------------------------------------------

bool IsZeroFilled(TByteViewMode AMode)
{
    using enum TByteViewMode;
    return AMode == bvmHex16 || AMode == bvmHex32 || AMode == bvmHex64 || AMode == bvmAddress;
}

bool IsFloatMode(TByteViewMode AMode)
{
    using enum TByteViewMode;
    return AMode == bvmFloat32 || AMode == bvmFloat64 || AMode == bvmFloat80;
}

// Characters a value of AByteCount bytes can take in AMode before filling.
int32_t MaxTextLength(TByteViewMode AMode, int32_t AByteCount)
{
    using enum TByteViewMode;
    static constexpr int32_t UnsignedDigits[] = { 3, 5, 8, 10, 13, 15, 17, 20 };
    const int32_t bytes = std::clamp(AByteCount, 1, 8);
    switch (AMode) {
    case bvmHex16:
    case bvmHex32:
    case bvmHex64:
    case bvmAddress:
        return 2 * bytes;
    case bvmInt8:
        return 4;
    case bvmInt16:
        return 6;
    case bvmInt32:
        return 11;
    case bvmInt64:
        return 20;
    case bvmUInt8:
    case bvmUInt16:
    case bvmUInt32:
    case bvmUInt64:
        return UnsignedDigits[bytes - 1];
    default:
        return MaxValueText;
    }
}

// Up to 8 bytes read little-endian and zero-extended at the high end.
uint64_t LoadLE(const uint8_t* p, size_t n)
{
    static_assert(std::endian::native == std::endian::little, "values are read in the host's byte order");
    switch (n) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case 8: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    default: {
        uint64_t v = 0;
        std::memcpy(&v, p, n);
        return v;
    }
    }
}

// Integer texts are written backwards from AEnd, so a filled value goes straight into its cells.
char16_t* PutDecimalBackward(uint64_t v, bool negative, char16_t* AEnd)
{
    do {
        *--AEnd = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--AEnd = u'-';
    return AEnd;
}

char16_t* PutSignedBackward(int64_t v, char16_t* AEnd)
{
    return PutDecimalBackward(v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, AEnd);
}

char16_t* PutIntegerBackward(uint64_t u, TByteViewMode AMode, char16_t* AEnd)
{
    using enum TByteViewMode;
    switch (AMode) {
    case bvmInt8:
        return PutSignedBackward(int8_t(uint8_t(u)), AEnd);
    case bvmInt16:
        return PutSignedBackward(int16_t(uint16_t(u)), AEnd);
    case bvmInt32:
        return PutSignedBackward(int32_t(uint32_t(u)), AEnd);
    case bvmInt64:
        return PutSignedBackward(int64_t(u), AEnd);
    case bvmUInt8:
    case bvmUInt16:
    case bvmUInt32:
    case bvmUInt64:
        return PutDecimalBackward(u, false, AEnd);
    default:
        do {
            *--AEnd = HexDigits[u & 0xF];
            u >>= 4;
        } while (u != 0);
        return AEnd;
    }
}

// The filled texts of all 256 byte values in the two 8-bit decimal modes, four cells each.
struct TByteTexts {
    std::array<std::array<char16_t, 4>, 256> Signed {};
    std::array<std::array<char16_t, 4>, 256> Unsigned {};
};

constexpr std::array<char16_t, 4> FilledDecimal(int32_t v)
{
    std::array<char16_t, 4> text { u' ', u' ', u' ', u' ' };
    const bool negative = v < 0;
    int32_t m = negative ? -v : v;
    int32_t i = 4;
    do {
        text[size_t(--i)] = char16_t(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (negative)
        text[size_t(--i)] = u'-';
    return text;
}

constexpr TByteTexts MakeByteTexts()
{
    TByteTexts t;
    for (int32_t b = 0; b < 256; ++b) {
        t.Signed[size_t(b)] = FilledDecimal(b < 128 ? b : b - 256);
        t.Unsigned[size_t(b)] = FilledDecimal(b);
    }
    return t;
}

constexpr TByteTexts ByteTexts = MakeByteTexts();

// A filled value whose text fits its AFill cells. Random data gives texts of random length, so
// the common shapes are written with a fixed number of steps that leave no branch to mispredict.
void PutFilledInteger(uint64_t u, TByteViewMode AMode, int32_t AFill, char16_t APad, char16_t* ADest)
{
    using enum TByteViewMode;
    if (IsZeroFilled(AMode)) {
        for (int32_t i = AFill - 1; i >= 0; --i) {
            ADest[i] = HexDigits[u & 0xF];
            u >>= 4;
        }
        return;
    }
    if ((AMode == bvmInt8 || AMode == bvmUInt8) && AFill >= 4) {
        const auto& table = AMode == bvmInt8 ? ByteTexts.Signed : ByteTexts.Unsigned;
        std::fill(ADest, ADest + AFill - 4, APad);
        std::memcpy(ADest + AFill - 4, table[u & 0xFF].data(), 4 * sizeof(char16_t));
        return;
    }
    char16_t* first = PutIntegerBackward(u, AMode, ADest + AFill);
    std::fill(ADest, first, APad);
}

// AValue holds the value's bytes zero-extended to 10.
int32_t PutFloat(const uint8_t* AValue, TByteViewMode AMode, int32_t AFitTo, char16_t sep, char16_t* out)
{
    switch (AMode) {
    case TByteViewMode::bvmFloat32:
        return PutSingle(AValue, AFitTo, sep, out);
    case TByteViewMode::bvmFloat64: {
        double d;
        std::memcpy(&d, AValue, sizeof d);
        return PutDouble(d, AFitTo, sep, out);
    }
    default:
        return PutExtended(AValue, AFitTo, sep, out);
    }
}

} // namespace

int32_t DefaultBytesInRow(TByteViewMode AMode)
{
    switch (AMode) {
    case TByteViewMode::bvmInt8:
    case TByteViewMode::bvmUInt8:
        return 8;
    case TByteViewMode::bvmFloat80:
        return 20;
    case TByteViewMode::bvmText:
        return 64;
    default:
        return 16;
    }
}

TAddressMode AddressModeForSize(int64_t AFileSize)
{
    if (AFileSize < 256)
        return TAddressMode::am8bit;
    if (AFileSize < 65536)
        return TAddressMode::am16bit;
    if (AFileSize < 2147483648LL)
        return TAddressMode::am32bit;
    return TAddressMode::am64bit;
}

TValueMetric DefaultValueMetric(TByteViewMode AMode)
{
    using enum TByteViewMode;
    switch (AMode) {
    case bvmHex8:
        return { 2, 1 };
    case bvmHex16:
        return { 4, 2 };
    case bvmHex32:
        return { 8, 4 };
    case bvmHex64:
        return { 16, 8 };
    case bvmInt8:
    case bvmUInt8:
        return { 4, 1 };
    case bvmInt16:
    case bvmUInt16:
        return { 6, 2 };
    case bvmInt32:
    case bvmUInt32:
        return { 11, 4 };
    case bvmInt64:
    case bvmUInt64:
        return { 20, 8 };
    case bvmFloat32:
        return { 16, 4 };
    case bvmFloat64:
        return { 22, 8 };
    case bvmFloat80:
        return { 27, 10 };
    default:
        return { 1, 1 };
    }
}

// bvmText has no value text of its own (the encoder makes it); should it arrive here it gets
// the byte pairs of bvmHex8 rather than an invented reading.
std::u16string BytesToViewText(
    const uint8_t* ABytes, int32_t ACount, const TValueMetric& AMetric, TByteViewMode AMode, bool AFill)
{
    if (ABytes == nullptr || ACount <= 0)
        return {};
    if (AMode == TByteViewMode::bvmHex8 || AMode == TByteViewMode::bvmText)
        return BytesToHexText(ABytes, ACount);

    const bool isFloat = IsFloatMode(AMode);
    std::optional<TFloatTrapGuard> guard;
    if (isFloat)
        guard.emplace();

    // A malformed shape must not read outside the value buffer or loop forever.
    const int32_t bytes = AMetric.ByteCount > 0 ? AMetric.ByteCount : DefaultValueMetric(AMode).ByteCount;
    const int32_t fill = AFill ? std::max(AMetric.CharCount, 0) : 0;
    const int32_t fitTo = AFill ? fill : 0;
    const char16_t pad = IsZeroFilled(AMode) ? u'0' : u' ';
    const char16_t sep = isFloat ? DecimalSeparator() : u'.';
    const int64_t values = ACount / bytes + (ACount % bytes != 0 ? 1 : 0);

    // Sized once for the longest possible text and cut to the real length at the end.
    const int32_t maxText = MaxTextLength(AMode, bytes);
    std::u16string result(size_t(values) * size_t(std::max(fill, maxText)), u'\0');
    char16_t* dest = result.data();
    for (int64_t offset = 0; offset < ACount; offset += bytes) {
        const size_t n = size_t(std::min<int64_t>(bytes, ACount - offset));
        char16_t text[MaxValueText];
        const char16_t* start = text;
        const char16_t* end = text;
        if (isFloat) {
            uint8_t value[10] = {};
            std::memcpy(value, ABytes + offset, std::min<size_t>(n, 10));
            end = text + PutFloat(value, AMode, fitTo, sep, text);
        } else {
            const uint64_t u = LoadLE(ABytes + offset, std::min<size_t>(n, 8));
            if (fill >= maxText) {
                // The text cannot outgrow its cells: write it in place and fill in front of it.
                PutFilledInteger(u, AMode, fill, pad, dest);
                dest += fill;
                continue;
            }
            end = text + MaxValueText;
            start = PutIntegerBackward(u, AMode, text + MaxValueText);
        }
        for (int64_t i = end - start; i < fill; ++i)
            *dest++ = pad;
        dest = std::copy(start, end, dest);
    }
    result.resize(size_t(dest - result.data()));
    return result;
}

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

std::u16string BytesToHexText(const uint8_t* ABytes, int32_t ACount, bool AInverted)
{
    if (ABytes == nullptr || ACount <= 0)
        return {};
    std::u16string result(size_t(ACount) * 2, u'0');
    char16_t* out = result.data();
    for (int32_t i = 0; i < ACount; ++i) {
        const size_t pos = 2 * size_t(AInverted ? ACount - 1 - i : i);
        out[pos] = HexDigits[ABytes[i] >> 4];
        out[pos + 1] = HexDigits[ABytes[i] & 0xF];
    }
    return result;
}

bool IsColorDark(TColor AColor)
{
    const uint32_t c = uint32_t(AColor);
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return (30 * r + 59 * g + 11 * b) / 100 <= 130;
}

char16_t DecimalSeparator()
{
    char16_t sep = GDecimalSeparator.load(std::memory_order_relaxed);
    if (sep == 0) {
        // Read on first use rather than at start-up, after the program has adopted the user's locale.
        sep = LocaleDecimalSeparator();
        char16_t expected = 0;
        if (!GDecimalSeparator.compare_exchange_strong(expected, sep))
            sep = expected;
    }
    return sep;
}

void SetDecimalSeparator(char16_t ASeparator)
{
    GDecimalSeparator.store(ASeparator, std::memory_order_relaxed);
}

const std::array<const char16_t*, 17> ByteViewModeNames = {
    u"Hex Byte (8-bit)",
    u"Hex Short (16-bit)",
    u"Hex Long (32-bit)",
    u"Hex Long Long (64-bit)",
    u"Signed Byte (8-bit)",
    u"Signed Short (16-bit)",
    u"Signed Long (32-bit)",
    u"Signed Long Long (64-bit)",
    u"Unsigned Byte (8-bit)",
    u"Unsigned Short (16-bit)",
    u"Unsigned Long (32-bit)",
    u"Unsigned Long Long (64-bit)",
    u"Float (32-bit)",
    u"Double (64-bit)",
    u"Long Double (80-bit)",
    u"Text",
    u"Address",
};
