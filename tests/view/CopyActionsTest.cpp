// Copying a selection: the byte formats, the text and address copies of a real view, and the
// copy actions with their style defaults and target dispatch.
#include "HexViewFixture.h"

#include "tests/support/ScratchDir.h"
#include "view/KvHexView.Actions.h"

#include <cstdlib>
#include <fstream>

namespace
{

class RecordingClipboard : public IClipboard
{
public:
    void SetAsText(const std::u16string& AText) override
    {
        Text = AText;
        ++Writes;
    }
    std::u16string Text = u"(untouched)";
    int Writes = 0;
};

std::u16string Seq(uint8_t AFirst, int ACount, const char16_t* APrefix, const char16_t* ASep)
{
    std::u16string out;
    for (int i = 0; i < ACount; ++i) {
        if (i)
            out += ASep;
        out += APrefix + BytesToHexText(std::vector<uint8_t> { uint8_t(AFirst + i) }.data(), 1);
    }
    return out;
}

std::vector<uint8_t> Range(int ACount)
{
    std::vector<uint8_t> v(static_cast<size_t>(ACount));
    for (int i = 0; i < ACount; ++i)
        v[size_t(i)] = uint8_t(i);
    return v;
}

} // namespace

TEST(CopyFormatsTest, ThreeBytesInEveryArrayFormat)
{
    const uint8_t bytes[] = { 0x00, 0x01, 0xFE };
    EXPECT_EQ(BytesToCharArrayText(bytes, 3), u"unsigned char buffer[3] = {\r\n    0x00, 0x01, 0xFE};");
    EXPECT_EQ(BytesToConstArrayText(bytes, 3), u"const\r\n  Buffer: array[0..2] of Byte = (\r\n    $00, $01, $FE);");
    EXPECT_EQ(BytesToAsmText(bytes, 3), u"  asm\r\n    db $00, $01, $FE\r\n  end;");
}

TEST(CopyFormatsTest, LineBreaksAfterEveryFourteenthArrayEntryAndEighthAsmEntry)
{
    auto bytes = Range(16);
    EXPECT_EQ(BytesToCharArrayText(bytes.data(), 15),
        u"unsigned char buffer[15] = {\r\n    " + Seq(0, 14, u"0x", u", ") + u", \r\n    0x0E};");
    // A multiple of 14 leaves the closing on a line of its own.
    EXPECT_EQ(BytesToConstArrayText(bytes.data(), 14),
        u"const\r\n  Buffer: array[0..13] of Byte = (\r\n    " + Seq(0, 14, u"$", u", ") + u"\r\n    );");
    // A multiple of 8 leaves an empty line before the end.
    EXPECT_EQ(BytesToAsmText(bytes.data(), 8), u"  asm\r\n    db " + Seq(0, 8, u"$", u", ") + u"\r\n\r\n  end;");
    EXPECT_EQ(
        BytesToAsmText(bytes.data(), 9), u"  asm\r\n    db " + Seq(0, 8, u"$", u", ") + u"\r\n    db $08\r\n  end;");
}

// The copied array is pasted into real programs: the strictest compiler mode must take it, with
// bytes above 0x7F (a narrowing error for plain char) and with a full last line.
TEST(CopyFormatsTest, CppArrayCompilesAsCpp20)
{
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<uint8_t> fourteen = Range(14);
    fourteen.back() = 0xFF;
    const TCase cases[] = {
        { "high_byte", { 0x00, 0x01, 0xFE } },
        { "two_lines", Range(15) },
        { "closing_alone", fourteen },
    };
    ScratchDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::u16string text = BytesToCharArrayText(c.Bytes.data(), int32_t(c.Bytes.size()));
        const std::string source = dir.File(std::string(c.Name) + ".cpp");
        std::ofstream(source) << std::string(text.begin(), text.end()) << "\nint main() { return buffer[0]; }\n";
        const std::string command = std::string(QUILLON_CXX_COMPILER) + " -std=c++20 -Werror=narrowing -fsyntax-only "
            + source + " 2>" + source + ".log";
        EXPECT_EQ(std::system(command.c_str()), 0) << "compiler log in " << source << ".log";
    }
}

class CopySelectionTest : public HexViewFixture
{
protected:
    void SetUp() override
    {
        Attach();
        std::vector<uint8_t> bytes(64, 0);
        for (int i = 0; i < 16; ++i)
            bytes[size_t(0x10 + i)] = uint8_t(0x41 + i);
        for (int i = 0x20; i < 64; ++i)
            bytes[size_t(i)] = uint8_t(i);
        View.SetDataStream(new MemoryStream(bytes), 0, TStreamOwnership::soOwned);
    }

    std::u16string Copy(TCopyStyle AStyle)
    {
        CopySelected(View, AStyle, Clipboard);
        return Clipboard.Text;
    }

    RecordingClipboard Clipboard;
};

TEST_F(CopySelectionTest, NothingIsCopiedWithoutASelection)
{
    for (TCopyStyle style : { TCopyStyle::csAsText, TCopyStyle::csAddress, TCopyStyle::csBytes, TCopyStyle::csPascal,
             TCopyStyle::csCpp, TCopyStyle::csAsmOpcodes })
        Copy(style);
    EXPECT_EQ(Clipboard.Writes, 0);
    EXPECT_FALSE(View.CopyCommandEnabled(TCopyStyle::csBytes));
}

