// Texts of row values in every byte view mode, the float text rules, hex pairs and the darkness test.
#include "view/KvHexView.Common.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using enum TByteViewMode;
using Bytes = std::vector<uint8_t>;

// Values are right-aligned in their cells, so this stands for the fill before the text.
std::string Blanks(size_t n)
{
    return std::string(n, ' ');
}

// Copies the value's bytes in memory order, which the expected texts take to be little-endian.
// Nothing is converted, so a bit pattern passed as an integer arrives unchanged.
template <class T> Bytes BytesOf(T value)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    return b;
}

// Ten bytes of an x87 extended value: mantissa little-endian, then sign and exponent.
Bytes Extended(uint64_t mantissa, uint16_t signAndExponent)
{
    // The format stores its integer bit explicitly as bit 63 of the mantissa. So 1.0 is
    // 0x8000000000000000 with 0x3FFF, and the top bit of the second argument is the sign.
    Bytes b = BytesOf(mantissa);
    b.push_back(uint8_t(signAndExponent));
    b.push_back(uint8_t(signAndExponent >> 8));
    return b;
}

// Formats with the default shape of the mode. With fill each value takes its full cell count;
// without it the texts follow each other with no separator.
std::string ViewText(const Bytes& bytes, TByteViewMode mode, bool fill = true)
{
    return ToUtf8(BytesToViewText(bytes.data(), int32_t(bytes.size()), DefaultValueMetric(mode), mode, fill));
}

// The decimal separator is state shared by all formatting calls. Each test starts with a point,
// and the earlier separator is put back afterwards so that a test which changes it does not
// disturb the others.
class ValueFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSaved = DecimalSeparator();
        SetDecimalSeparator(u'.');
    }
    void TearDown() override { SetDecimalSeparator(FSaved); }

private:
    char16_t FSaved = u'.';
};

struct TextCase {
    // Printed when the comparison fails, since the input bytes alone would be hard to recognise.
    const char* Name;
    TByteViewMode Mode;
    Bytes Input;
    std::string Expected;
};

} // namespace

TEST_F(ValueFormatTest, ValueShapesFollowTheModeTable)
{
    struct Case {
        TByteViewMode Mode;
        int32_t Bytes, Chars;
    };
    // The integer widths fit the longest text of each type: 6 for -32768, 11 for -2147483648, and
    // 20 for both the int64 minimum and the uint64 maximum. Filled texts of these modes therefore
    // never run over their cells.
    for (const Case& c : { Case { bvmHex8, 1, 2 }, Case { bvmHex16, 2, 4 }, Case { bvmHex32, 4, 8 },
             Case { bvmHex64, 8, 16 }, Case { bvmInt8, 1, 4 }, Case { bvmUInt8, 1, 4 }, Case { bvmInt16, 2, 6 },
             Case { bvmUInt16, 2, 6 }, Case { bvmInt32, 4, 11 }, Case { bvmUInt32, 4, 11 }, Case { bvmInt64, 8, 20 },
             Case { bvmUInt64, 8, 20 }, Case { bvmFloat32, 4, 16 }, Case { bvmFloat64, 8, 22 },
             Case { bvmFloat80, 10, 27 }, Case { bvmText, 1, 1 }, Case { bvmAddress, 1, 1 } }) {
        // The cases list bytes first, while TValueMetric takes characters first.
        EXPECT_EQ(DefaultValueMetric(c.Mode), (TValueMetric { c.Chars, c.Bytes }))
            << ToUtf8(ByteViewModeNames[size_t(c.Mode)]);
    }
}

