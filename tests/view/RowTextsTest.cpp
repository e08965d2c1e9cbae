// The texts of a row: address texts in every display, character counts of a full row, and the
// copy text of a row with the unselected bytes masked.
#include "tests/view/HexViewFixture.h"

#include "tests/support/ErrorMessage.h"
#include "view/TSimplyStringBuilder.h"

#include <string>

namespace
{

using TRowTextsTest = HexViewFixture;

// Checks the texts a row painter produces for its columns under different address settings,
// selections and comment handlers. Each test attaches the view, most bind data to it, and then
// settings changed on the view show up in what the painter returns. Painter(row) gives a painter
// for that row, while tests that use DefaultPainter directly set the row themselves or ask for
// widths that need no row. Expected texts are spelled out to the blank, because columns line up
// only if each text keeps its width.
std::u16string Blanks(size_t n)
{
    return std::u16string(n, u' ');
}

// Rows start at 0xF0, 0x100 and 0x110, so against base 0x100 they read -10, ==> and +10 in
// hexadecimal. The offset part is two characters wider than the address: 10 before 8 hexadecimal
// digits, 12 before 10 decimal ones. In decimal, row 2 is 0x110 = 272, a distance of 16.
TEST_F(TRowTextsTest, OffsetDisplayShowsTheDistanceFromTheBase)
{
    Attach();
    Bind(64, 0xF0);
    View.SetAddressViewOffsetBase(0x100);
    struct {
        int64_t Row;
        std::u16string Text;
    } const cases[] = {
        { 1, u"==> " + Blanks(6) + u"00000100" },
        { 2, u"+10" + Blanks(7) + u"00000110" },
        { 0, u"-10" + Blanks(7) + u"000000F0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Painter(c.Row).ColumnAsString(TColumnType::ctAddress), c.Text);
    View.SetAddressView(TAddressView::avDecimal);
    EXPECT_EQ(Painter(2).ColumnAsString(TColumnType::ctAddress), u"+16" + Blanks(9) + u"0000000272");
}

// The padding follows both display and mode: ten digits for decimal here, four for 16-bit
// hexadecimal, where row 3 starts at 48 = 0x30.
TEST_F(TRowTextsTest, PlainAddressesArePaddedToTheirWidth)
{
    Attach();
    Bind(64);
    View.SetAddressView(TAddressView::avDecimal);
    EXPECT_EQ(Painter(1).ColumnAsString(TColumnType::ctAddress), u"0000000016");
    View.SetAddressView(TAddressView::avHex);
    View.SetAddressMode(TAddressMode::am16bit);
    EXPECT_EQ(Painter(3).ColumnAsString(TColumnType::ctAddress), u"0030");
}

// A width narrower than the data (8-bit addresses over 0x160 bytes) widens to the last address,
// keeps a blank between offset and address, and the fitted column holds its widest text and
// its caption.
TEST_F(TRowTextsTest, NarrowAddressWidthGrowsToTheLastAddressOfTheData)
{
    Attach();
    Bind(0x160);
    View.SetAddressMode(TAddressMode::am8bit);
    View.SetAddressViewOffsetBase(0x60);
    struct {
        int64_t Row;
        std::u16string Text;
    } const cases[] = {
        { 0x0, u"-60  000" },
        { 0x6, u"==>  060" },
        { 0x10, u"+A0  100" },
        { 0x15, u"+F0  150" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Painter(c.Row).ColumnAsString(TColumnType::ctAddress), c.Text) << c.Row;
    TAbstractPrimaryRowPainter& painter = *View.DefaultPainter();
    // Three address digits and an offset part of 3 + 2 characters.
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctAddress), 8);

    View.FitColumnsToBestSize();
    const int32_t margins = 2 * View.TextMargin();
    // Eight characters at 8 pixels each, plus the margin on both sides.
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 8 * 8 + margins);
    // Without an offset the three digits alone are narrower than the caption "Address".
    View.SetAddressViewOffsetBase(-1);
    // A base of -1 turns the offset off, whereas 0 is a real base. The column is refitted without
    // another FitColumnsToBestSize call, to the 7 letters of the caption.
    EXPECT_EQ(Painter(0x10).ColumnAsString(TColumnType::ctAddress), u"100");
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 7 * 8 + margins);
}