TEST_F(CopySelectionTest, ByteStylesTakeExactlyTheSelectedBytesInEitherDirection)
{
    View.SelectAddressRange(0x2E, 0x22); // across a row boundary, made from right to left
    EXPECT_EQ(Copy(TCopyStyle::csBytes), u"22232425262728292A2B2C2D2E");
    View.SelectAddressRange(0x1E, 0x31);
    EXPECT_EQ(Copy(TCopyStyle::csBytes), u"4F50" + BytesToHexText(Range(0x32).data() + 0x20, 0x12));
    View.SelectAddressRange(0x24, 0x24);
    EXPECT_EQ(Copy(TCopyStyle::csCpp), u"unsigned char buffer[1] = {\r\n    0x24};");
}

TEST_F(CopySelectionTest, TextCopyGivesOneLinePerRowAsShown)
{
    View.SelectAddressRange(0x10, 0x1F);
    EXPECT_EQ(Copy(TCopyStyle::csAsText),
        u"00000010 | 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n");
    View.SelectAddressRange(0x14, 0x2F);
    std::u16string text = Copy(TCopyStyle::csAsText);
    auto firstBreak = text.find(u"\r\n");
    ASSERT_NE(firstBreak, std::u16string::npos);
    EXPECT_EQ(text.find(u"\r\n", firstBreak + 2), text.size() - 2); // exactly two lines
    EXPECT_EQ(text.substr(0, 9), u"00000010 ");
    EXPECT_EQ(text.substr(firstBreak + 2, 9), u"00000020 ");
}

TEST_F(CopySelectionTest, AddressCopyIsTheAddressColumnOfTheLowerEnd)
{
    View.SelectAddressRange(0x35, 0x12);
    EXPECT_EQ(Copy(TCopyStyle::csAddress), u"00000010");
}

TEST(CopyActionTest, StyleSetsCaptionHintAndShortCutOverwritingCustomValues)
{
    THexViewCopyAction action;
    EXPECT_EQ(action.CopyStyle(), TCopyStyle::csAsText);
    EXPECT_EQ(action.Caption(), u"Copy as Text");
    EXPECT_EQ(action.Hint(), u"Copy selected data as text");
    EXPECT_EQ(action.ShortCut(), 0x4043);
    action.SetCaption(u"Mine");
    action.SetShortCut(scCtrl | 'K');
    EXPECT_TRUE(action.CaptionIsCustom());
    EXPECT_TRUE(action.ShortCutIsCustom());
    EXPECT_FALSE(action.HintIsCustom());

    action.SetCopyStyle(TCopyStyle::csCpp);
    EXPECT_EQ(action.Caption(), u"Copy C++");
    EXPECT_EQ(action.Hint(), u"Copy selected data as C array");
    EXPECT_EQ(action.ShortCut(), 0);
    EXPECT_FALSE(action.CaptionIsCustom() || action.HintIsCustom() || action.ShortCutIsCustom());

    struct TCase {
        TCopyStyle Style;
        const char16_t* Caption;
        const char16_t* Hint;
    };
    for (TCase c : { TCase { TCopyStyle::csAddress, u"Copy Address", u"Copy Address" },
             TCase { TCopyStyle::csBytes, u"Copy Bytes", u"Copy selected data as bytes" },
             TCase { TCopyStyle::csPascal, u"Copy Pas", u"Copy selected data as Pascal array" },
             TCase { TCopyStyle::csAsmOpcodes, u"Copy Asm", u"Copy selected data as Assembler opcodes (DB 0x...)" } }) {
        action.SetCopyStyle(c.Style);
        EXPECT_EQ(action.Caption(), c.Caption);
        EXPECT_EQ(action.Hint(), c.Hint);
        EXPECT_EQ(action.ShortCut(), 0);
    }
}

TEST_F(CopySelectionTest, ActionsWorkOnTargetsThatOfferTheCopyInterface)
{
    THexViewCommandTarget target(View, Clipboard);
    TObject other;
    THexViewCopyAction action;
    action.SetCopyStyle(TCopyStyle::csBytes);
    int executed = 0;
    action.OnExecuteTarget = [&](TObject*, TObject* ATarget) {
        EXPECT_TRUE(ATarget == &target || ATarget == &other);
        ++executed;
    };

    EXPECT_TRUE(action.HandlesTarget(&target));
    EXPECT_FALSE(action.HandlesTarget(&other));
    action.UpdateTarget(&target);
    EXPECT_FALSE(action.Enabled()); // no selection yet

    View.SelectAddressRange(0x20, 0x21);
    action.UpdateTarget(&target);
    EXPECT_TRUE(action.Enabled());
    action.ExecuteTarget(&target);
    EXPECT_EQ(Clipboard.Text, u"2021");
    // A target without the interface copies nothing, but the event still runs.
    action.ExecuteTarget(&other);
    EXPECT_EQ(Clipboard.Writes, 1);
    EXPECT_EQ(executed, 2);

    // Handlers have the last word on handling and enabling; a checked answer is ignored.
    action.OnHandlesTarget = [](TObject*, TObject*, bool& AHandled) { AHandled = !AHandled; };
    EXPECT_FALSE(action.HandlesTarget(&target));
    action.OnUpdateTarget = [](TObject*, TObject*, bool& AEnabled, bool& AChecked) {
        AEnabled = false;
        AChecked = true;
    };
    action.UpdateTarget(&target);
    EXPECT_FALSE(action.Enabled());
}

TEST_F(CopySelectionTest, TargetSwitchesTheByteViewMode)
{
    THexViewCommandTarget target(View, Clipboard);
    bool checked = false;
    EXPECT_TRUE(target.ByteViewModeCommandEnabled(TByteViewMode::bvmHex8, checked));
    EXPECT_TRUE(checked);
    target.SetByteViewMode(TByteViewMode::bvmUInt16);
    EXPECT_EQ(View.ByteViewMode(), TByteViewMode::bvmUInt16);
    EXPECT_TRUE(target.ByteViewModeCommandEnabled(TByteViewMode::bvmHex8, checked));
    EXPECT_FALSE(checked);
}
