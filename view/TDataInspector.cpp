// The data inspector's readings of the bytes at the caret, and the parsing of typed values back
// into bytes with their range checks.
#include "view/TDataInspector.h"

#include "view/TCharEncoder.h"

#include <algorithm>
#include <cfloat>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace
{

using enum TInspectorField;

// Turns the bytes at the caret into readable text for each inspector field, and typed text back
// into bytes. SetData keeps a copy of up to sixteen bytes; Text checks once that the field's size
// is available and then decodes through Load, LittleEndianBytes or a reader of its own. Parse goes
// the other way: it trims and validates the text, checks its range and returns new bytes without
// touching the stored ones. Both directions follow the same byte order flag, and share the field
// table and the calendar helpers. Refused input leaves Parse as an EInspectorInput whose message
// quotes the text.
struct TFieldInfo {
    const char16_t* Name;
    int32_t Size;
    bool Editable;
};

// Indexed by the numeric value of TInspectorField, so the rows must stay in the order of that
// enumeration.
const TFieldInfo Fields[InspectorFieldCount] = {
    { u"Int8", 1, true },
    { u"UInt8", 1, true },
    { u"Int16", 2, true },
    { u"UInt16", 2, true },
    { u"Int32", 4, true },
    { u"UInt32", 4, true },
    { u"Int64", 8, true },
    { u"UInt64", 8, true },
    { u"Float16", 2, true },
    { u"Float32", 4, true },
    { u"Float64", 8, true },
    { u"Float80", 10, true },
    { u"Binary", 1, true },
    { u"Character", 1, false },
    { u"UTF-8 code point", 1, false },
    { u"UTF-16 code point", 2, false },
    { u"Unix time (32-bit)", 4, true },
    { u"Unix time (64-bit)", 8, true },
    { u"FILETIME", 8, true },
    { u"DOS date/time", 4, true },
    { u"GUID", 16, true },
};

const TFieldInfo& Info(TInspectorField AField)
{
    // A value beyond the enumeration is clamped to the last row instead of reading past the table.
    return Fields[std::min<size_t>(size_t(AField), InspectorFieldCount - 1)];
}

constexpr char16_t HexDigit[] = u"0123456789ABCDEF";
constexpr int64_t SecondsPerDay = 86400;
// Seconds from 1601-01-01 (where FILETIME counts from) to 1970-01-01.
constexpr int64_t FileTimeEpochSeconds = 11644473600;
constexpr int64_t TicksPerSecond = 10000000;

std::u16string Ascii(const std::string& AText)
{
    return std::u16string(AText.begin(), AText.end());
}

// Fills from the last digit backwards, so the result is padded with zeros: 0x1F in four digits
// gives 001F. Bits above the requested digits are dropped.
std::u16string Hex(uint64_t AValue, int32_t ADigits)
{
    std::u16string s(size_t(ADigits), u'0');
    for (int32_t i = ADigits - 1; i >= 0; --i, AValue >>= 4)
        s[size_t(i)] = HexDigit[AValue & 0xF];
    return s;
}

// C++ division truncates toward zero; this rounds down. For -1 and 86400 it gives -1, where plain
// division gives 0, which keeps times before 1970 on the right day.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Proleptic Gregorian calendar: days since 1970-01-01 to a civil date and back.
void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d)
{
    // Shifts the count to start at 0000-03-01, so a leap day falls at the end of the counted year.
    // Day 0 becomes 719468: era 4, day 135080 of it, year 369 of the era, day 306 of that year,
    // hence month index 10 and 1970-01-01.
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    // Month index 0 is March, so 10 and 11 are January and February, which belong to the next
    // civil year; the line below adds that year.
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int64_t DaysFromCivil(int64_t y, int32_t m, int32_t d)
{
    // Mirrors CivilFromDays: January and February count toward the previous year. 1970-01-01
    // becomes year 1969, day 306, and the sum comes back to 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool LeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int32_t DaysInMonth(int64_t y, int32_t m)
{
    static constexpr int32_t Days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must already be known to be 1 to 12, since it indexes the table directly.
    return m == 2 && LeapYear(y) ? 29 : Days[m - 1];
}

std::u16string Trimmed(const std::u16string& AText)
{
    const auto first = AText.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    return AText.substr(first, AText.find_last_not_of(u" \t") - first + 1);
}

// The typed text as plain ASCII; anything else cannot be part of a number, a date or a GUID.
std::string AsciiInput(const std::u16string& AText, const std::u16string& AShown)
{
    // The text checked and the text quoted are separate arguments because the GUID parser passes
    // its digits stripped of braces and dashes but wants the message to show what was typed.
    std::string s;
    for (char16_t c : AText) {
        if (c >= 0x80)
            throw EInspectorInput(Format("\"%s\" is not a valid value", ToUtf8(AShown).c_str()));
        s += char(c);
    }
    return s;
}

[[noreturn]] void NotValid(const std::u16string& AText, const char* AWhat)
{
    throw EInspectorInput(Format("\"%s\" is not %s", ToUtf8(AText).c_str(), AWhat));
}

[[noreturn]] void OutOfRange(const std::u16string& AText, TInspectorField AField, const std::string& ARange)
{
    throw EInspectorInput(Format(
        "%s is out of range: %s takes %s", ToUtf8(AText).c_str(), ToUtf8(Info(AField).Name).c_str(), ARange.c_str()));
}

// An integer typed in decimal or, after "0x", in hexadecimal, with an optional sign.
bool ParseInteger(const std::string& s, bool& ANegative, uint64_t& AMagnitude, bool& AOverflow)
{
    size_t i = 0;
    ANegative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ANegative = s[i++] == '-';
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" is therefore read as decimal,
    // stops at the x and is refused.
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size() || s[i] == '-' || s[i] == '+')
        return false;
    const auto res = std::from_chars(s.data() + i, s.data() + s.size(), AMagnitude, base);
    // Checked before the overflow: a number that is too long but also has trailing characters is
    // reported as no integer, not as out of range.
    if (res.ptr != s.data() + s.size())
        return false;
    // On overflow from_chars leaves the magnitude unwritten, so callers must look at this flag
    // before using it.
    AOverflow = res.ec == std::errc::result_out_of_range;
    return res.ec == std::errc() || AOverflow;
}

struct TIntRange {
    int32_t Width;
    bool Signed;
};

// The Unix time fields share the signed ranges of their widths; the default serves the unsigned
// 64-bit field.
TIntRange IntRange(TInspectorField AField)
{
    switch (AField) {
    case ifInt8:
        return { 1, true };
    case ifUInt8:
        return { 1, false };
    case ifInt16:
        return { 2, true };
    case ifUInt16:
        return { 2, false };
    case ifInt32:
    case ifUnixTime32:
        return { 4, true };
    case ifUInt32:
        return { 4, false };
    case ifInt64:
    case ifUnixTime64:
        return { 8, true };
    default:
        return { 8, false };
    }
}

std::string RangeText(const TIntRange& r)
{
    const int32_t bits = 8 * r.Width;
    // Shifting a 64-bit value by 64 is undefined, so the full width needs its own case.
    if (!r.Signed)
        return "0 to " + std::to_string(bits == 64 ? ~0ull : (1ull << bits) - 1);
    const int64_t max = int64_t((1ull << (bits - 1)) - 1);
    // The minimum is built as -max - 1 because its magnitude does not fit the signed type; for one
    // byte this gives -128 to 127.
    return std::to_string(-max - 1) + " to " + std::to_string(max);
}

// The value as the field's bit pattern, or an out-of-range refusal.
uint64_t CheckedInteger(TInspectorField AField, const std::u16string& AText)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(AsciiInput(AText, AText), negative, magnitude, overflow))
        NotValid(AText, "an integer");
    const TIntRange r = IntRange(AField);
    const int32_t bits = 8 * r.Width;
    const uint64_t unsignedMax = bits == 64 ? ~0ull : (1ull << bits) - 1;
    const uint64_t positiveMax = r.Signed ? unsignedMax >> 1 : unsignedMax;
    // Two's complement has one more negative value than positive ones. For Int8 the limits are 127
    // and 128; for unsigned fields the negative limit is 0, so "-0" passes and "-1" does not.
    const uint64_t negativeMax = r.Signed ? positiveMax + 1 : 0;
    if (overflow || (negative && magnitude > negativeMax) || (!negative && magnitude > positiveMax))
        OutOfRange(AText, AField, RangeText(r));
    // Unsigned negation wraps to the two's complement pattern, and the mask cuts it to the field:
    // -128 in one byte becomes 0x80. Hexadecimal input is a magnitude too, so 0xFF is out of range
    // for Int8.
    const uint64_t value = negative ? 0 - magnitude : magnitude;
    return value & unsignedMax;
}

