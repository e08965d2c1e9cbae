// The data inspector: every field's reading of byte patterns in both byte orders, values cut by
// the end of the data, and typed values turned into bytes with their refusals.
#include "view/TCharEncoder.h"
#include "view/TDataInspector.h"

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using enum TInspectorField;
using TBytes = std::vector<uint8_t>;

class DataInspectorTest : public ::testing::Test
{
protected:
    // Fixes the separator to a point, so the expected texts do not depend on the machine's
    // regional settings. TearDown sets it to 0, so a test that switches to a comma does not affect
    // the next one.
    void SetUp() override { SetDecimalSeparator(u'.'); }
    void TearDown() override { SetDecimalSeparator(0); }

    // Sets both data and byte order on each call, so no earlier case leaks into the result. The
    // text is made while ABytes is still alive, which allows callers to pass a temporary list. The
    // byte order stays set on the inspector afterwards, and a Parse that follows uses it.
    std::u16string Read(const TBytes& ABytes, TInspectorField AField, bool ABigEndian = false)
    {
        FInspector.SetData(ABytes.data(), int32_t(ABytes.size()));
        FInspector.SetBigEndian(ABigEndian);
        return FInspector.Text(AField);
    }

    TDataInspector FInspector;
};

// Bytes may be longer than the field needs: a field reads from the start and ignores the rest, so
// one pattern can serve several widths.
struct TReadCase {
    TBytes Bytes;
    TInspectorField Field;
    bool BigEndian;
    std::u16string Expected;
};

// All eight bytes differ and all have the top bit set, so a wrong width, order or sign gives a
// different number.
const TBytes Descending = { 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8 };

} // namespace

TEST_F(DataInspectorTest, IntegersReadInBothByteOrders)
{
    // The first two bytes, FF FE, show the scheme: little-endian they form 0xFEFF, which is 65279
    // unsigned and -257 signed; big-endian they form 0xFFFE, which is 65534 and -2. For the
    // one-byte fields the order makes no difference.
    const TReadCase cases[] = {
        { Descending, ifInt8, false, u"-1" },
        { Descending, ifUInt8, true, u"255" },
        { Descending, ifInt16, false, u"-257" },
        { Descending, ifInt16, true, u"-2" },
        { Descending, ifUInt16, false, u"65279" },
        { Descending, ifUInt16, true, u"65534" },
        { Descending, ifInt32, false, u"-50462977" },
        { Descending, ifInt32, true, u"-66052" },
        { Descending, ifUInt32, false, u"4244504319" },
        { Descending, ifUInt32, true, u"4294901244" },
        { Descending, ifInt64, false, u"-506097522914230529" },
        { Descending, ifInt64, true, u"-283686952306184" },
        { Descending, ifUInt64, false, u"17940646550795321087" },
        { Descending, ifUInt64, true, u"18446460386757245432" },
        { { 0x00, 0x00, 0x00, 0x80 }, ifInt32, false, u"-2147483648" },
        { { 0x7F }, ifInt8, false, u"127" },
        { { 0xA5 }, ifBinary, false, u"10100101" },
    };
    for (const TReadCase& c : cases)
        EXPECT_EQ(Read(c.Bytes, c.Field, c.BigEndian), c.Expected)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << (c.BigEndian ? " BE" : " LE");
}

