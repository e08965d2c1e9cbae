// Typing into a hex view on a fake host: which keys raise OnEdit with what request, how the
// caret moves once the owner accepts, and which modes, columns and states let nothing through.
#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <gtest/gtest.h>

namespace
{

// A copy of what the handler received. The flag is stored as it was on entry, before the handler
// sets it.
struct EditCall {
    TDrawParam Cursor;
    TEditParam Data;
    bool HandledOnEntry;
};

class HexViewEditTest : public ::testing::Test
{
protected:
    // Data is bound by reference because the tests change and inspect it directly. It is declared
    // before View, as Host is, so both still exist when the view is destroyed.
    HexViewEditTest()
    {
        Host.Client = &View;
        View.SetHost(&Host);
        View.SetReadOnly(false);
        View.SetDataStream(&Data, 0, TStreamOwnership::soReference);
        View.SetOnEdit([this](TObject*, const TDrawParam& c, const TEditParam& d, bool& h) {
            Calls.push_back({ c, d, h });
            // A request that arrives handled must not be written: its values are zero, not the
            // bytes at that address. With Accept off the flag stays false, which the view takes as
            // a refusal.
            if (!h && Accept) {
                // An owner that applies the edit to the data the view reads.
                for (int32_t i = 0; i < d.ValueSize; ++i)
                    Data.Data[size_t(c.AddrVA + i)] = uint8_t(uint64_t(d.NewValue) >> (8 * i));
                h = true;
            }
        });
    }
    void Caret(TColumnType AColumn, int64_t ARow, int32_t AChar) { View.SetCaretPos(AColumn, ARow, AChar); }
    TCaretPosData CaretNow() const { return View.CaretPosData(); }

    MemoryStream Data { PatternBytes(40) };
    FakeHost Host;
    TKvHexView View;
    std::vector<EditCall> Calls;
    bool Accept = true;
};

// Bytes 0x30.. : row 3 (addresses 48..63) is beyond the data, row 1 holds 16..31.
TEST_F(HexViewEditTest, DigitOverTheSecondDigitOf3FRequests3AAndMovesTheCaretOn)
{
    // Byte 17 is the second byte of row 1, and its digits are characters 2 and 3. The caret at 3
    // therefore replaces the low digit.
    Data.Data[17] = 0x3F;
    Caret(TColumnType::ctOpcode, 1, 3);
    // Selects bytes away from the caret so that the last check can show an accepted edit
    // collapsing the selection.
    View.SelectAddressRange(20, 22);
    View.EditChar(u'a');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_FALSE(Calls[0].HandledOnEntry);
    EXPECT_EQ(Calls[0].Data, (TEditParam { 0x3F, 0x3A, 1 }));
    EXPECT_EQ(Calls[0].Cursor.AddrVA, 17);
    EXPECT_EQ(Calls[0].Cursor.ValueOffset, 1);
    EXPECT_EQ(Calls[0].Cursor.RowIndex, 1);
    EXPECT_EQ(Calls[0].Cursor.CharIndex, 3);
    EXPECT_EQ(Data.Data[17], 0x3A);
    EXPECT_EQ(CaretNow().CharIndex, 4);
    EXPECT_EQ(CaretNow().RowIndex, 1);
    EXPECT_EQ(View.SelStart(), View.SelEnd());
}

TEST_F(HexViewEditTest, SameDigitArrivesHandledAndOnlyMovesTheCaret)
{
    // The low digit is already F, so the request comes with its flag set and zero values, and the
    // caret still steps on.
    Data.Data[0] = 0x0F;
    Caret(TColumnType::ctOpcode, 0, 1);
    View.EditChar(u'F');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].HandledOnEntry);
    EXPECT_EQ(Calls[0].Data.OldValue, 0);
    EXPECT_EQ(Calls[0].Data.NewValue, 0);
    EXPECT_EQ(CaretNow().CharIndex, 2);
}