// Half precision from a double in one rounding (round to nearest even), so no value is rounded twice.
uint16_t DoubleToHalf(double v)
{
    const uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v))
        return sign | 0x7E00;
    const double a = std::fabs(v);
    // 65520 lies halfway between the largest half, 65504, and the next step, 65536; the tie goes
    // to even, which here is infinity.
    if (a >= 65520.0)
        return sign | 0x7C00;
    // Below the smallest normal value the pattern is a count of 2^-24 units. Rounding up to 1024
    // units yields 0x0400, which is exactly the smallest normal half, so no carry handling is
    // needed.
    if (a < std::ldexp(1.0, -14))
        return sign | uint16_t(std::nearbyint(std::ldexp(a, 24)));
    int exp = 0;
    std::frexp(a, &exp);
    // frexp returns a fraction from 0.5 up to 1, so its exponent is one higher than that of the
    // 1.x form used here.
    int32_t E = exp - 1;
    uint32_t m = uint32_t(std::nearbyint(std::ldexp(a, 10 - E)));
    // Rounding can reach the next power of two; the significand then restarts at 1024 with a
    // higher exponent.
    if (m == 2048) {
        m = 1024;
        ++E;
    }
    // The leading 1 is implied and is taken off. For 1.0, E is 0 and m is 1024, which gives
    // 0x3C00.
    return sign | uint16_t(((E + 15) << 10) | (m - 1024));
}

