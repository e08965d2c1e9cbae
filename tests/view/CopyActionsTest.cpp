// Copying a selection: the byte formats, the text and address copies of a real view, and the
// copy actions with their style defaults and target dispatch.
#include "HexViewFixture.h"

#include "tests/support/ScratchDir.h"
#include "view/KvHexView.Actions.h"

#include <cstdlib>
#include <fstream>
#include <cstring>

namespace
{

// Starts with a marker text that no copy produces. A test can then tell an untouched clipboard
// from one that received an empty string, while Writes counts the real writes.
class RecordingClipboard : public TMemoryClipboard
{
public:
    RecordingClipboard() { Text = u"(untouched)"; }
};

// Builds the expected list of ACount consecutive bytes from AFirst, with the separator between
// entries but not after the last. Seq(0, 3, u"$", u", ") gives "$00, $01, $02". The line breaks
// are left to the caller, since they differ between formats.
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

// Each byte equals its own index, so a misplaced or skipped byte shows in the text. The values
// wrap after 255.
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
    // Fifteen entries fill one line of 14 and spill one over. The separator is written before the
    // break, so the first line ends in a comma and a blank, and the last entry, 0x0E, opens the
    // next line.
    EXPECT_EQ(BytesToCharArrayText(bytes.data(), 15),
        u"unsigned char buffer[15] = {\r\n    " + Seq(0, 14, u"0x", u", ") + u", \r\n    0x0E};");
    // A multiple of 14 leaves the closing on a line of its own.
    EXPECT_EQ(BytesToConstArrayText(bytes.data(), 14),
        u"const\r\n  Buffer: array[0..13] of Byte = (\r\n    " + Seq(0, 14, u"$", u", ") + u"\r\n    );");
    // A multiple of 8 leaves an empty line before the end.
    EXPECT_EQ(BytesToAsmText(bytes.data(), 8), u"  asm\r\n    db " + Seq(0, 8, u"$", u", ") + u"\r\n\r\n  end;");
    // Unlike the arrays, the assembler text has no separator at the break: the ninth byte starts a
    // fresh db statement.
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
    // Exactly 14 bytes put the closing brace on its own line after the last entry. The final 0xFF
    // adds a byte above 0x7F to that layout.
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
        // The array text is plain ASCII, so copying it character by character into a narrow string
        // below loses nothing.
        std::u16string text = BytesToCharArrayText(c.Bytes.data(), int32_t(c.Bytes.size()));
        const std::string source = dir.File(std::string(c.Name) + ".cpp");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the source before the compiler opens it. The added main uses buffer, so the name
        // declared by the copied text is checked too.
        std::ofstream(source) << std::string(text.begin(), text.end()) << "\nint main() { return buffer[0]; }\n";
        // Only the syntax pass runs, so no object file is produced. Compiler messages go to a log
        // beside the source, which the failure text names.
        const std::string command = std::string(QUILLON_CXX_COMPILER) + " -std=c++20 -Werror=narrowing -fsyntax-only "
            + source + " 2>" + source + ".log";
        EXPECT_EQ(std::system(command.c_str()), 0) << "compiler log in " << source << ".log";
    }
}

// Gives the view 64 bytes in three recognisable parts: zeros in the first row, the letters A to P
// at 0x10 to 0x1F, and from 0x20 on bytes equal to their own address. Expected texts can therefore
// be read straight from the selected addresses. Each test gets a clipboard of its own with the
// marker text in it.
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
        // The stream passes to the view with soOwned, so the fixture keeps no pointer to it and
        // must not delete it.
        View.SetDataStream(new MemoryStream(bytes), 0, TStreamOwnership::soOwned);
    }

    // Returns whatever the clipboard holds after the call. When nothing is copied, that is the
    // text from before, so a test about refused copies has to look at Writes instead.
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
    // Six styles were tried and none may have written, not even an empty text.
    EXPECT_EQ(Clipboard.Writes, 0);
    EXPECT_FALSE(View.CopyCommandEnabled(TCopyStyle::csBytes));
}