TEST_F(DataInspectorTest, FloatsReadAsTheViewWritesThem)
{
    // The 80-bit format stores its leading 1 as a real bit, the 0x80 in the eighth byte of the
    // little-endian cases. With a normal exponent and that bit clear the value is reported as
    // Invalid. Its special values also have wordings of their own: Infinity and QNaN where the
    // smaller formats give INF and NAN. For the 16-bit maximum, 0x7BFF means (1 + 1023/1024) *
    // 2^15 = 65504.
    const TReadCase cases[] = {
        { { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }, ifFloat64, false, u"1" },
        { { 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 }, ifFloat64, true, u"1.5" },
        { { 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF }, ifFloat64, false, u"-0.1" },
        { { 0, 0, 0, 0, 0, 0, 0xF8, 0x7F }, ifFloat64, false, u"NAN" },
        { { 0, 0, 0, 0, 0, 0, 0xF0, 0xFF }, ifFloat64, false, u"-INF" },
        { { 1, 0, 0, 0, 0, 0, 0, 0 }, ifFloat64, false, u"4.94065645841247E-324" }, // smallest subnormal
        { { 0xC0, 0x20, 0x00, 0x00 }, ifFloat32, true, u"-2.5" },
        { { 0x00, 0x00, 0x20, 0xC0 }, ifFloat32, false, u"-2.5" },
        { { 0x01, 0x00, 0x80, 0x7F }, ifFloat32, false, u"NAN" }, // signalling
        { { 0x00, 0x3C }, ifFloat16, false, u"1" }, { { 0x3C, 0x00 }, ifFloat16, true, u"1" },
        { { 0xFF, 0x7B }, ifFloat16, false, u"65504" },
        { { 0x01, 0x00 }, ifFloat16, false, u"5.96046447754E-8" }, // smallest subnormal, in the cells of a single
        { { 0x00, 0xFC }, ifFloat16, false, u"-INF" }, { { 0x00, 0x7E }, ifFloat16, false, u"NAN" },
        { { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F }, ifFloat80, false, u"1" },
        { { 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 }, ifFloat80, true, u"1" },
        { { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F }, ifFloat80, false, u"Infinity" },
        { { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF }, ifFloat80, false, u"Neg Infinity" },
        { { 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F }, ifFloat80, false, u"QNaN" },
        { { 1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F }, ifFloat80, false, u"SNaN" },
        { { 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x3F }, ifFloat80, false, u"Invalid" }, // unnormal
        { { 0xDE, 0xAD, 0xBE, 0xEF, 0xCA, 0xFE, 0xBA, 0xBE, 0x08, 0x09 }, ifFloat80, false,
            u"2.39961228486537E-4236" }, // a normal value far below the doubles
        { { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, ifFloat80, false, u"3.64519953188247E-4951" }, // smallest denormal
        { { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, ifFloat80, true,
            u"-1.18973149535723E4932" }, // largest negative, big-endian
    };
    for (const TReadCase& c : cases)
        EXPECT_EQ(Read(c.Bytes, c.Field, c.BigEndian), c.Expected)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << (c.BigEndian ? " BE" : " LE");
}

TEST_F(DataInspectorTest, FloatTextsFollowTheDecimalSeparator)
{
    // The separator is shared, not a property of one inspector: the newly built inspector below
    // parses the comma as well.
    SetDecimalSeparator(u',');
    EXPECT_EQ(Read({ 0, 0, 0, 0, 0, 0, 0xF8, 0x3F }, ifFloat64), u"1,5");
    EXPECT_EQ(TDataInspector().Parse(ifFloat32, u"1,5"), (TBytes { 0, 0, 0xC0, 0x3F }));
}

TEST_F(DataInspectorTest, TimesReadAsUtcDatesBefore1970AndPast2038)
{
    // The DOS value packs a time word and a date word. 0x6DAF splits into 13 hours, 45 minutes and
    // 15 units of two seconds; 0x586F into 44 years after 1980, month 3 and day 15. The 64-bit
    // Unix case is 2^32 seconds, just past the unsigned 32-bit range. File times count steps of
    // 100 ns from 1601, so a value of 1 shows in the seventh decimal, and a zero fraction is not
    // written.
    const TReadCase cases[] = {
        { { 0, 0, 0, 0 }, ifUnixTime32, false, u"1970-01-01 00:00:00" },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, ifUnixTime32, false, u"1969-12-31 23:59:59" },
        { { 0x7F, 0xFF, 0xFF, 0xFF }, ifUnixTime32, true, u"2038-01-19 03:14:07" },
        { { 0x00, 0x00, 0x00, 0x80 }, ifUnixTime32, false, u"1901-12-13 20:45:52" },
        { { 0, 0, 0, 0, 1, 0, 0, 0 }, ifUnixTime64, false, u"2106-02-07 06:28:16" },
        { { 0, 0, 0, 1, 0, 0, 0, 0 }, ifUnixTime64, true, u"2106-02-07 06:28:16" },
        { { 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }, ifUnixTime64, true, u"-292277022657-01-27 08:29:52" },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F }, ifUnixTime64, false, u"292277026596-12-04 15:30:07" },
        { { 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01 }, ifFileTime, false, u"1970-01-01 00:00:00" },
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, ifFileTime, false, u"1601-01-01 00:00:00" },
        { { 0, 0, 0, 0, 0, 0, 0, 1 }, ifFileTime, true, u"1601-01-01 00:00:00.0000001" },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, ifFileTime, false, u"60056-05-28 05:36:10.9551615" },
        { { 0xAF, 0x6D, 0x6F, 0x58 }, ifDosDateTime, false, u"2024-03-15 13:45:30" },
        { { 0x58, 0x6F, 0x6D, 0xAF }, ifDosDateTime, true, u"2024-03-15 13:45:30" },
        { { 0, 0, 0, 0 }, ifDosDateTime, false, u"Invalid" }, // month 0
        { { 0x00, 0x00, 0x5D, 0x02 }, ifDosDateTime, false, u"Invalid" }, // 1981-02-29
    };
    for (const TReadCase& c : cases)
        EXPECT_EQ(Read(c.Bytes, c.Field, c.BigEndian), c.Expected)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << (c.BigEndian ? " BE" : " LE");
    // The counterpart of the refused 1981-02-29: date word 0x005D has year 0, month 2 and day 29,
    // and 1980 is a leap year.
    EXPECT_EQ(Read({ 0x00, 0x00, 0x5D, 0x00 }, ifDosDateTime), u"1980-02-29 00:00:00");
}