// The C library's conversions in the "C" locale: correctly rounded, and on overflow they say so
// with ERANGE and an infinity, while a value too small for the type becomes its nearest (0 or subnormal).
locale_t CLocale()
{
    // Created once on first use and kept for the life of the process, so the decimal point is a
    // dot whatever locale the program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}
// Converts straight to the target type, so a float is rounded once from the text and not a second
// time from a double.
template <class F> F ConvertFloat(const char* s, char** end)
{
    if constexpr (std::is_same_v<F, float>)
        return strtof_l(s, end, CLocale());
    else if constexpr (std::is_same_v<F, double>)
        return strtod_l(s, end, CLocale());
    else
        return strtold_l(s, end, CLocale());
}

// AMax is the largest magnitude of the field, named in the refusal of a larger one.
template <class F> F ParseFloat(const std::u16string& AText, TInspectorField AField, long double AMax)
{
    std::string s = AsciiInput(AText, AText);
    // The separator the view shows is the one people type back.
    const char16_t sep = DecimalSeparator();
    // With a comma as separator "1,5" becomes "1.5", and a typed dot still works. A separator
    // outside ASCII cannot occur here, because AsciiInput has already refused it.
    if (sep != u'.' && sep < 0x80)
        std::replace(s.begin(), s.end(), char(sep), '.');
    // The C conversions would skip leading blanks and accept hexadecimal floats; both are ruled
    // out here.
    if (s.empty() || s[0] == ' ' || s.find_first_of("xX") != std::string::npos)
        NotValid(AText, "a number");
    char* end = nullptr;
    errno = 0;
    const F value = ConvertFloat<F>(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        NotValid(AText, "a number");
    // ERANGE is also set for values that are too small, which are accepted as rounded. A typed
    // "inf" is infinite without ERANGE and passes too, so both conditions are needed.
    if (errno == ERANGE && std::isinf(value))
        OutOfRange(AText, AField, Format("magnitudes up to %.6Lg", AMax));
    return value;
}

} // namespace

// ---- conversions ------------------------------------------------------------------------------

float HalfToFloat(uint16_t AHalf)
{
    const bool negative = (AHalf & 0x8000) != 0;
    const int32_t exp = (AHalf >> 10) & 0x1F;
    const int32_t mant = AHalf & 0x3FF;
    float f;
    // Exponent 0 covers zero and the subnormals, which have no implied leading 1.
    if (exp == 0)
        f = std::ldexp(float(mant), -24);
    else if (exp == 31) {
        // Infinity and NaN keep their mantissa bits, moved up to the wider field, so a NaN payload
        // survives.
        uint32_t bits = 0x7F800000u | (uint32_t(mant) << 13);
        std::memcpy(&f, &bits, sizeof f);
        return negative ? -f : f;
    } else
        f = std::ldexp(float(mant | 0x400), exp - 25);
    return negative ? -f : f;
}

uint16_t FloatToHalf(float AValue)
{
    return DoubleToHalf(double(AValue));
}

std::u16string FormatUtcTime(int64_t ASeconds, int32_t ANanos100)
{
    // Split without multiplying back: the day count of the earliest seconds times a day's
    // seconds lies outside 64 bits.
    int64_t days = ASeconds / SecondsPerDay;
    // The remainder takes the sign of the dividend. For -1 second it is -1 on day 0, which the
    // correction turns into 86399 on day -1: 1969-12-31 23:59:59.
    int64_t secs = ASeconds % SecondsPerDay;
    if (secs < 0) {
        secs += SecondsPerDay;
        --days;
    }
    int64_t y = 0;
    int32_t m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    std::string year = std::to_string(y < 0 ? -y : y);
    // Padding comes before the sign, so year -5 reads -0005.
    if (year.size() < 4)
        year.insert(0, 4 - year.size(), '0');
    if (y < 0)
        year.insert(0, 1, '-');
    std::string text = Format(
        "%s-%02d-%02d %02d:%02d:%02d", year.c_str(), m, d, int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
    if (ANanos100 != 0)
        text += Format(".%07d", int(ANanos100));
    return Ascii(text);
}

namespace
{

// "YYYY-MM-DD hh:mm:ss" with an optional seven-digit-at-most fraction, read back to seconds
// since 1970 and the fraction in 100 ns ticks.
void ParseUtcTime(const std::u16string& AText, int64_t& ASeconds, int32_t& ATicks)
{
    const std::string s = AsciiInput(AText, AText);
    long long y = 0;
    int m = 0, d = 0, hh = 0, mm = 0, ss = 0, used = 0;
    const char* what = "a date and time as YYYY-MM-DD hh:mm:ss";
    // %n stores how many characters were consumed and is not counted in the result, so six means
    // all date and time parts were read.
    if (std::sscanf(s.c_str(), "%lld-%2d-%2d %2d:%2d:%2d%n", &y, &m, &d, &hh, &mm, &ss, &used) != 6)
        NotValid(AText, what);
    ATicks = 0;
    size_t rest = size_t(used);
    if (rest < s.size() && s[rest] == '.') {
        int32_t digits = 0;
        // At most seven digits are taken; an eighth stays unread and is refused by the check for
        // leftover text.
        for (++rest; rest < s.size() && digits < 7 && s[rest] >= '0' && s[rest] <= '9'; ++rest, ++digits)
            ATicks = ATicks * 10 + (s[rest] - '0');
        if (digits == 0)
            NotValid(AText, what);
        // Scales a short fraction to ticks: ".5" reads as 5 and is multiplied up to 5000000.
        for (; digits < 7; ++digits)
            ATicks *= 10;
    }
    // The month test must stand before DaysInMonth, which indexes by month. The year limit keeps
    // the seconds, about 3.2e18 at most, inside 64 bits.
    if (rest != s.size() || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || mm > 59 || ss > 59
        || std::llabs(y) > 100000000000LL)
        NotValid(AText, what);
    ASeconds = DaysFromCivil(y, m, d) * SecondsPerDay + hh * 3600 + mm * 60 + ss;
}

} // namespace

// ---- TDataInspector ----------------------------------------------------------------------------

const char16_t* TDataInspector::FieldName(TInspectorField AField)
{
    return Info(AField).Name;
}

int32_t TDataInspector::FieldSize(TInspectorField AField)
{
    return Info(AField).Size;
}

bool TDataInspector::FieldEditable(TInspectorField AField)
{
    return Info(AField).Editable;
}

void TDataInspector::SetData(const uint8_t* ABytes, int32_t ACount)
{
    // A null pointer or a count of zero or less leaves no bytes, and every field then reads as
    // NoValueText.
    const int32_t n = ABytes ? std::clamp(ACount, 0, MaxFieldBytes) : 0;
    FData.assign(ABytes, ABytes + n);
}

// Requires AWidth bytes in the data and at most eight of them; Text checks the size before
// calling. The bytes 34 12 give 0x1234 in little-endian order and 0x3412 in big-endian order.
uint64_t TDataInspector::Load(int32_t AWidth) const
{
    uint64_t v = 0;
    for (int32_t i = 0; i < AWidth; ++i) {
        const int32_t index = FBigEndian ? i : AWidth - 1 - i;
        v = (v << 8) | FData[size_t(index)];
    }
    return v;
}

std::array<uint8_t, TDataInspector::MaxFieldBytes> TDataInspector::LittleEndianBytes(int32_t AWidth) const
{
    // Bytes beyond AWidth stay zero.
    std::array<uint8_t, MaxFieldBytes> b {};
    for (int32_t i = 0; i < AWidth; ++i)
        b[size_t(i)] = FData[size_t(FBigEndian ? AWidth - 1 - i : i)];
    return b;
}

// The inverse of Load: byte i of the value, counted from the lowest, goes to the end that the byte
// order demands.
std::vector<uint8_t> TDataInspector::Store(uint64_t AValue, int32_t AWidth) const
{
    std::vector<uint8_t> bytes(static_cast<size_t>(AWidth));
    for (int32_t i = 0; i < AWidth; ++i)
        bytes[size_t(FBigEndian ? AWidth - 1 - i : i)] = uint8_t(AValue >> (8 * i));
    return bytes;
}

std::u16string TDataInspector::Text(TInspectorField AField) const
{
    // The decoders below index the data without checks for this minimum, so the test must stay
    // ahead of them. UTF-8 and UTF-16 sequences longer than it check again themselves.
    if (int32_t(FData.size()) < FieldSize(AField))
        return NoValueText;
    const int32_t width = FieldSize(AField);
    switch (AField) {
    case ifInt8:
    case ifInt16:
    case ifInt32:
    case ifInt64: {
        // Moves the field's sign bit to bit 63 and shifts back with sign extension: for one byte
        // 0xFF the shift is 56 and the result -1.
        const int32_t shift = 64 - 8 * width;
        return Ascii(std::to_string(int64_t(Load(width) << shift) >> shift));
    }
    case ifUInt8:
    case ifUInt16:
    case ifUInt32:
    case ifUInt64:
        return Ascii(std::to_string(Load(width)));
    case ifFloat16:
    case ifFloat32:
    case ifFloat64:
    case ifFloat80:
        return FloatText(AField);
    case ifBinary: {
        std::u16string s(8, u'0');
        for (int32_t i = 0; i < 8; ++i)
            if (FData[0] & (0x80 >> i))
                s[size_t(i)] = u'1';
        return s;
    }
    case ifChar:
        return CharText();
    case ifUtf8:
        return Utf8Text();
    case ifUtf16:
        return Utf16Text();
    case ifUnixTime32:
        // The narrowing to 32 signed bits matters: 0xFFFFFFFF is -1, one second before 1970, not a
        // date in 2106.
        return FormatUtcTime(int32_t(uint32_t(Load(4))));
    case ifUnixTime64:
        return FormatUtcTime(int64_t(Load(8)));
    case ifFileTime: {
        const uint64_t ticks = Load(8);
        // The division is unsigned, so the whole 64-bit range is readable; the subtraction is
        // signed, so times before 1970 come out negative. Zero ticks give 1601-01-01 00:00:00.
        return FormatUtcTime(int64_t(ticks / TicksPerSecond) - FileTimeEpochSeconds, int32_t(ticks % TicksPerSecond));
    }
    case ifDosDateTime: {
        // The time is the low word and the date the high word, as a directory entry keeps them.
        const uint32_t v = uint32_t(Load(4));
        // Seconds are kept in units of two, and five bits can hold up to 31, or 62 seconds, which
        // is why the check below also tests them.
        const int32_t hh = int32_t(v >> 11) & 0x1F, mm = int32_t(v >> 5) & 0x3F, ss = int32_t(v & 0x1F) * 2;
        const int32_t y = 1980 + int32_t(v >> 25), m = int32_t(v >> 21) & 0xF, d = int32_t(v >> 16) & 0x1F;
        // The bit fields can hold impossible dates; all zero bits mean month 0 and day 0, for
        // example. The month is tested before DaysInMonth uses it as an index.
        if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || mm > 59 || ss > 59)
            return u"Invalid";
        return FormatUtcTime(DaysFromCivil(y, m, d) * SecondsPerDay + hh * 3600 + mm * 60 + ss);
    }
    case ifGuid:
        return GuidText();
    }
    return NoValueText;
}

std::u16string TDataInspector::FloatText(TInspectorField AField) const
{
    TByteViewMode mode = TByteViewMode::bvmFloat32;
    // Half and single precision share the Float32 mode set above; for a half the first four bytes
    // are overwritten with the widened value.
    std::array<uint8_t, MaxFieldBytes> b = LittleEndianBytes(FieldSize(AField));
    if (AField == ifFloat16) {
        // A half value widens exactly to single precision, which the view knows how to write.
        const float f = HalfToFloat(uint16_t(b[0] | (b[1] << 8)));
        std::memcpy(b.data(), &f, sizeof f);
    } else if (AField == ifFloat64)
        mode = TByteViewMode::bvmFloat64;
    else if (AField == ifFloat80)
        mode = TByteViewMode::bvmFloat80;
    const TValueMetric metric = DefaultValueMetric(mode);
    // The text of the view's cells for this value, without the padding in front of it.
    return Trimmed(BytesToViewText(b.data(), metric.ByteCount, metric, mode, true));
}

std::u16string TDataInspector::CharText() const
{
    // Without an encoder a byte shows as the character with the same code, and control bytes show
    // as a dot.
    if (!FEncoder)
        return std::u16string(1, char16_t(FData[0] >= 0x20 && FData[0] != 0x7F ? FData[0] : u'.'));
    // A multi-byte encoding shows the character under its first byte, so give it the bytes behind.
    const std::u16string text = FEncoder->EncodeBuff(FData.data(), std::min<size_t>(FData.size(), 4));
    return text.substr(0, 1);
}

namespace
{

std::u16string CodePointText(uint32_t ACode)
{
    std::u16string s = u"U+" + Hex(ACode, ACode > 0xFFFF ? 6 : 4);
    // Control characters have no visible form and could disturb the display, so only their number
    // is shown.
    const bool control = ACode < 0x20 || (ACode >= 0x7F && ACode < 0xA0);
    if (control)
        return s;
    s += u' ';
    if (ACode > 0xFFFF) {
        // Above U+FFFF a character takes two UTF-16 units. U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and lower ten bits DE00.
        s += char16_t(0xD800 + ((ACode - 0x10000) >> 10));
        s += char16_t(0xDC00 + ((ACode - 0x10000) & 0x3FF));
    } else
        s += char16_t(ACode);
    return s;
}

} // namespace

std::u16string TDataInspector::Utf8Text() const
{
    const uint8_t lead = FData[0];
    int32_t length = 0;
    uint32_t code = 0, least = 0;
    if (lead < 0x80)
        return CodePointText(lead);
    // Lead bytes C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes,
    // so all of these fall through to Invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else
        return u"Invalid";
    // Too few bytes is told apart from a bad sequence: a character cut off by the end of the data
    // shows NoValueText.
    if (int32_t(FData.size()) < length)
        return NoValueText;
    for (int32_t i = 1; i < length; ++i) {
        if ((FData[size_t(i)] & 0xC0) != 0x80)
            return u"Invalid";
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code = (code << 6) | (FData[size_t(i)] & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 which decodes to 0, along with surrogates and
    // values past the last code point.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return u"Invalid";
    return CodePointText(code);
}

std::u16string TDataInspector::Utf16Text() const
{
    const uint32_t unit = uint32_t(Load(2));
    // A low surrogate can only be the second half of a pair.
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return u"Invalid";
    if (unit < 0xD800 || unit > 0xDBFF)
        return CodePointText(unit);
    // Text has only made sure of two bytes, and a high surrogate needs two more for its partner.
    if (FData.size() < 4)
        return NoValueText;
    const uint32_t low = FBigEndian ? uint32_t(FData[2] << 8 | FData[3]) : uint32_t(FData[3] << 8 | FData[2]);
    if (low < 0xDC00 || low > 0xDFFF)
        return u"Invalid";
    // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
    return CodePointText(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
}

std::u16string TDataInspector::GuidText() const
{
    // The first three groups are numbers in the chosen byte order, the last eight bytes as they lie.
    auto number = [this](int32_t AOffset, int32_t AWidth) {
        uint64_t v = 0;
        for (int32_t i = 0; i < AWidth; ++i)
            v = (v << 8) | FData[size_t(AOffset + (FBigEndian ? i : AWidth - 1 - i))];
        return Hex(v, 2 * AWidth);
    };
    std::u16string s = u"{" + number(0, 4) + u"-" + number(4, 2) + u"-" + number(6, 2) + u"-";
    for (int32_t i = 8; i < 16; ++i) {
        // The dash after two bytes splits the tail into the usual groups of four and twelve
        // digits.
        if (i == 10)
            s += u'-';
        s += Hex(FData[size_t(i)], 2);
    }
    return s + u"}";
}

std::vector<uint8_t> TDataInspector::Parse(TInspectorField AField, const std::u16string& AText) const
{
    const std::u16string text = Trimmed(AText);
    if (!FieldEditable(AField))
        throw EInspectorInput(Format("%s cannot be edited here", ToUtf8(FieldName(AField)).c_str()));
    if (text.empty())
        throw EInspectorInput("Enter a value");
    const int32_t width = FieldSize(AField);
    switch (AField) {
    case ifFloat16: {
        constexpr double HalfMax = 65504;
        const double d = ParseFloat<double>(text, AField, HalfMax);
        const uint16_t h = DoubleToHalf(d);
        // A finite number that rounds to infinity is refused, while a typed infinity or NaN is
        // kept. 65519 still rounds down to 65504.
        if ((h & 0x7C00) == 0x7C00 && std::isfinite(d))
            OutOfRange(text, AField, Format("magnitudes up to %.6g", HalfMax));
        return Store(h, 2);
    }
    case ifFloat32: {
        const float f = ParseFloat<float>(text, AField, FLT_MAX);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return Store(bits, 4);
    }
    case ifFloat64: {
        const double d = ParseFloat<double>(text, AField, DBL_MAX);
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return Store(bits, 8);
    }
    case ifFloat80: {
        static_assert(LDBL_MANT_DIG == 64, "the 80-bit field is written through long double");
        const long double ld = ParseFloat<long double>(text, AField, LDBL_MAX);
        uint8_t raw[sizeof(long double)] = {};
        std::memcpy(raw, &ld, sizeof ld);
        // Only the first ten bytes of the long double carry the value; the rest of its storage is
        // padding.
        std::vector<uint8_t> bytes(raw, raw + 10);
        if (FBigEndian)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    case ifBinary: {
        if (text.size() > 8 || text.find_first_not_of(u"01") != std::u16string::npos)
            NotValid(text, "a byte in binary: up to eight digits 0 and 1");
        uint8_t v = 0;
        // Shorter input counts as having leading zeros: "101" gives 5.
        for (char16_t c : text)
            v = uint8_t((v << 1) | (c == u'1'));
        return { v };
    }
    case ifUnixTime32:
    case ifUnixTime64: {
        int64_t seconds = 0;
        int32_t ticks = 0;
        ParseUtcTime(text, seconds, ticks);
        // A fraction of zero, as in ".0", leaves ticks at 0 and is accepted.
        if (ticks != 0)
            NotValid(text, "a time in whole seconds");
        if (AField == ifUnixTime32 && (seconds < INT32_MIN || seconds > INT32_MAX))
            OutOfRange(text, AField, "1901-12-13 20:45:52 to 2038-01-19 03:14:07");
        return Store(uint64_t(seconds), width);
    }
    case ifFileTime: {
        int64_t seconds = 0;
        int32_t ticks = 0;
        ParseUtcTime(text, seconds, ticks);
        const int64_t since1601 = seconds + FileTimeEpochSeconds;
        // Divides the limit instead of multiplying the seconds, so the test itself cannot
        // overflow. The ticks are taken off first because they are added to the product below.
        if (since1601 < 0 || uint64_t(since1601) > (~0ull - uint64_t(ticks)) / uint64_t(TicksPerSecond))
            OutOfRange(text, AField, "times from 1601-01-01 00:00:00 on");
        return Store(uint64_t(since1601) * TicksPerSecond + uint64_t(ticks), 8);
    }
    case ifDosDateTime: {
        int64_t seconds = 0;
        int32_t ticks = 0;
        ParseUtcTime(text, seconds, ticks);
        int64_t y = 0;
        int32_t m = 0, d = 0;
        // Rounding down keeps dates before 1970 on their own day, so they reach the year check
        // with the right year.
        CivilFromDays(FloorDiv(seconds, SecondsPerDay), y, m, d);
        const int64_t t = seconds - FloorDiv(seconds, SecondsPerDay) * SecondsPerDay;
        if (y < 1980 || y > 2107)
            OutOfRange(text, AField, "1980-01-01 00:00:00 to 2107-12-31 23:59:58");
        if (ticks != 0 || t % 2 != 0)
            NotValid(text, "a DOS time: its seconds are even");
        // The layout Text takes apart: date in the high word, time in the low word. 1980-01-01
        // 00:00:00 packs to 0x00210000.
        const uint32_t v = uint32_t(y - 1980) << 25 | uint32_t(m) << 21 | uint32_t(d) << 16 | uint32_t(t / 3600) << 11
            | uint32_t(t / 60 % 60) << 5 | uint32_t(t % 60 / 2);
        return Store(v, 4);
    }
    case ifGuid: {
        std::u16string digits;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // Braces are skipped only at the two ends, dashes anywhere; a brace elsewhere stays in
            // the digits and fails the check below.
            if ((c == u'{' && i == 0) || (c == u'}' && i + 1 == text.size()) || c == u'-')
                continue;
            digits += c;
        }
        const std::string hex = AsciiInput(digits, text);
        if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            NotValid(text, "a GUID: 32 hexadecimal digits as {00112233-4455-6677-8899-AABBCCDDEEFF}");
        std::vector<uint8_t> raw(16);
        // The results need no check, since all 32 characters are known to be hexadecimal digits.
        for (size_t i = 0; i < 16; ++i)
            std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, raw[i], 16);
        // The digits were read in written order. As in GuidText, only the first three groups
        // follow the byte order; the last eight bytes stay as typed.
        if (!FBigEndian) {
            std::reverse(raw.begin(), raw.begin() + 4);
            std::reverse(raw.begin() + 4, raw.begin() + 6);
            std::reverse(raw.begin() + 6, raw.begin() + 8);
        }
        return raw;
    }
    // Only the plain integer fields arrive here, as the character and code point fields were
    // refused at the top.
    default:
        return Store(CheckedInteger(AField, text), width);
    }
}