TEST_F(CopySelectionTest, ByteStylesTakeExactlyTheSelectedBytesInEitherDirection)
{
    // Both ends are included: 0x22 to 0x2E is 13 bytes, hence 26 hexadecimal digits, and they come
    // in ascending order although the range was made backwards.
    View.SelectAddressRange(0x2E, 0x22); // across a row boundary, made from right to left
    EXPECT_EQ(Copy(TCopyStyle::csBytes), u"22232425262728292A2B2C2D2E");
    View.SelectAddressRange(0x1E, 0x31);
    // The selection holds 20 bytes: the last two letters, 4F and 50, then 0x12 bytes from 0x20 to
    // 0x31. The temporary vector lives until the whole statement ends, so the pointer into it
    // stays valid during the conversion.
    EXPECT_EQ(Copy(TCopyStyle::csBytes), u"4F50" + BytesToHexText(Range(0x32).data() + 0x20, 0x12));
    // Equal ends select one byte, not an empty range.
    View.SelectAddressRange(0x24, 0x24);
    EXPECT_EQ(Copy(TCopyStyle::csCpp), u"unsigned char buffer[1] = {\r\n    0x24};");
}

TEST_F(CopySelectionTest, TextCopyGivesOneLinePerRowAsShown)
{
    View.SelectAddressRange(0x10, 0x1F);
    EXPECT_EQ(Copy(TCopyStyle::csAsText),
        u"00000010 | 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n");
    // The selection starts in the middle of a row, yet its first line must carry the address of
    // the row, 00000010, not 00000014.
    View.SelectAddressRange(0x14, 0x2F);
    std::u16string text = Copy(TCopyStyle::csAsText);
    auto firstBreak = text.find(u"\r\n");
    ASSERT_NE(firstBreak, std::u16string::npos);
    // The second break being the last two characters proves two things at once: there is no third
    // line, and the last line is terminated as well.
    EXPECT_EQ(text.find(u"\r\n", firstBreak + 2), text.size() - 2); // exactly two lines
    EXPECT_EQ(text.substr(0, 9), u"00000010 ");
    EXPECT_EQ(text.substr(firstBreak + 2, 9), u"00000020 ");
}

TEST_F(CopySelectionTest, AddressCopyIsTheAddressColumnOfTheLowerEnd)
{
    // Made from right to left, so the lower end is the second argument. Address 0x12 lies in the
    // row that starts at 0x10, and the copy shows that row's address without a line break.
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
    // Caption and shortcut are customised and the hint is left alone, so the three flags must be
    // tracked separately.
    action.SetCaption(u"Mine");
    action.SetShortCut(scCtrl | 'K');
    EXPECT_TRUE(action.CaptionIsCustom());
    EXPECT_TRUE(action.ShortCutIsCustom());
    EXPECT_FALSE(action.HintIsCustom());

    // A new style replaces all three texts and settings, custom ones included, and the values then
    // count as defaults again.
    action.SetCopyStyle(TCopyStyle::csCpp);
    EXPECT_EQ(action.Caption(), u"Copy C++");
    EXPECT_EQ(action.Hint(), u"Copy selected data as C array");
    EXPECT_EQ(action.ShortCut(), 0);
    EXPECT_FALSE(action.CaptionIsCustom() || action.HintIsCustom() || action.ShortCutIsCustom());

    // The remaining styles. None of them has a shortcut, so only the caption and hint need
    // columns.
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
    // Counts the runs and checks the target it is given, since the same handler serves a target
    // with the copy interface and one without.
    action.OnExecuteTarget = [&](TObject*, TObject* ATarget) {
        EXPECT_TRUE(ATarget == &target || ATarget == &other);
        ++executed;
    };

    EXPECT_TRUE(action.HandlesTarget(&target));
    EXPECT_FALSE(action.HandlesTarget(&other));
    // Enabled is refreshed only by this call. That is why it is repeated below after the selection
    // changes, before the flag is looked at again.
    action.UpdateTarget(&target);
    EXPECT_FALSE(action.Enabled()); // no selection yet

    View.SelectAddressRange(0x20, 0x21);
    action.UpdateTarget(&target);
    EXPECT_TRUE(action.Enabled());
    action.ExecuteTarget(&target);
    EXPECT_EQ(Clipboard.Text, u"2021");
    // A target without the interface copies nothing, but the event still runs.
    action.ExecuteTarget(&other);
    // Two executions, one write: only the target with the copy interface led to a copy.
    EXPECT_EQ(Clipboard.Writes, 1);
    EXPECT_EQ(executed, 2);

    // Handlers have the last word on handling and enabling; a checked answer is ignored.
    action.OnHandlesTarget = [](TObject*, TObject*, bool& AHandled) { AHandled = !AHandled; };
    // The handler receives the action's own answer by reference. It was true for this target, so
    // the inversion yields false.
    EXPECT_FALSE(action.HandlesTarget(&target));
    action.OnUpdateTarget = [](TObject*, TObject*, bool& AEnabled, bool& AChecked) {
        AEnabled = false;
        AChecked = true;
    };
    // The bytes 0x20 and 0x21 are still selected, so without the handler the action would be
    // enabled here.
    action.UpdateTarget(&target);
    EXPECT_FALSE(action.Enabled());
}

