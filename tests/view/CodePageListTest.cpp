// The code pages the converter offers: the list and its filter, rows drawn in single-byte,
// double-byte, EBCDIC and UTF-32 pages, the refusal of pages no cell can show on its own, and
// the recent code pages.
#include "tests/view/HexViewFixture.h"
#include "view/TCodePageList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Bytes = std::vector<uint8_t>;
using Layout = TCodePageLayout;

// Compares the list of code pages with a sample of known layouts and with what an encoder accepts,
// then checks filtering, the recent pages and decoding, down to a painted row. The layout ties
// these together: it decides whether a page can be drawn one cell per byte, and an encoder
// silently keeps its former page when it cannot. Tests therefore read the code page back after
// setting it. Looking up a number that is not in the list gives nullptr, which the tests use both
// to prove presence and to prove absence.
const TCodePageEntry* Find(int32_t ACodePage)
{
    const auto& list = AvailableCodePages();
    auto it = std::find_if(
        list.begin(), list.end(), [ACodePage](const TCodePageEntry& AEntry) { return AEntry.CodePage == ACodePage; });
    return it == list.end() ? nullptr : &*it;
}

// Keeps the order of the list, which the check for ascending numbers and the comparisons with
// expected numbers rely on.
std::vector<int32_t> Numbers(const std::vector<TCodePageEntry>& AList)
{
    std::vector<int32_t> numbers;
    for (const TCodePageEntry& entry : AList)
        numbers.push_back(entry.CodePage);
    return numbers;
}

} // namespace

TEST(CodePageListTest, ListsThePagesTheConverterOpensAscendingWithTheirLayout)
{
    // A sample of each layout, not the whole list, which depends on the converter. Related pages
    // can differ: 65001 is multi-byte, while 65000 is stateful.
    const std::pair<int32_t, Layout> expected[] = {
        { 37, Layout::cplSingleByte }, // EBCDIC
        { 437, Layout::cplSingleByte },
        { 850, Layout::cplSingleByte },
        { 932, Layout::cplMultiByte },
        { 936, Layout::cplMultiByte },
        { 950, Layout::cplMultiByte },
        { 1200, Layout::cplUtf16 },
        { 1201, Layout::cplUtf16 },
        { 12000, Layout::cplUtf32 },
        { 12001, Layout::cplUtf32 },
        { 20866, Layout::cplSingleByte }, // KOI8-R
        { 28591, Layout::cplSingleByte },
        { 28595, Layout::cplSingleByte },
        { 28605, Layout::cplSingleByte },
        { 65001, Layout::cplMultiByte },
        // Pages whose shift sequences change the bytes after them.
        { 50220, Layout::cplStateful },
        { 65000, Layout::cplStateful },
        { 930, Layout::cplStateful },
    };
    for (const auto& [codePage, layout] : expected) {
        const TCodePageEntry* entry = Find(codePage);
        // Stops the test before a missing entry is dereferenced on the next line.
        ASSERT_NE(entry, nullptr) << codePage;
        EXPECT_EQ(entry->Layout, layout) << codePage;
    }
    EXPECT_EQ(Find(437)->Description, u"OEM - United States");
    EXPECT_EQ(Find(437)->DisplayName, u"437   (OEM - United States)");
    EXPECT_EQ(Find(273)->Description, u"CP273") << "a page of the converter's own, named as it names it";

    const auto& list = AvailableCodePages();
    const std::vector<int32_t> numbers = Numbers(list);
    // Looks for a neighbouring pair whose left number is greater than or equal to the right one.
    // Both 850, 437 and 437, 437 would be found, so reaching the end proves strictly ascending
    // order without duplicates.
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) == numbers.end())
        << "ascending, each number once";
    EXPECT_EQ(Find(99), nullptr);
    // Nothing listed fails: every page the view can lay out is taken by an encoder, every other
    // one is refused there as it is in the list.
    TCharEncoder encoder(nullptr);
    for (const TCodePageEntry& entry : list) {
        ASSERT_NE(entry.Layout, Layout::cplUnavailable) << entry.CodePage;
        encoder.SetCodePage(entry.CodePage);
        // Compares two yes-or-no answers, so a page must be either drawable and accepted or
        // neither. After a refusal the encoder still holds an earlier page, and as numbers do not
        // repeat in the list, that page cannot pass for the refused one.
        EXPECT_EQ(encoder.CodePage() == entry.CodePage, CanLayOut(entry.Layout)) << entry.CodePage;
        if (CanLayOut(entry.Layout)) {
            EXPECT_EQ(encoder.EncodeBuff(Bytes(8, 0)).size(), 8u) << entry.CodePage;
        }
    }
}