TEST_F(DataInspectorTest, CodePointsAndGuidRead)
{
    // Sixteen different bytes reveal the grouping. The byte order affects the first three groups
    // only; the last eight bytes keep their stored order either way.
    const TBytes guid
        = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF };
    // A control character such as U+000A gives its number without the character. Code points above
    // U+FFFF get six digits. The surrogates D83D and DE00 combine as 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. Malformed sequences whose bytes are all present read as Invalid, not as the
    // dash for missing data.
    const TReadCase cases[] = {
        { { 0x41 }, ifUtf8, false, u"U+0041 A" },
        { { 0x0A }, ifUtf8, false, u"U+000A" },
        { { 0xE2, 0x82, 0xAC }, ifUtf8, false, u"U+20AC \u20AC" },
        { { 0xF0, 0x9F, 0x98, 0x80 }, ifUtf8, false, u"U+01F600 \U0001F600" },
        { { 0xC0, 0x80 }, ifUtf8, false, u"Invalid" }, // overlong
        { { 0xED, 0xA0, 0x80 }, ifUtf8, false, u"Invalid" }, // a surrogate
        { { 0xE2, 0x41, 0xAC }, ifUtf8, false, u"Invalid" },
        { { 0x80 }, ifUtf8, false, u"Invalid" },
        { { 0xAC, 0x20 }, ifUtf16, false, u"U+20AC \u20AC" },
        { { 0x20, 0xAC }, ifUtf16, true, u"U+20AC \u20AC" },
        { { 0x3D, 0xD8, 0x00, 0xDE }, ifUtf16, false, u"U+01F600 \U0001F600" },
        { { 0xD8, 0x3D, 0xDE, 0x00 }, ifUtf16, true, u"U+01F600 \U0001F600" },
        { { 0x00, 0xDC, 0x41, 0x00 }, ifUtf16, false, u"Invalid" }, // lone low surrogate
        { { 0x3D, 0xD8, 0x41, 0x00 }, ifUtf16, false, u"Invalid" }, // high surrogate without its pair
        { guid, ifGuid, false, u"{33221100-5544-7766-8899-AABBCCDDEEFF}" },
        { guid, ifGuid, true, u"{00112233-4455-6677-8899-AABBCCDDEEFF}" },
    };
    for (const TReadCase& c : cases)
        EXPECT_EQ(Read(c.Bytes, c.Field, c.BigEndian), c.Expected)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << (c.BigEndian ? " BE" : " LE");
}