TEST_F(CopySelectionTest, TargetSwitchesTheByteViewMode)
{
    // The query answers two questions: the return value tells whether the command can be used, and
    // the reference argument whether that mode is the current one. After the switch to bvmUInt16
    // the first stays true for bvmHex8 while the second turns false.
    THexViewCommandTarget target(View, Clipboard);
    bool checked = false;
    EXPECT_TRUE(target.ByteViewModeCommandEnabled(TByteViewMode::bvmHex8, checked));
    EXPECT_TRUE(checked);
    target.SetByteViewMode(TByteViewMode::bvmUInt16);
    EXPECT_EQ(View.ByteViewMode(), TByteViewMode::bvmUInt16);
    EXPECT_TRUE(target.ByteViewModeCommandEnabled(TByteViewMode::bvmHex8, checked));
    EXPECT_FALSE(checked);
}

// ---- Copies of any size --------------------------------------------------------------------------

namespace
{

// A stream of any size with no bytes behind it, counting every read: a copy that is refused
// must be refused from the selection's size alone.
class CountingStream : public TStream
{
public:
    // Only the size is stored, so a stream of several GiB costs no memory.
    explicit CountingStream(int64_t ASize)
        : FSize(ASize)
    {
    }
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        ++Reads;
        // Limits the count to what is left: at position 8 of 10 a request for 5 gives 2. Past the
        // end the difference is negative and is clamped to 0.
        const auto n = int32_t(std::clamp<int64_t>(FSize - FPos, 0, ACount));
        // One fixed value for every byte lets a test check the end of a long copy by its digits,
        // 5A5A.
        std::memset(ABuffer, 0x5A, size_t(n));
        FPos += n;
        return n;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override
    {
        FPos = SeekTarget(FPos, AOffset, AOrigin);
        return FPos;
    }
    int64_t GetSize() override { return FSize; }
    // Public so that a test can set it back to zero once the view has been set up.
    int Reads = 0;

private:
    int64_t FSize;
    int64_t FPos = 0;
};

} // namespace