TEST_F(HexViewEditTest, RefusedEditLeavesTheCaret)
{
    // The owner gets the call but does not set the flag, so the caret has to wait where it is.
    Accept = false;
    Caret(TColumnType::ctOpcode, 0, 0);
    View.EditChar(u'9');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(CaretNow().CharIndex, 0);
}

TEST_F(HexViewEditTest, LastDigitOfARowMovesTheCaretToTheNextRow)
{
    // A row of 16 bytes has digits 0 to 31, and the step after the last one goes to the start of
    // the next row.
    Caret(TColumnType::ctOpcode, 0, 31);
    View.EditChar(u'1');
    EXPECT_EQ(CaretNow().RowIndex, 1);
    EXPECT_EQ(CaretNow().CharIndex, 0);
}

TEST_F(HexViewEditTest, SixteenBitModeReplacesOneDigitOfTheTwoByteValue)
{
    View.SetByteViewMode(TByteViewMode::bvmHex16);
    // Character 5 is the second digit of the value at characters 4 to 7. Bytes 02 03 read as
    // 0x0302, and a zero in that digit clears the bits under 0x0F00, leaving 0x0002.
    Caret(TColumnType::ctOpcode, 0, 5); // value at bytes 2..3: 02 03
    View.EditChar(u'0');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Cursor.AddrVA, 2);
    EXPECT_EQ(Calls[0].Data.ValueSize, 2);
    const int64_t shown = Calls[0].Data.OldValue;
    EXPECT_EQ(shown, 0x0302) << std::hex << shown;
    EXPECT_EQ(Calls[0].Data.NewValue, shown & ~0x0F00);
}

TEST_F(HexViewEditTest, EnterInTheTextColumnWritesCarriageReturn)
{
    // The encoder decides how many bytes a typed character takes. With ASCII it is one, so byte 6,
    // which holds 6, becomes 0x0D.
    View.Encoder().SetEncodeType(TCharEncoderType::cetAscii);
    Caret(TColumnType::ctDescription, 0, 6);
    View.EditChar(u'\r');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Data, (TEditParam { 6, 0x0D, 1 }));
    EXPECT_EQ(Data.Data[6], 0x0D);
    EXPECT_EQ(CaretNow().CharIndex, 7);
}

TEST_F(HexViewEditTest, TextColumnAtAnOddByteOfSixteenBitValuesRequestsTheWholeValue)
{
    View.Encoder().SetEncodeType(TCharEncoderType::cetAscii);
    View.SetByteViewMode(TByteViewMode::bvmHex16);
    // Byte 5 is the upper half of the value at 4 and 5, so the request starts at 4 and keeps 0x04
    // as the low byte.
    Caret(TColumnType::ctDescription, 0, 5);
    View.EditChar(u'Z');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Cursor.AddrVA, 4);
    EXPECT_EQ(Calls[0].Data, (TEditParam { 0x0504, 0x5A04, 2 }));
    // Byte 8 starts a value, so no widening is needed and one byte is requested.
    Caret(TColumnType::ctDescription, 0, 8);
    View.EditChar(u'Y');
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[1].Data, (TEditParam { 8, 0x59, 1 }));
}

TEST_F(HexViewEditTest, TwoByteEncodingAtTheSecondByteReplacesTheCellAndSkipsPastIt)
{
    View.Encoder().SetEncodeType(TCharEncoderType::cetUnicode);
    // The letter A encodes as 0x41 0x00 and fills the cell at bytes 4 and 5. The caret goes from
    // the second byte to 6, the start of the next cell.
    Caret(TColumnType::ctDescription, 0, 5);
    View.EditChar(u'A');
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Cursor.AddrVA, 4);
    EXPECT_EQ(Calls[0].Data, (TEditParam { 0x0504, 0x0041, 2 }));
    EXPECT_EQ(CaretNow().CharIndex, 6);
}