// Hex values are filled with zeros and the others with blanks. A value cut short by the end of the
// data gets zeros as its missing high bytes before its sign is read, so FF FF as int32 is 65535
// and not -1.
TEST_F(ValueFormatTest, FilledRowTextsOfEveryMode)
{
    // In the float80 cases the exponent and the integer bit decide first. With exponent 0x7FFF and
    // the integer bit set, an otherwise empty mantissa is an infinity, bit 62 marks a quiet NaN,
    // and other bits alone a signalling one. Without the integer bit every nonzero exponent is
    // Invalid, whatever the other mantissa bits. Exponent 0 is valid with or without that bit, and
    // a zero loses its sign.
    const std::vector<TextCase> cases = {
        { "hex8", bvmHex8, { 0x00, 0x1F, 0xFF }, "001FFF" },
        { "hex16 reads little-endian", bvmHex16, { 0x34, 0x12, 0xCD, 0xAB }, "1234ABCD" },
        { "hex32 short value is zero-extended", bvmHex32, { 0x34, 0x12 }, "00001234" },
        { "hex64", bvmHex64, { 1, 0, 0, 0, 0, 0, 0, 0x80 }, "8000000000000001" },
        { "address", bvmAddress, { 0xAB }, "AB" },
        { "int8 signs", bvmInt8, { 0xFF, 0x7F, 0x80 }, "  -1 127-128" },
        { "uint8", bvmUInt8, { 0xFF, 0x7F, 0x80 }, " 255 127 128" },
        { "int16 minimum fills nothing", bvmInt16, { 0x00, 0x80 }, "-32768" },
        { "uint16", bvmUInt16, { 0x00, 0x80 }, " 32768" },
        { "int32 short value is zero-extended before the sign", bvmInt32, { 0xFF, 0xFF }, Blanks(6) + "65535" },
        { "int32", bvmInt32, { 0xFE, 0xFF, 0xFF, 0xFF, 0x2A }, Blanks(9) + "-2" + Blanks(9) + "42" },
        { "uint32", bvmUInt32, { 0xFF, 0xFF, 0xFF, 0xFF }, " 4294967295" },
        { "int64 minimum", bvmInt64, { 0, 0, 0, 0, 0, 0, 0, 0x80 }, "-9223372036854775808" },
        { "uint64 maximum", bvmUInt64, Bytes(8, 0xFF), "18446744073709551615" },
        { "float32 one", bvmFloat32, { 0x00, 0x00, 0x80, 0x3F }, Blanks(15) + "1" },
        { "float32 negative zero", bvmFloat32, { 0x00, 0x00, 0x00, 0x80 }, Blanks(15) + "0" },
        { "float32 infinity", bvmFloat32, { 0x00, 0x00, 0x80, 0xFF }, Blanks(12) + "-INF" },
        { "float32 signalling NaN", bvmFloat32, { 0x01, 0x00, 0x80, 0x7F }, Blanks(13) + "NAN" },
        { "float64 quiet NaN", bvmFloat64, BytesOf(0x7FF8000000000000ull), Blanks(19) + "NAN" },
        { "float64 NaN with sign bit", bvmFloat64, BytesOf(0xFFF8000000000001ull), Blanks(19) + "NAN" },
        { "float64 negative infinity", bvmFloat64, BytesOf(0xFFF0000000000000ull), Blanks(18) + "-INF" },
        { "float64 negative zero", bvmFloat64, BytesOf(-0.0), Blanks(21) + "0" },
        { "float64 smallest subnormal", bvmFloat64, BytesOf(5e-324), " 4.94065645841247E-324" },
        { "float80 infinity", bvmFloat80, Extended(0x8000000000000000ull, 0x7FFF), Blanks(19) + "Infinity" },
        { "float80 negative infinity", bvmFloat80, Extended(0x8000000000000000ull, 0xFFFF),
            Blanks(15) + "Neg Infinity" },
        { "float80 quiet NaN", bvmFloat80, Extended(0xC000000000000000ull, 0x7FFF), Blanks(23) + "QNaN" },
        { "float80 signalling NaN", bvmFloat80, Extended(0x8000000000000001ull, 0xFFFF), Blanks(23) + "SNaN" },
        { "float80 top exponent without integer bit", bvmFloat80, Extended(0x4000000000000000ull, 0x7FFF),
            Blanks(20) + "Invalid" },
        { "float80 unnormal", bvmFloat80, Extended(0, 0x3FFF), Blanks(20) + "Invalid" },
        { "float80 one", bvmFloat80, Extended(0x8000000000000000ull, 0x3FFF), Blanks(26) + "1" },
        { "float80 zero", bvmFloat80, Extended(0, 0x8000), Blanks(26) + "0" },
        // Every finite value reads as its own 15 digits, however far below the doubles it lies.
        { "float80 smallest denormal", bvmFloat80, Extended(1, 0), Blanks(5) + "3.64519953188247E-4951" },
        { "float80 denormal", bvmFloat80, Extended(0x0000000123456789ull, 0), Blanks(5) + "1.78130634236355E-4941" },
        { "float80 pseudo-denormal", bvmFloat80, Extended(0xFFFFFFFFFFFFFFFFull, 0),
            Blanks(5) + "6.72420628622419E-4932" },
        { "float80 smallest normal", bvmFloat80, Extended(0x8000000000000000ull, 0x0001),
            Blanks(5) + "3.36210314311209E-4932" },
        { "float80 normal far below the doubles", bvmFloat80, Extended(0xBEBAFECAEFBEADDEull, 0x0908),
            Blanks(5) + "2.39961228486537E-4236" },
        { "float80 negative normal with a 15th digit of 0", bvmFloat80, Extended(0x123456789ABCDEF0ull, 0x8000),
            Blanks(5) + "-4.7816578035372E-4933" },
        { "float80 in the double subnormal range keeps all 64 bits", bvmFloat80,
            Extended(0xFFFFFFFFFFFFFFFFull, 0x3BCD), Blanks(6) + "9.88131291682493E-324" },
        { "float80 pseudo-infinity", bvmFloat80, Extended(0, 0x7FFF), Blanks(20) + "Invalid" },
        { "float80 pseudo-NaN", bvmFloat80, Extended(0x4000000000000001ull, 0xFFFF), Blanks(20) + "Invalid" },
        { "float80 unnormal with mantissa bits", bvmFloat80, Extended(0x0123456789ABCDEFull, 0x1234),
            Blanks(20) + "Invalid" },
        { "float80 negative double subnormal", bvmFloat80, Extended(0x8000000000000000ull, 0xBBFF),
            Blanks(7) + "-5.562684646268E-309" },
        { "float80 exponent 0x3C00 keeps its integer bit", bvmFloat80, Extended(0x8000000000000000ull, 0x3C00),
            Blanks(7) + "1.1125369292536E-308" },
        { "float80 mantissa is cut, not rounded", bvmFloat80, Extended(0x800000000000B425ull, 0x3FFF),
            Blanks(26) + "1" },
        { "float80 just past the double range", bvmFloat80, Extended(0x8000000000000000ull, 0x43FF),
            Blanks(7) + "1.79769313486232E308" },
        { "float80 largest finite", bvmFloat80, Extended(0xFFFFFFFFFFFFFFFFull, 0x7FFE),
            Blanks(6) + "1.18973149535723E4932" },
        { "float80 negative beyond the double range", bvmFloat80, Extended(0xC000000000000000ull, 0xC400),
            Blanks(6) + "-5.39307940458695E308" },
    };
    // In the case of the cut mantissa, 0xB425 / 2^63 is just over 5E-15, which would round the
    // last of 15 digits up to 1.00000000000001. Cut to the 53 bits of a double it is 22 x 2^-52,
    // about 4.9E-15, and the text stays 1.
    for (const TextCase& c : cases)
        EXPECT_EQ(ViewText(c.Input, c.Mode), c.Expected) << c.Name;
}

