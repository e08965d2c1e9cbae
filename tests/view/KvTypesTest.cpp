// Value helpers every layer relies on: rounding MulDiv, rectangles, UTF-8/UTF-16 round trips.
#include "view/KvTypes.h"

#include <gtest/gtest.h>

TEST(KvTypesTest, MulDivRoundsHalfAwayFromZero)
{
    struct Case { int32_t a, b, c, expected; };
    for (const Case& k : {Case{12, 144, 96, 18}, Case{-12, 144, 96, -18}, Case{3, 1, 2, 2}, Case{-3, 1, 2, -2},
                          Case{355, 9, 8, 399}, Case{5, 5, 0, -1}}) {
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
    }
}

TEST(KvTypesTest, IntersectRectIsEmptyWhenTheRectanglesOnlyTouch)
{
    TRect out;
    EXPECT_FALSE(IntersectRect(out, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
    EXPECT_TRUE(IntersectRect(out, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
    EXPECT_EQ(out, Rect(5, 5, 10, 10));
}

TEST(KvTypesTest, Utf8RoundTripKeepsSurrogatePairsAndReplacesBrokenBytes)
{
    std::u16string text = u"A\u20AC\U0001F600\u4E2D";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("\xFF" "A"), u"\uFFFDA");
    // Byte forms that decode to no character: each byte becomes a replacement character.
    const std::pair<std::string, std::u16string> broken[] = {
        { "\xF7\xBF\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD" }, // past U+10FFFF
        { "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" }, // an encoded surrogate
        { "\xC0\xAF", u"\uFFFD\uFFFD" }, // an overlong "/"
    };
    for (const auto& [bytes, chars] : broken)
        EXPECT_EQ(FromUtf8(bytes), chars);
    EXPECT_EQ(Format("Wrong BytesInRow value (%d)", 0), "Wrong BytesInRow value (0)");
}