// The last row holds 8 bytes (32..39): a three-byte character in the cell at bytes 6..8 would leave it.
TEST_F(HexViewEditTest, CharacterThatWouldLeaveTheRowIsRefusedWithABeep)
{
    View.Encoder().SetEncodeType(TCharEncoderType::cetUTF8);
    Caret(TColumnType::ctDescription, 2, 7);
    // This character takes three bytes in UTF-8. The refusal happens in the view: the handler is
    // not called, the host beeps once and the caret stays.
    View.EditChar(u'\u20AC');
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Host.Beeps, 1);
    EXPECT_EQ(CaretNow().CharIndex, 7);
}

TEST_F(HexViewEditTest, NothingIsRaisedWhereEditingIsNotPossible)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        char16_t key;
    } cases[] = {
        { "x in the values column", [] {}, u'x' },
        { "Enter in the values column", [] {}, u'\r' },
        { "read-only view", [this] { View.SetReadOnly(true); }, u'1' },
        { "no handler", [this] { View.SetOnEdit(nullptr); }, u'1' },
        { "Int8 mode", [this] { View.SetByteViewMode(TByteViewMode::bvmInt8); }, u'1' },
        { "Float32 mode", [this] { View.SetByteViewMode(TByteViewMode::bvmFloat32); }, u'1' },
        { "Text mode", [this] { View.SetByteViewMode(TByteViewMode::bvmText); }, u'1' },
        { "address column", [this] { Caret(TColumnType::ctAddress, 0, 0); }, u'1' },
    };
    for (const Case& c : cases) {
        Calls.clear();
        View.SetReadOnly(false);
        Caret(TColumnType::ctOpcode, 0, 0);
        // Runs after the resets above, so a case that makes the view read-only or moves the caret
        // is not undone before the key arrives.
        c.setUp();
        // A copy taken before the key, so any byte written by the view or the handler would show.
        const auto before = Data.Data;
        View.EditChar(c.key);
        EXPECT_TRUE(Calls.empty()) << c.name;
        EXPECT_EQ(Data.Data, before) << c.name;
    }
}

} // namespace

TEST_F(HexViewEditTest, FirstKeyAfterBindingPutsTheCaretOnTheFirstByte)
{
    // Binding leaves no caret; an arrow or a typed character puts it on the first byte.
    const struct {
        // Tells a virtual key code from a character, since both are kept in Key and the ranges
        // overlap: VK_RIGHT has the same number as the apostrophe.
        bool Arrow;
        char16_t Key;
        uint8_t First;
        int32_t CharAfter;
    } cases[] = {
        { false, u'7', 0x70, 1 }, // typed: the caret lands on byte 0 and the digit is written there
        { true, VK_RIGHT, 0x00, 0 },
        { true, VK_DOWN, 0x00, 0 },
    };
    for (const auto& c : cases) {
        // Binding the same stream at the same address again does nothing, so the view is unbound
        // first to lose the caret of the previous case.
        View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
        View.SetDataStream(&Data, 0, TStreamOwnership::soReference);
        // The typed case leaves 0x70 here, so the byte is put back to zero for each case.
        Data.Data[0] = 0x00;
        ASSERT_LT(CaretNow().RowIndex, 0);
        if (c.Arrow) {
            uint16_t key = c.Key;
            View.KeyDown(key, 0);
        } else {
            char16_t key = c.Key;
            View.KeyPress(key);
        }
        EXPECT_EQ(CaretNow().RowIndex, 0) << int(c.Key);
        EXPECT_EQ(CaretNow().Column, TColumnType::ctOpcode) << int(c.Key);
        // An arrow only places the caret and does not move on from the first byte. The typed 7
        // replaces the high digit of 0x00, which gives 0x70, and then moves the caret to character
        // 1.
        EXPECT_EQ(CaretNow().CharIndex, c.CharAfter) << int(c.Key);
        EXPECT_EQ(Data.Data[0], c.First) << int(c.Key);
    }
}