TEST_F(ValueFormatTest, RowsAreCutIntoFullValuesAndOneShortValue)
{
    const Bytes ten = { 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x02 };
    // Two values of four bytes, then 01 02 read as 0x0201 and filled with zeros to eight digits.
    EXPECT_EQ(ViewText(ten, bvmHex32), "76543210FEDCBA9800000201");
    EXPECT_EQ(ViewText(ten, bvmHex32, false), "76543210FEDCBA98201");
    // The texts run together: 16, 50, 84, 118, -104, -70, -36, -2, 1, 2.
    EXPECT_EQ(ViewText(ten, bvmInt8, false), "165084118-104-70-36-212");
    EXPECT_EQ(ViewText({}, bvmFloat64), "");
    // A null pointer gives an empty text even though the count says 4 bytes.
    EXPECT_EQ(BytesToViewText(nullptr, 4, DefaultValueMetric(bvmHex16), bvmHex16), u"");
}

TEST_F(ValueFormatTest, FloatTextRoundsHalfUpToFifteenDigitsAndPicksItsForm)
{
    struct Case {
        double Value;
        const char* Expected;
    };
    // The cases also fix where the form changes: 0.0001 and 999999999999999 are written plainly,
    // while 0.00001 and 1E15 take an exponent. Trailing zeros of the fraction are dropped in both
    // forms, and a positive exponent has no plus sign.
    const Case cases[] = {
        { 100000000000000.5, "100000000000001" }, // an exact tie that round-half-even would keep at ...000
        { 12345678901234.25, "12345678901234.3" }, // exact tie, even 15th digit
        { 13.0 / 1048576.0, "1.23977661132813E-5" }, // exact tie in scientific form
        { 15742010207837650.0, "1.57420102078377E16" }, // exact tie of an even integer: m / 5 ends in 5
        { 1e20, "1E20" },
        { 1.5e-5, "1.5E-5" },
        { 1e15, "1E15" },
        { 999999999999999.0, "999999999999999" },
        { 9999999999999999.0, "1E16" },
        { 0.00123, "0.00123" },
        { 0.0001, "0.0001" },
        { 0.00001, "1E-5" },
        { 1234.5, "1234.5" },
        { -2.5, "-2.5" },
        { 0.1, "0.1" },
        { 1.0 / 3.0, "0.333333333333333" },
        { 2.0 / 3.0, "0.666666666666667" },
        { 123456789012345678.0, "1.23456789012346E17" },
        { 1.7976931348623157e308, "1.79769313486232E308" },
        { -1e-300, "-1E-300" },
        { 100.0, "100" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewText(BytesOf(c.Value), bvmFloat64, false), c.Expected) << c.Expected;
}

TEST_F(ValueFormatTest, SingleValueShowsTheDigitsOfItsDoubleAndIsRoundedIntoItsCells)
{
    const Bytes tenth = BytesOf(0.1f);
    // The single is widened to a double first, so its 15 digits show the error of the stored value
    // instead of a short 0.1.
    EXPECT_EQ(ViewText(tenth, bvmFloat32, false), "0.100000001490116");
    // Seventeen characters do not fit the sixteen cells of a single: one digit fewer does.
    EXPECT_EQ(ViewText(tenth, bvmFloat32), "0.10000000149012");
    EXPECT_EQ(ViewText(BytesOf(3.4028234663852886e38f), bvmFloat32, false), "3.40282346638529E38");
    // Nineteen characters have to shrink to sixteen. The exponent must stay, so three digits go,
    // and the digits are rounded: ...638529 becomes ...639.
    EXPECT_EQ(ViewText(BytesOf(3.4028234663852886e38f), bvmFloat32), "3.40282346639E38");
    // The sign takes a cell of its own, which leaves room for only ten digits.
    EXPECT_EQ(ViewText(BytesOf(-1.17549435e-38f), bvmFloat32), "-1.175494351E-38");
    const std::string row = ViewText(BytesOf(std::array<float, 4> { 0.1f, -3.3e-7f, 1.0f, 7e30f }), bvmFloat32);
    // Four values of 16 cells. One text that is too long would push all later values out of their
    // columns, so the third is then looked up at 2 x 16 = 32.
    ASSERT_EQ(row.size(), 64u);
    EXPECT_EQ(row.substr(32, 16), Blanks(15) + "1");
}

TEST_F(ValueFormatTest, FloatTextsUseTheDecimalSeparator)
{
    SetDecimalSeparator(u',');
    // Only the separator changes; no grouping is added to the thousands.
    EXPECT_EQ(ViewText(BytesOf(1234.5), bvmFloat64, false), "1234,5");
    EXPECT_EQ(ViewText(BytesOf(1.5e-5), bvmFloat64, false), "1,5E-5");
    EXPECT_EQ(ViewText(BytesOf(0.5f), bvmFloat32, false), "0,5");
    SetDecimalSeparator(0);
    EXPECT_EQ(DecimalSeparator(), u'.') << "back to the separator of the C locale the tests run in";
    // A separator outside ASCII takes one UTF-16 unit like the point, so the result is compared
    // before any conversion to UTF-8.
    SetDecimalSeparator(u'\u066B');
    EXPECT_EQ(BytesToViewText(BytesOf(0.5).data(), 8, DefaultValueMetric(bvmFloat64), bvmFloat64, false), u"0\u066B5");
}

TEST_F(ValueFormatTest, NoValueRaisesATrapAndTheCallersMaskSurvives)
{
    // Flags must be cleared before the traps are enabled: on the x87 unit a flag still pending
    // from earlier code would trap at the next floating-point instruction.
    feclearexcept(FE_ALL_EXCEPT);
    // Returns the traps that were enabled before, which are needed for the restore below. From
    // here on any exception in the formatting ends the test process with a signal instead of a
    // failed check.
    const int enabled = feenableexcept(FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INEXACT);
    const int before = fegetexcept();
    // Signalling NaNs are given as integer bit patterns, because loading one as a floating-point
    // value could already raise the exception or make it quiet.
    std::vector<Bytes> inputs = { BytesOf(0x7F800001u), BytesOf(0x7FF0000000000001ull), BytesOf(5e-324), BytesOf(1e300),
        Extended(0x8000000000000001ull, 0x7FFF), Extended(0x8000000000000001ull, 0x0001),
        Extended(0xFFFFFFFFFFFFFFFFull, 0x7FFE), Extended(0x8000000000000001ull, 0x3BF0) };
    std::string texts;
    // Every input is read in all three modes, so the data is also cut into pieces of the wrong
    // size: ten bytes give two full singles and a short one of two bytes.
    for (const Bytes& b : inputs)
        for (TByteViewMode mode : { bvmFloat32, bvmFloat64, bvmFloat80 })
            texts += ViewText(b, mode);
    // The mask and the flags are read before anything else runs, and checked only after the traps
    // are off, so that the test framework's own arithmetic can neither change them nor trap.
    const int after = fegetexcept();
    const int flags = fetestexcept(FE_ALL_EXCEPT);
    // Everything is disabled first, because feenableexcept only adds to the enabled set and cannot
    // take traps away.
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(enabled);
    EXPECT_EQ(after, before);
    EXPECT_EQ(flags, 0) << "flags raised while formatting must not be left pending under enabled traps";
    // Shows that a signalling extended value really went through the formatting above.
    EXPECT_NE(texts.find("SNaN"), std::string::npos);
}

TEST_F(ValueFormatTest, OtherCellCountsFillToTheirOwnWidth)
{
    const Bytes b = { 0xFF, 0x7F, 0x80 };
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 3, TValueMetric { 3, 1 }, bvmUInt8)), "255127128");
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 3, TValueMetric { 6, 1 }, bvmInt8)), "    -1   127  -128");
    // A cell count that is too small never cuts an integer: 127 and -128 keep all their characters
    // and the row grows longer.
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 3, TValueMetric { 2, 1 }, bvmInt8)), "-1127-128");
    // The cell count may exceed the digits of the value size; two bytes FF 7F give 7FFF and two
    // zeros before it.
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 2, TValueMetric { 6, 2 }, bvmHex16)), "007FFF");
}