TEST(CopyFormatsTest, WriterKnowsTheExactLengthOfEveryByteStyleAndReadsItsBytesBack)
{
    const auto bytes = Range(200);
    // The counts sit around the line breaks of the formats: 7, 8 and 9 for assembler lines, 13 to
    // 15 and 28 and 29 for array lines, and 16 and 200 for several lines.
    for (TCopyStyle style : { TCopyStyle::csBytes, TCopyStyle::csCpp, TCopyStyle::csPascal, TCopyStyle::csAsmOpcodes })
        for (int count : { 1, 7, 8, 9, 13, 14, 15, 16, 28, 29, 200 }) {
            // The writer is told the total number of bytes up front, and the pieces must add up to
            // it. Start names the string that receives the text, the Put calls follow in byte
            // order, and Finish writes the closing.
            TByteTextWriter writer(style, count);
            std::u16string text;
            writer.Start(text);
            // In pieces, as a long copy feeds it.
            writer.Put(bytes.data(), count / 3);
            // The cut does not fall on a line end as a rule: 14 bytes arrive as 4 and 10, so the
            // place in the line must carry over between calls. With a count of 1 the first piece
            // is empty.
            writer.Put(bytes.data() + count / 3, count - count / 3);
            writer.Finish();
            EXPECT_EQ(int64_t(text.size()), writer.Length()) << int(style) << " " << count;
            // A character that was allotted but never written would show up as a NUL, even when
            // the length is right.
            EXPECT_EQ(text.find(u'\0'), std::u16string::npos) << int(style) << " " << count;
            // The text spells out every byte: they read back from it exactly.
            std::vector<uint8_t> back(static_cast<size_t>(count));
            // A failed read-back leaves nothing worth comparing, so the test stops here.
            ASSERT_TRUE(writer.ReadBack(text, back.data())) << int(style) << " " << count;
            EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin())) << int(style) << " " << count;
        }
    // Anything but such a text is no source of bytes.
    std::vector<uint8_t> back(3);
    // Expects exactly three bytes in Pascal form. It must refuse a well-formed text of two bytes,
    // and also one of three bytes whose first hexadecimal digit has become a G.
    const TByteTextWriter three(TCopyStyle::csPascal, 3);
    EXPECT_FALSE(three.ReadBack(BytesToConstArrayText(bytes.data(), 2), back.data()));
    std::u16string bad = BytesToConstArrayText(bytes.data(), 3);
    bad[bad.find(u'$') + 1] = u'G';
    EXPECT_FALSE(three.ReadBack(bad, back.data()));
    // The count does not fit 32 bits. At four characters or more per byte the length passes 12
    // billion, so it has to be worked out in 64 bits, and it is known without any text being
    // built.
    TByteTextWriter big(TCopyStyle::csCpp, 3000000000LL);
    EXPECT_GT(big.Length(), MaxCopyLength);
}

class LargeCopyTest : public HexViewFixture
{
protected:
    // Hands the view a fresh stream of ASize bytes and selects all of it; the end is inclusive,
    // hence ASize - 1. The counter is cleared last, so that reads made while the view is being set
    // up do not count. The view owns the stream, and Stream merely observes the latest one.
    void Select(int64_t ASize)
    {
        Attach();
        Stream = new CountingStream(ASize);
        View.SetDataStream(Stream, 0, TStreamOwnership::soOwned);
        View.SelectAddressRange(0, ASize - 1);
        Stream->Reads = 0;
    }
    CountingStream* Stream = nullptr;
    RecordingClipboard Clipboard;
};

