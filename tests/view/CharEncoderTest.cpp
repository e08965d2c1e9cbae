// The character encoder: one cell per byte in every encoding, typed characters to bytes,
// display names, silent refusal of unknown code pages, and the owner's notifications.
#include "view/TCharEncoder.h"

#include <gtest/gtest.h>

namespace
{

using Bytes = std::vector<uint8_t>;
using Type = TCharEncoderType;

// Feeds byte rows and single characters to an encoder and compares the cells, bytes and display
// names with tables, while an owner that counts its calls shows which setters notify. Choosing a
// code page or name and putting it in use are separate steps: the value is stored by its own
// setter and takes effect once the encode type selects it. Tests that count notifications after
// some setup therefore zero the counter first. The ANSI code page is a process-wide setting, so
// the tests that override it also clear it.
struct RecordingOwner : ICharEncoderOwner {
    int Changes = 0;
    void EncoderChanged() override { ++Changes; }
};

class CharEncoderTest : public ::testing::Test
{
protected:
    // Pins the page behind the default encoding, so the expected characters do not depend on the
    // locale of the machine.
    void SetUp() override { SetSystemAnsiCodePage(1252); }
    // Zero drops the override, which would otherwise carry over into later tests in the same
    // process.
    void TearDown() override { SetSystemAnsiCodePage(0); }

    RecordingOwner Owner;
    // Declared after Owner, whose address it is given, so it is destroyed before the owner is.
    TCharEncoder Encoder { &Owner };
};

// Two digits and a space per byte, so { 0x41, 0x00 } becomes "41 00 ". It labels failing rows and
// also serves to compare encoded bytes, which makes a mismatch readable.
std::string Hex(const Bytes& b)
{
    std::string s;
    for (uint8_t x : b)
        s += Format("%02X ", x);
    return s;
}

} // namespace

TEST_F(CharEncoderTest, EncodeBuffGivesOneCellPerByteInEveryEncoding)
{
    struct Case {
        Type EncodeType;
        Bytes In;
        std::u16string Expected;
    };
    // Each expected string is as long as its input. A character of several bytes stands in the
    // cell of its first byte and dots fill the rest, so E2 82 AC 41 gives the euro sign, two dots
    // and A. Dots also stand for control characters, broken or cut sequences, and characters that
    // do not fit one 16-bit cell, such as the four-byte F0 9F 98 80.
    const Case cases[] = {
        { Type::cetAnsi, { 0x41, 0x00, 0x0A, 0x7F, 0x20 }, u"A..\u007F " },
        { Type::cetAnsi, { 0x80, 0x81, 0xE9 }, u"\u20AC.\u00E9" }, // 0x81 has no character in 1252
        { Type::cetAscii, { 0x41, 0x80, 0xFF }, u"A.." },
        { Type::cetUnicode, { 0x48, 0x00, 0x49, 0x00 }, u"H.I." },
        { Type::cetUnicode, { 0x48, 0x00, 0x49 }, u"H.." },
        { Type::cetUnicode, { 0x00, 0xF0, 0x1F, 0x00 }, u"...." }, // private use and control
        // A surrogate pair cannot sit in one cell; the walk keeps to even offsets after it.
        { Type::cetUnicode, { 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00 }, u"....A." },
        { Type::cetBigEndianUnicode, { 0x00, 0x48 }, u"H." },
        { Type::cetUTF8, { 0xE2, 0x82, 0xAC, 0x41 }, u"\u20AC..A" },
        { Type::cetUTF8, { 0xF0, 0x9F, 0x98, 0x80 }, u"...." },
        { Type::cetUTF8, { 0x41, 0xC3 }, u"A." },
        // Broken bytes near the end of the row do not hide the character after them.
        { Type::cetUTF8, { 0xC3, 0xA9, 0xFF, 0x80, 0x42 }, u"\u00E9...B" },
        { Type::cetUTF8, { 0x80, 0x42 }, u".B" },
        { Type::cetUTF8, {}, u"" },
        { Type::cetUTF7, { 0x41, 0x42, 0x2B }, u"AB." },
    };
    for (const Case& c : cases) {
        Encoder.SetEncodeType(c.EncodeType);
        EXPECT_EQ(Encoder.EncodeBuff(c.In), c.Expected) << "type " << int(c.EncodeType) << " bytes " << Hex(c.In);
    }
}

TEST_F(CharEncoderTest, CodePagesDecodeThroughTheirOwnCharacterSets)
{
    struct Case {
        int32_t CodePage;
        Bytes In;
        std::u16string Expected;
    };
    // The 54936 row holds one character of four bytes, so its three trailing cells are dots and
    // the A lands in the fifth cell.
    const Case cases[] = {
        { 1251, { 0xC6, 0x41 }, u"\u0416A" },
        { 932, { 0x82, 0xA0, 0x41 }, u"\u3042.A" },
        { 932, { 0x41, 0x82 }, u"A." }, // a lead byte cut at the end of the row
        { 932, { 0x80, 0x41 }, u".A" }, // no character starts with 0x80
        { 54936, { 0x81, 0x30, 0x84, 0x38, 0x41 }, u"\u00A9...A" },
        { 20866, { 0xE1 }, u"\u0410" },
    };
    for (const Case& c : cases) {
        Encoder.SetCodePage(c.CodePage);
        Encoder.SetEncodeType(Type::cetCodePage);
        // A refused page is dropped silently and the previous one stays, so without this stop the
        // row would be decoded in the wrong page and the failure would mislead.
        ASSERT_EQ(Encoder.CodePage(), c.CodePage);
        EXPECT_EQ(Encoder.EncodeBuff(c.In), c.Expected) << "code page " << c.CodePage << " bytes " << Hex(c.In);
    }
}