TEST_F(DataInspectorTest, CharacterFollowsTheEncoder)
{
    TCharEncoder encoder(nullptr);
    encoder.SetEncodeType(TCharEncoderType::cetCodePage);
    encoder.SetCodePage(1251);
    // The encoder is switched to UTF-8 after this call without being set again, so the inspector
    // must consult it at each reading instead of keeping a copy of its settings.
    FInspector.SetEncoder(&encoder);
    EXPECT_EQ(Read({ 0xC0 }, ifChar), u"\u0410");
    encoder.SetEncodeType(TCharEncoderType::cetUTF8);
    EXPECT_EQ(Read({ 0xE2, 0x82, 0xAC }, ifChar), u"\u20AC");
    // Detaches the encoder, which is local to this test while the inspector belongs to the
    // fixture. It also covers reading a character with no encoder at all.
    FInspector.SetEncoder(nullptr);
    EXPECT_EQ(Read({ 0x41 }, ifChar), u"A");
}

TEST_F(DataInspectorTest, ValuesCutByTheEndOfTheDataShowADash)
{
    // With three bytes left, fields of four or more must show the dash and the smaller ones must
    // not. E2 asks for three bytes and has them, so the wrong third byte, 41, makes the UTF-8
    // field invalid instead of cut.
    const TBytes last3 = { 0xE2, 0x82, 0x41 };
    // Walks the whole enumeration by number, so a newly added field is covered without a change
    // here.
    for (int f = 0; f < InspectorFieldCount; ++f) {
        const auto field = TInspectorField(f);
        const std::u16string text = Read(last3, field);
        if (TDataInspector::FieldSize(field) > 3)
            EXPECT_EQ(text, TDataInspector::NoValueText) << ToUtf8(TDataInspector::FieldName(field));
        else
            EXPECT_NE(text, TDataInspector::NoValueText) << ToUtf8(TDataInspector::FieldName(field));
    }
    // Code points whose lead byte asks for more than is left are cut too.
    EXPECT_EQ(Read({ 0xF0, 0x9F, 0x98 }, ifUtf8), TDataInspector::NoValueText);
    // Little-endian these bytes are 0xD83D, a high surrogate that needs two more bytes. The F0
    // above likewise asks for four bytes and finds three.
    EXPECT_EQ(Read({ 0x3D, 0xD8 }, ifUtf16), TDataInspector::NoValueText);
    EXPECT_EQ(Read({}, ifUInt8), TDataInspector::NoValueText);
}

namespace
{

// The reverse of TReadCase: typed text goes in, and Expected holds the bytes in the order they
// would be stored.
struct TParseCase {
    TInspectorField Field;
    std::u16string Text;
    bool BigEndian;
    TBytes Expected;
};

// Message is the complete wording the user sees, in UTF-8, so a change to any refusal text must be
// repeated here.
struct TRefusalCase {
    TInspectorField Field;
    std::u16string Text;
    std::string Message;
};

} // namespace