// 16 values of two digits and the 15 blanks between them make 47. The painter is fetched once and
// still follows later changes of the view: 64-bit decimal addresses take 19 digits, and an offset
// adds 19 + 2, which gives 40.
TEST_F(TRowTextsTest, ColumnMaxCharCountCountsAFullRow)
{
    Attach();
    Bind(64);
    TAbstractPrimaryRowPainter& painter = *View.DefaultPainter();
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctOpcode), 47);
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctDescription), 16);
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctComment), 0);
    View.SetAddressMode(TAddressMode::am64bit);
    View.SetAddressView(TAddressView::avDecimal);
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctAddress), 19);
    View.SetAddressViewOffsetBase(0);
    EXPECT_EQ(painter.ColumnMaxCharCount(TColumnType::ctAddress), 40);
}

// Both ends of the selected range count, so bytes 2 to 5 stay readable. Each masked value becomes
// two ellipsis characters, as wide as the two digits it replaces, which keeps the text at 47
// characters.
TEST_F(TRowTextsTest, CopyTextMasksTheUnselectedValues)
{
    Attach();
    Bind(64);
    View.SelectAddressRange(2, 5);
    std::u16string expected;
    for (int i = 0; i < 16; ++i) {
        if (i > 0)
            expected += u' ';
        expected += i >= 2 && i <= 5 ? FromUtf8("0" + std::to_string(i)) : u"\u2026\u2026";
    }
    ASSERT_EQ(expected.size(), 47u);
    TAbstractPrimaryRowPainter& painter = Painter(0);
    EXPECT_EQ(painter.ColumnAsCopyText(TColumnType::ctOpcode, painter.ColumnAsString(TColumnType::ctOpcode)), expected);
}

// Row 2 starts at 0x20, past the selected bytes 0 to 3. Its address is still written, while values
// and characters turn into blanks of full column width, so the separators stay aligned with those
// of other rows.
TEST_F(TRowTextsTest, CopyRowOutsideTheSelectionKeepsTheColumnWidths)
{
    Attach();
    Bind(64);
    View.SelectAddressRange(0, 3);
    TSimplyStringBuilder builder;
    Painter(2).CopyRowAsText(builder);
    EXPECT_EQ(builder.AsString(), u"00000020 | " + Blanks(47) + u" | " + Blanks(16) + u"\r\n");
}

TEST_F(TRowTextsTest, QueryCommentReplacesTextsButNotThoseOfRowsWithoutBytes)
{
    Attach();
    Bind(16);
    std::vector<TColumnType> asked;
    // The handler writes its answer into text and leaves it alone for other columns. It records
    // every column it is asked about, so the test also sees which queries never happen.
    View.SetOnQueryComment([&](TObject*, int64_t addr, TColumnType col, std::u16string& text) {
        asked.push_back(col);
        if (col == TColumnType::ctWorkSpace)
            text = u"ws@" + FromUtf8(std::to_string(addr));
    });
    EXPECT_EQ(Painter(0).ColumnAsString(TColumnType::ctWorkSpace), u"ws@0");
    // Drops the work space query, so that the final check covers only the row without bytes.
    asked.clear();
    // A row past the data: the painter is positioned there by hand, as the caret code may do.
    TAbstractPrimaryRowPainter& painter = *View.DefaultPainter();
    // With 16 bytes bound, only row 0 has data. For row 3 the value and character columns return
    // empty without asking the handler; the comment column still asks.
    painter.SetRowIndex(3);
    EXPECT_EQ(painter.ColumnAsString(TColumnType::ctOpcode), u"");
    EXPECT_EQ(painter.ColumnAsString(TColumnType::ctDescription), u"");
    EXPECT_EQ(painter.ColumnAsString(TColumnType::ctComment), u"");
    EXPECT_EQ(asked, std::vector<TColumnType> { TColumnType::ctComment });
}

// The index is checked before it is stored: after the exception the painter still stands on row 2.
// No data is bound, so a row index of 0 or more needs no bytes behind it.
TEST_F(TRowTextsTest, NegativeRowIndexIsRejected)
{
    Attach();
    TAbstractPrimaryRowPainter& painter = *View.DefaultPainter();
    painter.SetRowIndex(2);
    EXPECT_EQ(MessageOf<Exception>([&] { painter.SetRowIndex(-4); }), "Invalid Row Index -4");
    EXPECT_EQ(painter.RowIndex(), 2);
}

} // namespace