TEST_F(CharEncoderTest, EncodeCharGivesTheBytesOfTheCurrentEncodingOrItsReplacement)
{
    struct Case {
        Type EncodeType;
        char16_t Char;
        Bytes Expected;
    };
    // A lone surrogate has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD; the euro sign,
    // missing from ASCII, becomes a question mark. In UTF-7 the 16 bits of 20AC split into the
    // six-bit values 8, 10 and 48 (the last padded with two zero bits), which are the base64
    // letters I, K and w between + and -.
    const Case cases[] = {
        { Type::cetUnicode, u'A', { 0x41, 0x00 } },
        { Type::cetBigEndianUnicode, u'A', { 0x00, 0x41 } },
        { Type::cetUTF8, u'A', { 0x41 } },
        { Type::cetUTF8, u'\u20AC', { 0xE2, 0x82, 0xAC } },
        { Type::cetUTF8, char16_t(0xD800), { 0xEF, 0xBF, 0xBD } },
        { Type::cetUTF7, u'\u20AC', { '+', 'I', 'K', 'w', '-' } },
        { Type::cetAnsi, u'\u20AC', { 0x80 } },
        { Type::cetAscii, u'\u20AC', { '?' } },
    };
    for (const Case& c : cases) {
        Encoder.SetEncodeType(c.EncodeType);
        EXPECT_EQ(Hex(Encoder.EncodeChar(c.Char)), Hex(c.Expected)) << "type " << int(c.EncodeType);
    }
}

// The number is padded to five places and followed by a space, so 874 has three spaces before the
// bracket, 1252 two and 65001 one.
TEST_F(CharEncoderTest, DisplayNamesPadTheNumberAndDescribeTheEncoding)
{
    EXPECT_EQ(Encoder.DisplayName(), u"1252  (ANSI - Latin I)");
    const std::pair<Type, std::u16string> named[] = {
        { Type::cetUnicode, u"1200  (Unicode)" },
        { Type::cetBigEndianUnicode, u"1201  (Unicode - Big-Endian)" },
        { Type::cetAscii, u"20127 (US-ASCII)" },
        { Type::cetUTF7, u"65000 (UTF-7)" },
        { Type::cetUTF8, u"65001 (UTF-8)" },
    };
    for (const auto& [type, name] : named) {
        Encoder.SetEncodeType(type);
        EXPECT_EQ(Encoder.DisplayName(), name);
    }
    // Set once before the loop: from here on a new page shows in the display name without
    // selecting the type again.
    Encoder.SetEncodeType(Type::cetCodePage);
    const std::pair<int32_t, std::u16string> pages[] = {
        { 1251, u"1251  (ANSI - Cyrillic)" }, { 874, u"874   (ANSI/OEM - Thai)" },
        { 1140, u"1140  (CP1140)" }, // served by iconv, not in our table
    };
    for (const auto& [page, name] : pages) {
        Encoder.SetCodePage(page);
        EXPECT_EQ(Encoder.DisplayName(), name);
    }
}

TEST_F(CharEncoderTest, CodePageZeroUsesTheAnsiCodePage)
{
    SetSystemAnsiCodePage(1251);
    // Built without an owner, and after the override has moved to 1251, so 0xC6 must come out as
    // the Cyrillic letter and not as the 1252 one.
    TCharEncoder encoder(nullptr);
    EXPECT_EQ(encoder.DisplayName(), u"1251  (ANSI - Cyrillic)");
    encoder.SetEncodeType(Type::cetCodePage);
    EXPECT_EQ(encoder.EncodeType(), Type::cetCodePage);
    // The stored page stays 0 and is not replaced by the number it stands for; the name and the
    // decoding use 1251.
    EXPECT_EQ(encoder.CodePage(), 0);
    EXPECT_EQ(encoder.DisplayName(), u"1251  (ANSI - Cyrillic)");
    EXPECT_EQ(encoder.EncodeBuff(Bytes { 0xC6 }), u"\u0416");
}