// Over the limit a copy is refused at once, with the selection's size and the limit, and the
// stream is never read.
TEST_F(LargeCopyTest, CopyOverTheLimitIsRefusedBeforeAnyRead)
{
    // Each size is too large for its own style. As bytes, 1.5 GiB needs two digits each, about 3.2
    // billion characters. As a C array, 512 MiB needs at least four each, 2,147,483,648, already
    // one over the limit before separators. As text, 1 GiB makes 67,108,864 rows of 79 characters.
    struct Case {
        TCopyStyle Style;
        int64_t Size;
        const char* Says;
    } cases[] = {
        { TCopyStyle::csBytes, 1536LL << 20, "Cannot copy 1.5 GiB (1,610,612,736 bytes) as bytes" },
        { TCopyStyle::csCpp, 512LL << 20, "Cannot copy 512 MiB (536,870,912 bytes) as a C array" },
        { TCopyStyle::csAsText, 1LL << 30, "Cannot copy 1 GiB (1,073,741,824 bytes) as text" },
        { TCopyStyle::csBytes, 3LL << 30, "Cannot copy 3 GiB" },
    };
    for (const Case& c : cases) {
        Select(c.Size);
        // Stays empty if nothing is thrown, and the searches below then fail, so a copy that goes
        // through cannot pass unnoticed.
        std::string message;
        try {
            CopySelected(View, c.Style, Clipboard);
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
        EXPECT_NE(message.find("at most 2,147,483,647"), std::string::npos) << message;
        EXPECT_EQ(Stream->Reads, 0) << message;
        EXPECT_EQ(Clipboard.Writes, 0);
    }
}

// A copy stopped by its progress report puts nothing on the clipboard; one that runs to the end
// reports how far it got and copies every byte.
TEST_F(LargeCopyTest, CancelledCopyLeavesTheClipboardAndAFullOneReportsProgress)
{
    // Three MiB is enough for the copy to report more than once, which the cancellation on the
    // second report depends on.
    Select(3 << 20);
    int reports = 0;
    // The report returns true to go on and false to stop. This one lets the first report pass and
    // stops at the second, when part of the text has already been made.
    CopySelected(View, TCopyStyle::csBytes, Clipboard, [&](int64_t, int64_t) { return ++reports < 2; });
    EXPECT_EQ(Clipboard.Writes, 0);
    EXPECT_EQ(Clipboard.Text, u"(untouched)");
    // The text style is stopped at its very first report.
    CopySelected(View, TCopyStyle::csAsText, Clipboard, [](int64_t, int64_t) { return false; });
    EXPECT_EQ(Clipboard.Writes, 0);

    int64_t last = -1, total = 0;
    // Progress must rise strictly from one report to the next. Starting from -1 allows a first
    // report of 0.
    CopySelected(View, TCopyStyle::csBytes, Clipboard, [&](int64_t ADone, int64_t ATotal) {
        EXPECT_GT(ADone, last);
        last = ADone;
        total = ATotal;
        return true;
    });
    EXPECT_EQ(total, 3 << 20);
    // Two digits for each of the 3,145,728 bytes. The assertion also guards the substr below,
    // which needs at least four characters.
    ASSERT_EQ(Clipboard.Text.size(), size_t(6 << 20));
    EXPECT_EQ(Clipboard.Text.substr(Clipboard.Text.size() - 4), u"5A5A");
}

// Copy Address holds the selected bytes beside the address only while they are few; past that it
// copies the address alone, without reading a byte.
TEST_F(LargeCopyTest, AddressCopyCarriesTheBytesUpToItsLimit)
{
    // One byte over the limit. The address is still copied, as it needs only the start of the
    // selection, but the source of the bytes is marked as none.
    Select(MaxAddressCopyBytes + 1);
    CopySelected(View, TCopyStyle::csAddress, Clipboard);
    EXPECT_EQ(Clipboard.Text, u"00000000");
    EXPECT_EQ(Clipboard.Bytes.Source, TCopiedBytesSource::cbsNone);
    EXPECT_EQ(Stream->Reads, 0);
    // Back under the limit with a new stream. The bytes are now held with the copy, and publishing
    // them must give the complete selection.
    Select(3 << 20);
    CopySelected(View, TCopyStyle::csAddress, Clipboard);
    EXPECT_EQ(Clipboard.Bytes.Source, TCopiedBytesSource::cbsHeld);
    EXPECT_EQ(Clipboard.PublishedBytes(), std::vector<uint8_t>(size_t(3 << 20), 0x5A));
}
