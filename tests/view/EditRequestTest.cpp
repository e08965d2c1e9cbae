// Keystrokes turned into edit requests: hexadecimal digits in the values column and encoded
// characters in the text column, with the refusals that keep a request inside its row and 8 bytes.
#include "view/THexEditRequest.h"

#include <gtest/gtest.h>

namespace
{

// Builds a request as it stands before an edit function sees it. AddrVA is the row address plus
// the value offset, so with the default row an offset of 2 gives 0x102. Handled, Data and
// CaretSteps are left for the function under test.
THexEditRequest At(TColumnType AColumn, int32_t ACharIndex, int32_t AValueOffset, int64_t ARowAddr = 0x100)
{
    THexEditRequest req;
    req.Cursor.Column = AColumn;
    req.Cursor.RowIndex = 4;
    req.Cursor.CharIndex = ACharIndex;
    req.Cursor.ValueOffset = AValueOffset;
    req.Cursor.AddrVA = ARowAddr + AValueOffset;
    return req;
}

// Characters per value, then bytes per value, at two hex digits a byte.
const TValueMetric Hex8 { 2, 1 }, Hex16 { 4, 2 }, Hex32 { 8, 4 }, Hex64 { 16, 8 };

TEST(EditRequestTest, DigitReplacesOneDigitOfTheValueUnderTheCaret)
{
    // The text shows the highest digit first. With 16-bit values, character 5 of "12345678" is the
    // second digit of the value at characters 4 to 7, so 0x5678 becomes 0x5078. Values travel as
    // signed 64-bit numbers, which is why sixteen F digits are expected as -1.
    struct Case {
        const char16_t* text;
        TValueMetric metric;
        int32_t charIndex, valueOffset;
        char16_t key;
        int64_t oldValue, newValue;
    } cases[] = {
        { u"103F", Hex8, 3, 1, u'a', 0x3F, 0x3a },
        { u"103F", Hex8, 2, 1, u'0', 0x3F, 0x0F },
        { u"12345678", Hex16, 5, 2, u'0', 0x5678, 0x5078 },
        { u"0000000011223344", Hex32, 9, 4, u'F', 0x11223344, 0x1F223344 },
        { u"FFFFFFFFFFFFFFFF", Hex64, 0, 0, u'7', -1, 0x7FFFFFFFFFFFFFFF },
    };
    for (const Case& c : cases) {
        auto req = At(TColumnType::ctOpcode, c.charIndex, c.valueOffset);
        ASSERT_EQ(BuildHexDigitEdit(c.text, 8, c.metric, c.key, req), TEditRequestKind::erkRaise);
        EXPECT_FALSE(req.Handled);
        EXPECT_EQ(req.Data, (TEditParam { c.oldValue, c.newValue, c.metric.ByteCount })) << int(c.charIndex);
        EXPECT_EQ(req.Cursor.AddrVA, 0x100 + c.valueOffset);
        EXPECT_EQ(req.CaretSteps, 1);
    }
}

TEST(EditRequestTest, SameDigitIsHandledAtOnceWhileOtherCaseIsARequestOfEqualValues)
{
    // The typed character is compared with the one shown, not with its numeric value. F over F
    // needs no write and comes back handled with both values zero. A lower case f over F differs
    // as a character, so it goes to the owner as 0x3F to 0x3F.
    auto same = At(TColumnType::ctOpcode, 1, 0);
    ASSERT_EQ(BuildHexDigitEdit(u"3F", 1, Hex8, u'F', same), TEditRequestKind::erkRaise);
    EXPECT_TRUE(same.Handled);
    EXPECT_EQ(same.Data.OldValue, 0);
    EXPECT_EQ(same.Data.NewValue, 0);

    auto lower = At(TColumnType::ctOpcode, 1, 0);
    ASSERT_EQ(BuildHexDigitEdit(u"3F", 1, Hex8, u'f', lower), TEditRequestKind::erkRaise);
    EXPECT_FALSE(lower.Handled);
    EXPECT_EQ(lower.Data, (TEditParam { 0x3F, 0x3F, 1 }));
}

TEST(EditRequestTest, NonDigitsAndUnparsableTextAreIgnored)
{
    for (char16_t key : { u'x', u'\r', u'G', u' ' }) {
        auto req = At(TColumnType::ctOpcode, 0, 0);
        EXPECT_EQ(BuildHexDigitEdit(u"3F", 1, Hex8, key, req), TEditRequestKind::erkIgnore) << int(key);
    }
    auto req = At(TColumnType::ctOpcode, 0, 0);
    // The old value has to parse as well: the key would replace the question mark, but there is no
    // old value to report. In the next call the text has one digit where the metric needs two.
    EXPECT_EQ(BuildHexDigitEdit(u"?F", 1, Hex8, u'1', req), TEditRequestKind::erkIgnore);
    EXPECT_EQ(BuildHexDigitEdit(u"3", 1, Hex8, u'1', req), TEditRequestKind::erkIgnore);
}

// A 16-bit value cut short by the end of the data: writing two bytes would leave the row.
TEST(EditRequestTest, DigitOfAValueCutShortByTheRowIsRefused)
{
    // The value starts at byte 2 and takes two bytes, so it would end at 4 in a row of 3.
    auto req = At(TColumnType::ctOpcode, 4, 2);
    EXPECT_EQ(BuildHexDigitEdit(u"0102  03", 3, Hex16, u'1', req), TEditRequestKind::erkRefuse);
}

TEST(EditRequestTest, TextCharacterReplacesItsBytesWidenedToTheValueThatHoldsTheFirst)
{
    // Bytes form values with the lowest address as the lowest byte. Writing 0x5A at byte 3 of
    // 16-bit values starts the request at byte 2, where the value begins, and turns 0x4443 into
    // 0x5A43. At byte 2 the write already starts on a value, so the request stays one byte long.
    const std::vector<uint8_t> row { 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48 };
    struct Case {
        const char* name;
        TValueMetric metric;
        int32_t charIndex, valueOffset;
        std::vector<uint8_t> encoded;
        int32_t addrOffset, size;
        int64_t oldValue, newValue;
        int32_t steps;
    } cases[] = {
        { "enter writes 0x0D", Hex8, 2, 2, { 0x0D }, 2, 1, 0x43, 0x0D, 1 },
        { "odd byte of a 16-bit value", Hex16, 3, 2, { 0x5A }, 2, 2, 0x4443, 0x5A43, 1 },
        { "even byte of a 16-bit value", Hex16, 2, 2, { 0x5A }, 2, 1, 0x43, 0x5A, 1 },
        { "second byte of a two-byte cell", Hex8, 5, 5, { 0x10, 0x04 }, 4, 2, 0x4645, 0x0410, 1 },
        { "first byte of a two-byte cell", Hex8, 4, 4, { 0x10, 0x04 }, 4, 2, 0x4645, 0x0410, 2 },
        { "three-byte cell reaching into the next 32-bit value", Hex32, 5, 4, { 0xE2, 0x82, 0xAC }, 0, 6,
            0x464544434241, 0xAC82E2434241, 1 },
    };
    for (const Case& c : cases) {
        auto req = At(TColumnType::ctDescription, c.charIndex, c.valueOffset);
        ASSERT_EQ(BuildTextEdit(row, c.metric, c.encoded, req), TEditRequestKind::erkRaise) << c.name;
        // The cursor moves back with the widened start, address and offset together, so both still
        // name the first byte to be written.
        EXPECT_EQ(req.Cursor.AddrVA, 0x100 + c.addrOffset) << c.name;
        EXPECT_EQ(req.Cursor.ValueOffset, c.addrOffset) << c.name;
        EXPECT_EQ(req.Data, (TEditParam { c.oldValue, c.newValue, c.size })) << c.name;
        EXPECT_FALSE(req.Handled) << c.name;
        EXPECT_EQ(req.CaretSteps, c.steps) << c.name;
    }
}

TEST(EditRequestTest, TextCharacterOfTheSameBytesIsHandledAtOnce)
{
    auto req = At(TColumnType::ctDescription, 1, 1);
    ASSERT_EQ(BuildTextEdit({ 0x41, 0x42 }, Hex8, { 0x42 }, req), TEditRequestKind::erkRaise);
    EXPECT_TRUE(req.Handled);
}

// Refused rather than cut: a character written in part would leave broken bytes behind.
TEST(EditRequestTest, TextCharacterPastTheRowOrBeyondEightBytesIsRefused)
{
    std::vector<uint8_t> row(16, 0x20);
    // The two-byte cell at 14 needs byte 15, which a row of 15 bytes does not have.
    auto shortRow = At(TColumnType::ctDescription, 14, 14);
    EXPECT_EQ(BuildTextEdit(std::vector<uint8_t>(row.begin(), row.begin() + 15), Hex8, { 1, 2 }, shortRow),
        TEditRequestKind::erkRefuse);
    // The three-byte cell covers 15 to 17, past the end of the 16-byte row.
    auto cellPastRow = At(TColumnType::ctDescription, 15, 15);
    EXPECT_EQ(BuildTextEdit(row, Hex8, { 1, 2, 3 }, cellPastRow), TEditRequestKind::erkRefuse);
    // The cell at 6 to 8 fits the row, but widening to the start of the 64-bit value at 0 makes
    // nine bytes, one more than the 64-bit values of a request can carry.
    auto nineBytes = At(TColumnType::ctDescription, 6, 0);
    EXPECT_EQ(BuildTextEdit(row, Hex64, { 0xE2, 0x82, 0xAC }, nineBytes), TEditRequestKind::erkRefuse);
    EXPECT_EQ(nineBytes.Cursor.AddrVA, 0x100);
    // A key that encodes to no bytes is ignored, not refused.
    auto empty = At(TColumnType::ctDescription, 0, 0);
    EXPECT_EQ(BuildTextEdit(row, Hex8, {}, empty), TEditRequestKind::erkIgnore);
}

} // namespace
