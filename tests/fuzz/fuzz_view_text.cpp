// Fuzzes the value texts of a row: every byte view mode, filled or not, any row length. Each
// value's text is checked against the number it stands for, and the row's text against the
// texts of its values one by one; no float trap may fire even when the caller enabled traps.
#include "tests/fuzz/FuzzCheck.h"
#include "view/KvHexView.Common.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

constexpr int ModeCount = int(TByteViewMode::bvmAddress) + 1;

std::string Narrow(const std::u16string& AText)
{
    std::string s;
    for (char16_t c : AText)
        s += c < 0x80 ? char(c) : '?';
    return s;
}

std::string Trimmed(const std::u16string& AText)
{
    std::string s = Narrow(AText);
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The value little-endian from up to 8 bytes, zero-extended.
uint64_t LittleEndian(const uint8_t* ABytes, int32_t ACount)
{
    uint64_t v = 0;
    for (int32_t i = std::min(ACount, 8) - 1; i >= 0; --i)
        v = (v << 8) | ABytes[i];
    return v;
}

bool IsHexMode(TByteViewMode AMode)
{
    return AMode == TByteViewMode::bvmHex16 || AMode == TByteViewMode::bvmHex32 || AMode == TByteViewMode::bvmHex64
        || AMode == TByteViewMode::bvmAddress;
}

// The signed or unsigned number a value of an integer mode stands for, as text.
std::string IntegerText(TByteViewMode AMode, uint64_t AValue)
{
    switch (AMode) {
    case TByteViewMode::bvmInt8:
        return std::to_string(int8_t(AValue));
    case TByteViewMode::bvmInt16:
        return std::to_string(int16_t(AValue));
    case TByteViewMode::bvmInt32:
        return std::to_string(int32_t(AValue));
    case TByteViewMode::bvmInt64:
        return std::to_string(int64_t(AValue));
    default:
        return std::to_string(AValue);
    }
}

bool IsIntegerMode(TByteViewMode AMode)
{
    return AMode >= TByteViewMode::bvmInt8 && AMode <= TByteViewMode::bvmUInt64;
}

// Significant digits a float text shows.
int SignificantDigits(const std::string& AText)
{
    int digits = 0;
    bool leading = true;
    for (char c : AText.substr(0, AText.find('E'))) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            leading = false;
        if (!leading)
            ++digits;
    }
    return digits;
}

double Tolerance(double AValue, int ADigits)
{
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(AValue))) - ADigits + 1);
    return unit * 0.5000001 + std::fabs(AValue) * 1e-15 + 2 * std::numeric_limits<double>::denorm_min();
}

// A float text names the value within the 15 significant digits it keeps. A single's text may
// be too long for its 16 cells (AMayShorten); it may then keep fewer digits, but never fewer
// than the 9 that always fit, and those rounded right.
void CheckFloatText(const std::string& AText, double AValue, bool AMayShorten)
{
    if (std::isnan(AValue)) {
        FUZZ_CHECK(AText == "NAN", "NaN shown as '%s'", AText.c_str());
        return;
    }
    if (std::isinf(AValue)) {
        FUZZ_CHECK(AText == (AValue > 0 ? "INF" : "-INF"), "infinity shown as '%s'", AText.c_str());
        return;
    }
    if (AValue == 0) {
        FUZZ_CHECK(AText == "0", "zero shown as '%s'", AText.c_str());
        return;
    }
    FUZZ_CHECK(AText.find_first_not_of("0123456789.-E") == std::string::npos, "float text '%s'", AText.c_str());
    char* end = nullptr;
    // In long double: the largest doubles round up past the double range at 15 digits.
    long double parsed = std::strtold(AText.c_str(), &end);
    FUZZ_CHECK(end && *end == 0, "float text '%s' does not parse", AText.c_str());
    const double error = double(std::fabs(parsed - (long double)AValue));
    if (error <= Tolerance(AValue, 15))
        return;
    // Trailing zeros are dropped, so a text rounded to 11 digits may show fewer than 9.
    const int digits = std::max(SignificantDigits(AText), 9);
    FUZZ_CHECK(AMayShorten && error <= Tolerance(AValue, digits), "'%s' for %.17g", AText.c_str(), AValue);
}

// The extended value when it lies in the double range the conversion covers, else false.
bool Float80AsDouble(const uint8_t* ABytes, double& AValue, std::string& ASpecial)
{
    uint64_t m = LittleEndian(ABytes, 8);
    uint16_t se = uint16_t(ABytes[8] | (ABytes[9] << 8));
    unsigned x = se & 0x7FFF;
    bool neg = (se & 0x8000) != 0;
    bool integerBit = (m >> 63) != 0;
    if (x == 0x7FFF) {
        if (!integerBit)
            ASpecial = "Invalid";
        else if ((m >> 62) & 1)
            ASpecial = "QNaN";
        else if ((m & ((uint64_t(1) << 62) - 1)) == 0)
            ASpecial = neg ? "Neg Infinity" : "Infinity";
        else
            ASpecial = "SNaN";
        return false;
    }
    if (x == 0 && m == 0) {
        ASpecial = "0";
        return false;
    }
    if (x != 0 && !integerBit) {
        ASpecial = "Invalid";
        return false;
    }
    // Normal doubles only: there the mantissa is cut to a double's; outside them the text is
    // made from the full extended value, which a double cannot check.
    if (x <= 0x3C00 || x > 0x43FE)
        return false;
    long double ld;
    std::memcpy(&ld, ABytes, 10);
    AValue = double(ld);
    return true;
}

