// The go-to offset parser over a table of inputs, bases and origins, errors among them, and the
// test whether pasted text is hexadecimal bytes.
#include "document/TOffsetInput.h"

#include <gtest/gtest.h>

namespace
{

constexpr int64_t GiB64 = int64_t(64) << 30;

TEST(OffsetInputTest, TextBaseAndOriginGiveTheAddressOrSayWhyNot)
{
    using enum TOffsetBase;
    using enum TOffsetOrigin;
    struct Case {
        std::u16string Text;
        TOffsetBase Base;
        TOffsetOrigin Origin;
        int64_t Expected; // -1: refused
        std::u16string ErrorStart = {};
    };
    // The data is 64 GiB with the caret at 0x1000.
    const Case cases[] = {
        { u"0x1F00", obAuto, ooStart, 0x1F00 },
        { u"0X1f00", obDecimal, ooStart, 0x1F00 }, // a prefix beats the chosen base
        { u"1F00h", obAuto, ooStart, 0x1F00 }, { u"1f00H", obDecimal, ooStart, 0x1F00 },
        { u"1F00", obAuto, ooStart, 0x1F00 }, // a letter makes plain digits hexadecimal
        { u"1900", obAuto, ooStart, 1900 }, // no letter: decimal
        { u"1900", obHex, ooStart, 0x1900 }, { u" 0xFFFF FFFF0 ", obAuto, ooStart, 0xFFFFFFFF0 }, // blanks are ignored
        { u"0", obAuto, ooStart, 0 }, { u"+100", obAuto, ooStart, 0x1000 + 100 }, // a sign counts from the caret
        { u"-0x40", obAuto, ooStart, 0x1000 - 0x40 }, { u"100", obAuto, ooCaret, 0x1000 + 100 },
        { u"-4096", obAuto, ooCaret, 0 }, { u"1", obAuto, ooEnd, GiB64 - 1 }, // from the end, 1 is the last byte
        { u"-0x10", obAuto, ooEnd, GiB64 - 0x10 },
        { u"0x1000000000", obAuto, ooStart, -1, u"The offset lies outside the data: it must be from 0 to 0xFFFFFFFFF" },
        { u"-4097", obAuto, ooCaret, -1, u"The offset lies outside" },
        { u"0", obAuto, ooEnd, -1, u"The offset lies outside" }, // the end itself is no byte
        { u"+1", obAuto, ooEnd, -1, u"The offset lies outside" }, { u"", obAuto, ooStart, -1, u"Type an offset" },
        { u"0x", obAuto, ooStart, -1, u"\"0x\" is not a number." }, { u"-", obAuto, ooStart, -1, u"Type an offset" },
        { u"12G4", obAuto, ooStart, -1, u"\"12G4\" is not a number." },
        { u"--5", obAuto, ooStart, -1, u"\"--5\" is not a number." },
        { u"1F00", obDecimal, ooStart, -1, u"\"1F00\" is not a decimal number" },
        { u"99999999999999999999", obAuto, ooStart, -1, u"The offset is too large." },
        { u"0x7FFFFFFFFFFFFFFF", obAuto, ooCaret, -1, u"The offset lies outside" }, // caret + it overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
        const TOffsetResult r = ParseOffset({ c.Text, c.Base, c.Origin, 0x1000, GiB64 });
        EXPECT_EQ(r.Ok, c.Expected >= 0);
        EXPECT_EQ(r.Address, c.Expected);
        if (c.Expected < 0)
            EXPECT_EQ(r.Error.substr(0, c.ErrorStart.size()), c.ErrorStart)
                << std::string(r.Error.begin(), r.Error.end());
        else
            EXPECT_TRUE(r.Error.empty());
    }
}

TEST(OffsetInputTest, EmptyDataHasNoAddress)
{
    const TOffsetResult r = ParseOffset({ u"0", TOffsetBase::obAuto, TOffsetOrigin::ooStart, 0, 0 });
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, u"There is no data to go to.");
}

TEST(OffsetInputTest, HexPasteTakesDigitPairsWithSeparatorsAndPrefixes)
{
    struct Case {
        std::u16string Text;
        bool IsHex;
        std::vector<uint8_t> Bytes = {};
    };
    const Case cases[] = {
        { u"DE AD BE EF", true, { 0xDE, 0xAD, 0xBE, 0xEF } },
        { u"deadbeef", true, { 0xDE, 0xAD, 0xBE, 0xEF } },
        { u"0xDE, 0xAD,0xBE\r\n0xEF\n", true, { 0xDE, 0xAD, 0xBE, 0xEF } },
        { u"0x1, 0x02", true, { 0x01, 0x02 } },
        { u"\t00  ff\t", true, { 0x00, 0xFF } },
        { u"Hello", false },
        { u"DEA", false }, // a digit without its partner: it is text
        { u"DE-AD", false },
        { u"0xZZ", false },
        { u"x12", false },
        { u" , \n", false }, // nothing to paste as bytes
        { u"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
        std::vector<uint8_t> bytes = { 0x55 };
        EXPECT_EQ(ParseHexPaste(c.Text, bytes), c.IsHex);
        EXPECT_EQ(bytes, c.IsHex ? c.Bytes : std::vector<uint8_t> { 0x55 });
    }
}

} // namespace