TEST_F(DataInspectorTest, ParseWritesTheFieldsBytesInTheChosenOrder)
{
    // Besides the byte order, the cases fix what typing may vary: blanks around a number, a 0x
    // prefix, a leading plus, fewer than eight binary digits, and a GUID in lower case without
    // braces or hyphens. A number too small for the format becomes zero instead of being refused:
    // half the smallest 16-bit subnormal is about 3e-8, so 1e-8 rounds down.
    const TParseCase cases[] = {
        { ifInt8, u"-128", false, { 0x80 } },
        { ifInt8, u" 127 ", false, { 0x7F } },
        { ifUInt8, u"0xff", false, { 0xFF } },
        { ifInt16, u"-2", true, { 0xFF, 0xFE } },
        { ifUInt16, u"0x1234", false, { 0x34, 0x12 } },
        { ifUInt16, u"0x1234", true, { 0x12, 0x34 } },
        { ifInt32, u"-2", false, { 0xFE, 0xFF, 0xFF, 0xFF } },
        { ifUInt32, u"+4294967295", true, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { ifInt64, u"-9223372036854775808", false, { 0, 0, 0, 0, 0, 0, 0, 0x80 } },
        { ifUInt64, u"18446744073709551615", false, TBytes(8, 0xFF) },
        { ifUInt64, u"1", true, { 0, 0, 0, 0, 0, 0, 0, 1 } },
        { ifFloat16, u"65504", false, { 0xFF, 0x7B } },
        { ifFloat16, u"1", true, { 0x3C, 0x00 } },
        { ifFloat16, u"1e-8", false, { 0x00, 0x00 } }, // below half the smallest subnormal
        { ifFloat32, u"1.5", false, { 0, 0, 0xC0, 0x3F } },
        { ifFloat32, u"1.5", true, { 0x3F, 0xC0, 0, 0 } },
        { ifFloat32, u"-inf", false, { 0, 0, 0x80, 0xFF } },
        { ifFloat64, u"-0.1", false, { 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF } },
        { ifFloat64, u"4.94065645841247E-324", false, { 1, 0, 0, 0, 0, 0, 0, 0 } },
        { ifFloat64, u"nan", true, { 0x7F, 0xF8, 0, 0, 0, 0, 0, 0 } },
        { ifFloat80, u"1", false, { 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F } },
        { ifFloat80, u"-2", true, { 0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0 } },
        { ifBinary, u"101", false, { 0x05 } },
        { ifUnixTime32, u"1969-12-31 23:59:59", false, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { ifUnixTime64, u"2106-02-07 06:28:16", false, { 0, 0, 0, 0, 1, 0, 0, 0 } },
        { ifFileTime, u"1601-01-01 00:00:00.0000001", true, { 0, 0, 0, 0, 0, 0, 0, 1 } },
        { ifFileTime, u"1970-01-01 00:00:00", false, { 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01 } },
        { ifDosDateTime, u"2024-03-15 13:45:30", false, { 0xAF, 0x6D, 0x6F, 0x58 } },
        { ifGuid, u"{00112233-4455-6677-8899-AABBCCDDEEFF}", false,
            { 0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF } },
        { ifGuid, u"00112233445566778899aabbccddeeff", true,
            { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF } },
    };
    for (const TParseCase& c : cases) {
        // Parse takes its byte order from the inspector but needs no data: SetData is not called
        // in this test.
        FInspector.SetBigEndian(c.BigEndian);
        EXPECT_EQ(FInspector.Parse(c.Field, c.Text), c.Expected)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << " " << ToUtf8(c.Text);
    }
}

TEST_F(DataInspectorTest, ParseRefusesWhatIsNoValueOfTheField)
{
    // Two kinds of refusal: text that cannot be read is quoted, while a readable value beyond the
    // field is named together with the permitted range. The limit applies after rounding: 65520
    // lies halfway between 65504 and 65536 and would round to infinity, so Float16 refuses it.
    // -1e400 exceeds even a double and must still be reported as out of range. A comma is refused
    // because the fixture set a point.
    const TRefusalCase cases[] = {
        { ifInt8, u"128", "128 is out of range: Int8 takes -128 to 127" },
        { ifInt8, u"-129", "-129 is out of range: Int8 takes -128 to 127" },
        { ifUInt16, u"-1", "-1 is out of range: UInt16 takes 0 to 65535" },
        { ifUInt64, u"18446744073709551616",
            "18446744073709551616 is out of range: UInt64 takes 0 to 18446744073709551615" },
        { ifInt32, u"12a", "\"12a\" is not an integer" },
        { ifInt32, u"--1", "\"--1\" is not an integer" },
        { ifInt32, u"0x", "\"0x\" is not an integer" },
        { ifUInt8, u"\u0661", "\"\u0661\" is not a valid value" }, // an Arabic-Indic digit
        { ifFloat32, u"1e39", "1e39 is out of range: Float32 takes magnitudes up to 3.40282e+38" },
        { ifFloat16, u"65520", "65520 is out of range: Float16 takes magnitudes up to 65504" },
        { ifFloat16, u"-1e400", "-1e400 is out of range: Float16 takes magnitudes up to 65504" },
        { ifFloat64, u"1e309", "1e309 is out of range: Float64 takes magnitudes up to 1.79769e+308" },
        { ifFloat80, u"1e5000", "1e5000 is out of range: Float80 takes magnitudes up to 1.18973e+4932" },
        { ifFloat64, u"1.5.1", "\"1.5.1\" is not a number" },
        { ifFloat64, u"0x1p3", "\"0x1p3\" is not a number" },
        { ifFloat64, u"1,5", "\"1,5\" is not a number" },
        { ifBinary, u"102", "\"102\" is not a byte in binary: up to eight digits 0 and 1" },
        { ifBinary, u"100000000", "\"100000000\" is not a byte in binary: up to eight digits 0 and 1" },
        { ifUnixTime32, u"2038-01-19 03:14:08",
            "2038-01-19 03:14:08 is out of range: Unix time (32-bit) takes "
            "1901-12-13 20:45:52 to 2038-01-19 03:14:07" },
        { ifUnixTime64, u"2023-02-29 00:00:00",
            "\"2023-02-29 00:00:00\" is not a date and time as YYYY-MM-DD hh:mm:ss" },
        { ifDosDateTime, u"2024-03-15 13:45:31", "\"2024-03-15 13:45:31\" is not a DOS time: its seconds are even" },
        { ifDosDateTime, u"1979-12-31 23:59:58",
            "1979-12-31 23:59:58 is out of range: DOS date/time takes "
            "1980-01-01 00:00:00 to 2107-12-31 23:59:58" },
        { ifGuid, u"{0011}",
            "\"{0011}\" is not a GUID: 32 hexadecimal digits as {00112233-4455-6677-8899-AABBCCDDEEFF}" },
        { ifChar, u"A", "Character cannot be edited here" },
        { ifInt16, u"   ", "Enter a value" },
    };
    for (const TRefusalCase& c : cases)
        EXPECT_EQ(MessageOf<EInspectorInput>([&] { FInspector.Parse(c.Field, c.Text); }), c.Message)
            << ToUtf8(TDataInspector::FieldName(c.Field)) << " " << ToUtf8(c.Text);
}

TEST_F(DataInspectorTest, ExactFieldsReadBackWhatTheyParse)
{
    // Integer, time, binary and GUID texts name their bytes exactly: reading and typing them agree.
    const TBytes pattern
        = { 0x5A, 0x17, 0x6F, 0x58, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B };
    // Floating-point fields stay out of this list. Their texts are rounded, to 15 digits for a
    // double in the cases above, and that is too few to name every bit pattern.
    for (bool bigEndian : { false, true }) {
        for (TInspectorField field : { ifInt8, ifUInt8, ifInt16, ifUInt16, ifInt32, ifUInt32, ifInt64, ifUInt64,
                 ifBinary, ifUnixTime32, ifFileTime, ifGuid }) {
            // Read also leaves bigEndian set on the inspector, and the Parse below relies on it to
            // write the bytes back in the same order.
            const std::u16string text = Read(pattern, field, bigEndian);
            // The bytes are expected exactly as stored, whichever order was used, because reading
            // and parsing both apply it and the two cancel out.
            const TBytes expected(pattern.begin(), pattern.begin() + TDataInspector::FieldSize(field));
            EXPECT_EQ(FInspector.Parse(field, text), expected)
                << ToUtf8(TDataInspector::FieldName(field)) << " " << ToUtf8(text);
        }
    }
}

TEST(HalfPrecisionTest, ConvertsBothWaysWithRoundingToEven)
{
    struct Case {
        float Value;
        uint16_t Half;
    };
    // Every value here has an exact half, so both directions can be compared for equality. 0x0400
    // is the smallest normal half, 2^-14, and 0x0001 the smallest subnormal, 2^-24.
    for (const Case& c : { Case { 1.0f, 0x3C00 }, Case { -2.0f, 0xC000 }, Case { 65504.0f, 0x7BFF },
             Case { 6.103515625e-05f, 0x0400 }, Case { 5.9604645e-08f, 0x0001 }, Case { 0.0f, 0x0000 } }) {
        EXPECT_EQ(FloatToHalf(c.Value), c.Half) << c.Value;
        EXPECT_EQ(HalfToFloat(c.Half), c.Value) << c.Half;
    }
    // 1 + 2^-11 lies halfway between 1 and the next half: it goes to the even one, 1.
    EXPECT_EQ(FloatToHalf(1.0f + 0.00048828125f), 0x3C00);
    // Halfway between 0x3C01 and 0x3C02, where the even neighbour is the upper one. Together with
    // the case above this rules out both cutting off and always rounding halves up.
    EXPECT_EQ(FloatToHalf(1.0f + 3 * 0.00048828125f), 0x3C02);
    // Halfway between 65504 and 65536, which is past the largest half: the tie goes to infinity,
    // 0x7C00. The conversion itself does not refuse; Parse turns the same number into a range
    // error.
    EXPECT_EQ(FloatToHalf(65520.0f), 0x7C00);
}