TEST_F(ValueFormatTest, MalformedShapesNeitherHangNorReadPastTheirBuffer)
{
    const Bytes b(24, 0x11);
    // A value size of 0 would never advance through the data. The text shows steps of two bytes,
    // the size of the mode: one full value and a short one.
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 3, TValueMetric { 4, 0 }, bvmHex16)), "11110011");
    // The values start 12 bytes apart, but each reads no more than the 8 bytes a 64-bit number
    // holds: 24 / 12 = 2 values of 16 digits.
    EXPECT_EQ(ToUtf8(BytesToViewText(b.data(), 24, TValueMetric { 2, 12 }, bvmHex64, false)),
        "11111111111111111111111111111111");
}

TEST(BytesToHexTextTest, WritesUpperCasePairsInOrderOrInverted)
{
    const uint8_t b[] = { 0x01, 0x2F, 0xAB };
    EXPECT_EQ(BytesToHexText(b, 3), u"012FAB");
    // Whole bytes change places, while the two digits of each byte keep their order.
    EXPECT_EQ(BytesToHexText(b, 3, true), u"AB2F01");
    // The inverted order starts from the last byte, which does not exist when the count is 0.
    EXPECT_EQ(BytesToHexText(b, 0, true), u"");
}

TEST(IsColorDarkTest, WeightedBrightnessOf130IsTheLastDarkValue)
{
    EXPECT_TRUE(IsColorDark(RGB(130, 130, 130)));
    EXPECT_FALSE(IsColorDark(RGB(131, 131, 131)));
    // The channels are weighted, so even full red or full blue alone stays dark, while green alone
    // can become light.
    EXPECT_TRUE(IsColorDark(RGB(255, 0, 0)));
    EXPECT_TRUE(IsColorDark(RGB(0, 0, 255)));
    // 59 x 221 = 13039 -> 130; 59 x 222 = 13098 -> 130; 59 x 223 = 13157 -> 131.
    EXPECT_TRUE(IsColorDark(RGB(0, 222, 0)));
    // The division drops the remainder: 130.98 still counts as 130, and 223 is the first light
    // green.
    EXPECT_FALSE(IsColorDark(RGB(0, 223, 0)));
    EXPECT_FALSE(IsColorDark(RGB(255, 255, 255)));
}

TEST(ByteViewModeNamesTest, NamesAreIndexedByMode)
{
    // The table has to follow the order of the enumeration. An entry added to only one of them
    // shifts the later names, which these samples would show.
    EXPECT_EQ(std::u16string(ByteViewModeNames[size_t(bvmHex8)]), u"Hex Byte (8-bit)");
    EXPECT_EQ(std::u16string(ByteViewModeNames[size_t(bvmUInt64)]), u"Unsigned Long Long (64-bit)");
    EXPECT_EQ(std::u16string(ByteViewModeNames[size_t(bvmFloat80)]), u"Long Double (80-bit)");
    EXPECT_EQ(std::u16string(ByteViewModeNames[size_t(bvmAddress)]), u"Address");
}
