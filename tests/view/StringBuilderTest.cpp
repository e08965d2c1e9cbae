// Joining collected strings in order and in reverse.
#include "view/TSimplyStringBuilder.h"

#include <gtest/gtest.h>

// Checks that pieces appended as literal, string or view join in call order or from the last piece
// back, and that clearing drops earlier text.
TEST(TSimplyStringBuilderTest, JoinsPiecesInOrderOrFromTheLastToTheFirst)
{
    TSimplyStringBuilder builder;
    EXPECT_EQ(builder.AsString(), u"");
    builder.Append(u"a");
    std::u16string bc = u"bc";
    builder.Append(bc);
    builder.Append(std::u16string(u"d"));
    builder.Append(std::u16string_view(u""));
    EXPECT_EQ(builder.Length(), 4);
    EXPECT_EQ(builder.AsString(false), u"abcd");
    // Only the pieces change places, d then bc then a; bc keeps its own letters in order.
    EXPECT_EQ(builder.AsString(true), u"dbca");
}

TEST(TSimplyStringBuilderTest, ClearStartsAnEmptyText)
{
    TSimplyStringBuilder builder;
    builder.Append(u"row 1\r\n");
    builder.Clear();
    builder.Append(u"row 2\r\n");
    EXPECT_EQ(builder.Length(), 7);
    EXPECT_EQ(builder.AsString(), u"row 2\r\n");
}