void CheckValue(TByteViewMode AMode, const TValueMetric& AMetric, const uint8_t* ABytes, int32_t ACount,
    const std::u16string& AText)
{
    std::string t = Trimmed(AText);
    FUZZ_CHECK(int32_t(AText.size()) >= AMetric.CharCount || AMode == TByteViewMode::bvmText,
        "value text '%s' shorter than its %d cells", Narrow(AText).c_str(), AMetric.CharCount);
    uint64_t v = LittleEndian(ABytes, ACount);
    if (IsHexMode(AMode)) {
        FUZZ_CHECK(int32_t(AText.size()) == std::max(AMetric.CharCount, 1), "hex text '%s'", t.c_str());
        FUZZ_CHECK(std::strtoull(Narrow(AText).c_str(), nullptr, 16) == v, "hex text '%s'", t.c_str());
        FUZZ_CHECK(Narrow(AText).find_first_not_of("0123456789ABCDEF") == std::string::npos, "'%s'", t.c_str());
    } else if (IsIntegerMode(AMode)) {
        FUZZ_CHECK(int32_t(AText.size()) == AMetric.CharCount, "integer text '%s' overflows", t.c_str());
        FUZZ_CHECK(
            t == IntegerText(AMode, v), "integer text '%s', expected %s", t.c_str(), IntegerText(AMode, v).c_str());
    } else if (AMode == TByteViewMode::bvmFloat32 || AMode == TByteViewMode::bvmFloat64) {
        uint8_t buf[8] = {};
        std::memcpy(buf, ABytes, size_t(std::min(ACount, 8)));
        double d;
        if (AMode == TByteViewMode::bvmFloat32) {
            float f;
            std::memcpy(&f, buf, 4);
            d = f;
        } else {
            std::memcpy(&d, buf, 8);
        }
        CheckFloatText(t, d, AMode == TByteViewMode::bvmFloat32);
    } else if (AMode == TByteViewMode::bvmFloat80) {
        uint8_t buf[10] = {};
        std::memcpy(buf, ABytes, size_t(std::min(ACount, 10)));
        double d = 0;
        std::string special;
        if (Float80AsDouble(buf, d, special))
            CheckFloatText(t, d, false);
        else if (!special.empty())
            FUZZ_CHECK(t == special, "extended value shown as '%s', expected '%s'", t.c_str(), special.c_str());
        FUZZ_CHECK(int32_t(AText.size()) == AMetric.CharCount, "extended text '%s' overflows", t.c_str());
    }
}

TValueMetric MetricOf(TByteViewMode AMode, uint8_t AFlags)
{
    if (AMode != TByteViewMode::bvmAddress)
        return DefaultValueMetric(AMode);
    // The address column's shape follows the address width.
    int32_t bytes = 1 << (AFlags >> 6);
    return TValueMetric { bytes * 2, bytes };
}

} // namespace

// Input: a mode byte, a flags byte (fill, enabled float traps, address width), then the row.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 2)
        return 0;
    const auto mode = TByteViewMode(AData[0] % ModeCount);
    const uint8_t flags = AData[1];
    const bool fill = (flags & 1) != 0;
    const uint8_t* row = AData + 2;
    const int32_t count = int32_t(std::min<size_t>(ASize - 2, 4096));
    const TValueMetric metric = MetricOf(mode, flags);

    // A caller that runs with float traps enabled must not get one from a formatted value.
    const int traps = (flags & 2) ? (FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INEXACT) : 0;
    feclearexcept(FE_ALL_EXCEPT);
    if (traps)
        feenableexcept(traps);
    std::u16string text = BytesToViewText(row, count, metric, mode, fill);
    const int after = fegetexcept();
    if (traps)
        fedisableexcept(traps);
    FUZZ_CHECK(after == traps, "float traps changed from %x to %x", traps, after);

    if (count == 0) {
        FUZZ_CHECK(text.empty(), "empty row gave '%s'", Narrow(text).c_str());
        return 0;
    }
    if (mode == TByteViewMode::bvmHex8) {
        FUZZ_CHECK(text == BytesToHexText(row, count), "hex bytes differ from BytesToHexText");
        return 0;
    }
    for (char16_t c : text)
        FUZZ_CHECK(c >= 0x20 && c < 0x7F, "character %04X in a value text", unsigned(c));

    // The row is its values one after the other, the last one possibly short.
    const int32_t step = std::max(metric.ByteCount, 1);
    std::u16string joined;
    for (int32_t off = 0; off < count; off += step) {
        const int32_t n = std::min(step, count - off);
        std::u16string value = BytesToViewText(row + off, n, metric, mode, fill);
        if (fill)
            CheckValue(mode, metric, row + off, n, value);
        else
            FUZZ_CHECK(!value.empty(), "a value without text");
        joined += value;
    }
    FUZZ_CHECK(
        joined == text, "row text '%s' is not its values' texts '%s'", Narrow(text).c_str(), Narrow(joined).c_str());
    return 0;
}