TEST_F(CharEncoderTest, UnsupportedCodePagesAndNamesChangeNothing)
{
    Encoder.SetCodePage(1251);
    Encoder.SetEncodeType(Type::cetCodePage);
    // Switching to 1251 above counts as a change, so the counter restarts here and must still be 0
    // at the end.
    Owner.Changes = 0;
    for (int32_t page : { 99999, -5, 65002 }) {
        Encoder.SetCodePage(page);
        EXPECT_EQ(Encoder.CodePage(), 1251);
    }
    // An unknown name, an empty one and one with a character outside ASCII. EncodingName is empty
    // to begin with, so staying empty means that none was stored.
    for (const char16_t* name : { u"NO-SUCH-CHARSET", u"", u"UTF 8 \u00E9" }) {
        Encoder.SetEncodingName(name);
        EXPECT_EQ(Encoder.EncodingName(), u"");
    }
    // No name has been accepted yet, so the type cannot switch to it.
    Encoder.SetEncodeType(Type::cetEncodingName);
    EXPECT_EQ(Encoder.EncodeType(), Type::cetCodePage);
    EXPECT_EQ(Encoder.DisplayName(), u"1251  (ANSI - Cyrillic)");
    EXPECT_EQ(Owner.Changes, 0);
}

TEST_F(CharEncoderTest, EncodingNamesAcceptAnyNameIconvKnows)
{
    Encoder.SetEncodeType(Type::cetUTF8);
    Owner.Changes = 0;
    Encoder.SetEncodingName(u"windows-1251");
    EXPECT_EQ(Owner.Changes, 0); // not the encoding in use yet
    Encoder.SetEncodeType(Type::cetEncodingName);
    EXPECT_EQ(Owner.Changes, 1);
    // A name that belongs to a known code page is shown like that page, while GEORGIAN-PS below
    // appears under its own name.
    EXPECT_EQ(Encoder.DisplayName(), u"1251  (ANSI - Cyrillic)");
    EXPECT_EQ(Encoder.EncodeBuff(Bytes { 0xC6 }), u"\u0416");

    // The name is in use by now, so replacing it notifies at once, unlike the first name, which
    // was only stored.
    Encoder.SetEncodingName(u"GEORGIAN-PS");
    EXPECT_EQ(Owner.Changes, 2);
    EXPECT_EQ(Encoder.DisplayName(), u"GEORGIAN-PS");
    EXPECT_EQ(Encoder.EncodeBuff(Bytes { 0x41 }), u"A");
    EXPECT_TRUE(Encoder.IsSingleByte());
}

// The count rises when the decoding in use changes: not for a type already set, a page stored
// while the default is in use, or the same page set twice, but for the switch to 1251 and then for
// 866.
TEST_F(CharEncoderTest, OwnerHearsOnlyOfChangesToTheEncodingInUse)
{
    Encoder.SetEncodeType(Type::cetDefault);
    EXPECT_EQ(Owner.Changes, 0);
    Encoder.SetCodePage(1251);
    EXPECT_EQ(Owner.Changes, 0);
    Encoder.SetEncodeType(Type::cetCodePage);
    EXPECT_EQ(Owner.Changes, 1);
    Encoder.SetCodePage(1251);
    EXPECT_EQ(Owner.Changes, 1);
    Encoder.SetCodePage(866);
    EXPECT_EQ(Owner.Changes, 2);
    EXPECT_EQ(Encoder.DisplayName(), u"866   (OEM - Russian)");
}

TEST(AnsiCodePageTest, LocaleLanguageChoosesTheAnsiCodePage)
{
    // The language decides, not the charset or modifier after it: ja_JP.eucJP still gives 932 and
    // sr_RS@latin 1251. Chinese is divided by region, CN and SG to 936, TW and HK to 950. Locales
    // without a language, like C or the empty string, fall back to 1252.
    const std::pair<const char*, int32_t> cases[] = {
        { "ru_RU.UTF-8", 1251 },
        { "uk_UA", 1251 },
        { "sr_RS@latin", 1251 },
        { "pl_PL.UTF-8", 1250 },
        { "ro_RO", 1250 },
        { "el_GR.UTF-8", 1253 },
        { "tr_TR", 1254 },
        { "he_IL", 1255 },
        { "ar_EG.UTF-8", 1256 },
        { "lv_LV", 1257 },
        { "vi_VN", 1258 },
        { "th_TH", 874 },
        { "ja_JP.eucJP", 932 },
        { "zh_CN.UTF-8", 936 },
        { "zh_SG", 936 },
        { "ko_KR.UTF-8", 949 },
        { "zh_TW.Big5", 950 },
        { "zh_HK", 950 },
        { "C", 1252 },
        { "POSIX", 1252 },
        { "C.UTF-8", 1252 },
        { "en_US.UTF-8", 1252 },
        { "de_DE@euro", 1252 },
        { "", 1252 },
    };
    for (const auto& [locale, page] : cases)
        EXPECT_EQ(AnsiCodePageForLocale(locale), page) << locale;
}

TEST(AnsiCodePageTest, OverrideWinsUntilCleared)
{
    SetSystemAnsiCodePage(932);
    EXPECT_EQ(SystemAnsiCodePage(), 932);
    // Zero is not taken as a page number; it hands the choice back to the environment and leaves
    // no override for other tests.
    SetSystemAnsiCodePage(0);
    EXPECT_NE(SystemAnsiCodePage(), 932); // the test environment runs in a C locale
}