TEST(CodePageListTest, FilterMatchesNumberOrDescriptionInAnyCase)
{
    // Entries made by hand, so the matches do not depend on which pages the converter offers.
    const std::vector<TCodePageEntry> list = {
        { 37, u"IBM EBCDIC - U.S./Canada", Layout::cplSingleByte, {} },
        { 437, u"OEM - United States", Layout::cplSingleByte, {} },
        { 20866, u"Russian - KOI8-R", Layout::cplSingleByte, {} },
        { 21866, u"Ukrainian - KOI8-U", Layout::cplSingleByte, {} },
        { 28595, u"ISO 8859-5 Cyrillic", Layout::cplSingleByte, {} },
    };
    // The filter may match anywhere in the number or the description: 37 also finds 437, and 866
    // finds 20866 and 21866. Spaces around it are ignored, and an empty filter keeps the whole
    // list.
    const std::pair<std::u16string, std::vector<int32_t>> cases[] = {
        { u"", { 37, 437, 20866, 21866, 28595 } },
        { u"koi8", { 20866, 21866 } },
        { u"ebcdic", { 37 } },
        { u"37", { 37, 437 } },
        { u"  8859-5 ", { 28595 } },
        { u"866", { 20866, 21866 } },
        { u"latin", {} },
    };
    for (const auto& [filter, expected] : cases) {
        std::vector<int32_t> matches;
        for (const TCodePageEntry& entry : list)
            if (entry.Matches(filter))
                matches.push_back(entry.CodePage);
        EXPECT_EQ(matches, expected) << std::string(filter.begin(), filter.end());
    }
}

TEST(CodePageListTest, RecentPagesComeNewestFirstOnceEachUpToFive)
{
    TRecentCodePages recent;
    // Adding 437 a second time moves it to the front instead of repeating it, and 0, 70000 and -1
    // are ignored, which leaves 437, 37, 936.
    for (int32_t codePage : { 437, 936, 37, 437, 0, 70000, -1 })
        recent.Add(codePage);
    EXPECT_EQ(recent.Items(), (std::vector<int32_t> { 437, 37, 936 }));
    // Four more pages make seven; the list keeps the newest five, so 37 and 936, the oldest, drop
    // out.
    for (int32_t codePage : { 850, 20866, 950, 932 })
        recent.Add(codePage);
    EXPECT_EQ(recent.Items(), (std::vector<int32_t> { 932, 950, 20866, 850, 437 }));

    // Assign replaces the old items and keeps the given order, the first being the newest. The 0,
    // the second 1251 and 99999 are skipped without using up a place, and 855 is left out as the
    // sixth valid page.
    recent.Assign({ 1251, 0, 1251, 99999, 866, 437, 850, 852, 855 });
    EXPECT_EQ(recent.Items(), (std::vector<int32_t> { 1251, 866, 437, 850, 852 }));
    recent.Assign({});
    EXPECT_TRUE(recent.Items().empty());
}

TEST(CodePageListTest, PagesNoCellCanShowAloneAreRefusedAndChangeNothing)
{
    TCharEncoder encoder(nullptr);
    // A page that is accepted and in use, so that a refusal shows as 437 staying in place.
    encoder.SetCodePage(437);
    encoder.SetEncodeType(TCharEncoderType::cetCodePage);
    for (int32_t codePage : { 50220, 50225, 65000, 930 }) {
        // The probe must recognise the page as stateful, which tells this refusal from that of a
        // page the converter does not have.
        EXPECT_EQ(ProbeCodePage(codePage).Layout, Layout::cplStateful) << codePage;
        encoder.SetCodePage(codePage);
        EXPECT_EQ(encoder.CodePage(), 437) << codePage;
    }
    // The same kind of encoding must not get in by name either, past the check on numbers.
    for (const char16_t* name : { u"ISO-2022-JP", u"UTF-7", u"ISO-2022-KR" }) {
        encoder.SetEncodingName(name);
        EXPECT_EQ(encoder.EncodingName(), u"");
    }
    EXPECT_EQ(encoder.DisplayName(), u"437   (OEM - United States)");
}

TEST(CodePageListTest, RowsDecodeInSingleByteDoubleByteEbcdicAndUtf32Pages)
{
    struct Case {
        int32_t CodePage;
        Bytes In;
        std::u16string Expected;
    };
    // In page 37 the letters, the space (0x40) and the digit (0xF1) have EBCDIC values, and 0x25
    // is a control character, so the last dot of "Hello 1." is a filler. In the third 12000 row
    // the first unit is 0x1F600, too large for one cell, and the second is no Unicode character;
    // both give four dots, and C still lands in the ninth cell.
    const Case cases[] = {
        { 437, { 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC }, u"\u2554\u2550\u2557\u2551\u255A\u255D" },
        { 850, { 0x82, 0xB0 }, u"\u00E9\u2591" },
        // The lead byte shows the character, the trail byte the filler.
        { 936, { 0xD6, 0xD0, 0xCE, 0xC4, 0x41 }, u"\u4E2D.\u6587.A" }, { 950, { 0xA4, 0xA4, 0x41 }, u"\u4E2D.A" },
        { 932, { 0x93, 0xFA, 0x96, 0x7B }, u"\u65E5.\u672C." },
        { 37, { 0xC8, 0x85, 0x93, 0x93, 0x96, 0x40, 0xF1, 0x25 }, u"Hello 1." },
        { 20866, { 0xEB, 0xCF, 0xC9 }, u"\u041A\u043E\u0438" }, { 28597, { 0xC1, 0xE1 }, u"\u0391\u03B1" },
        // UTF-32 keeps to four-byte units whatever a unit holds; the character stands under its
        // first byte, one beyond the 16-bit plane or the Unicode range shows the filler.
        { 12000, { 0x41, 0, 0, 0, 0x2D, 0x4E, 0, 0 }, u"A...\u4E2D..." },
        { 12001, { 0, 0, 0x4E, 0x2D, 0, 0, 0, 0x42 }, u"\u4E2D...B..." },
        { 12000, { 0x00, 0xF6, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x43, 0, 0, 0 }, u"........C..." },
        { 12000, { 0x41, 0, 0 }, u"..." }, // a unit cut at the end of the row
    };
    TCharEncoder encoder(nullptr);
    // Selected before the first page is set, so each SetCodePage in the loop takes effect at once.
    encoder.SetEncodeType(TCharEncoderType::cetCodePage);
    for (const Case& c : cases) {
        encoder.SetCodePage(c.CodePage);
        ASSERT_EQ(encoder.CodePage(), c.CodePage);
        EXPECT_EQ(encoder.EncodeBuff(c.In), c.Expected) << "code page " << c.CodePage;
    }
    encoder.SetCodePage(12000);
    // U+4E2D fills a whole four-byte unit, lowest byte first, as page 12000 is the little-endian
    // one.
    EXPECT_EQ(encoder.EncodeChar(u'\u4E2D'), (Bytes { 0x2D, 0x4E, 0, 0 }));
    EXPECT_EQ(encoder.DisplayName(), u"12000 (Unicode UTF-32, little endian)");
}

// The row the view paints carries the characters of the chosen page.
class CodePagePaintTest : public HexViewFixture
{
};

TEST_F(CodePagePaintTest, TheTextColumnDrawsBoxCharactersOfCodePage437)
{
    Attach();
    // The view owns the stream, so the test does not delete it. The six bytes are the box
    // characters of the first row in the table above.
    View.SetDataStream(new MemoryStream({ 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC }), 0, TStreamOwnership::soOwned);
    View.Encoder().SetCodePage(437);
    View.Encoder().SetEncodeType(TCharEncoderType::cetCodePage);
    const auto canvas = PaintAll();
    const std::vector<std::u16string> texts = canvas->Texts();
    // Compares complete texts, so the six characters must be drawn by one text operation with
    // nothing before or after them.
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"\u2554\u2550\u2557\u2551\u255A\u255D"), texts.end());
}
