// Hints of the hex view: what the owner is told about the cell under the mouse, and where
// no hint is asked for.
#include "tests/view/HexViewInputFixture.h"

#include <vector>

namespace
{

// Asks the view for hints at chosen client points and checks both sides of the exchange. Query
// hands a point to the view, which calls the handler set in SetUp; the handler records the
// parameters in Params and answers with HintText. The view's verdict, text and rectangle come back
// through Query, Hint and Rect. A test can thus tell a hint that was not asked for (Params stays
// empty) from one that was asked for but came back blank.
class THexViewHintTest : public HexViewInputFixture
{
protected:
    void SetUp() override
    {
        HexViewInputFixture::SetUp();
        View.SetOnGetHint([this](TObject*, const THintParam& AParam, std::u16string& AHint) {
            Params.push_back(AParam);
            AHint = HintText;
        });
    }

    bool Query(TPoint APos)
    {
        // Text left by an earlier query must not satisfy a later check.
        Hint.clear();
        return View.QueryHint(APos, Hint, Rect);
    }

    TRect ColumnStrip(int64_t ARow, TColumnType AColumn)
    {
        // CellLeft is inset by the text margin, while the strip spans the whole column, so the
        // margin is taken off again.
        const int32_t left = CellLeft(AColumn) - View.TextMargin();
        return { left, RowTop(ARow), left + View.Header().GetColWidth(AColumn), RowTop(ARow) + View.RowHeight() };
    }

    std::vector<THintParam> Params;
    std::u16string HintText = u"cell";
    std::u16string Hint;
    TRect Rect;
};

TEST_F(THexViewHintTest, AValueHintCarriesItsAddressAndTheRowsStripOfTheColumn)
{
    // Two digits make a byte, so character 6 of row 2 is byte 32 + 3 = 35.
    const TPoint p = PointOf(2, TColumnType::ctOpcode, 6);
    ASSERT_TRUE(Query(p));
    ASSERT_EQ(Params.size(), 1u);
    EXPECT_EQ(Params[0].AddrVA, 35);
    EXPECT_EQ(Params[0].HitInfo.SelectPoint.CharIndex, 6);
    EXPECT_EQ(Params[0].HitInfo.CursorPos, p);
    EXPECT_EQ(Params[0].CursorRect, ColumnStrip(2, TColumnType::ctOpcode));
    EXPECT_EQ(Rect, ColumnStrip(2, TColumnType::ctOpcode)) << "the hint is asked again outside this cell";
    EXPECT_EQ(Hint, u"cell");

    ASSERT_TRUE(Query(PointOf(2, TColumnType::ctDescription, 1)));
    EXPECT_EQ(Params.back().AddrVA, 33);
    EXPECT_EQ(Rect, ColumnStrip(2, TColumnType::ctDescription));
}

TEST_F(THexViewHintTest, TheAddressColumnTellsTheRowsLastByte)
{
    ASSERT_TRUE(Query(MarginOf(4, TColumnType::ctAddress)));
    EXPECT_EQ(Params.back().AddrVA, 79);
    EXPECT_EQ(Rect, ColumnStrip(4, TColumnType::ctAddress));
}

TEST_F(THexViewHintTest, TheHeaderAndTheSpaceBelowTheDataAskNothing)
{
    // The 160 bound bytes fill rows 0 to 9, so row 10 lies just below the data.
    const int32_t x = PointOf(0, TColumnType::ctOpcode, 0).X;
    EXPECT_FALSE(Query({ x, 4 }));
    EXPECT_FALSE(Query({ x, RowTop(10) + 3 }));
    EXPECT_TRUE(Params.empty());
}

TEST_F(THexViewHintTest, AnEmptyTextShowsNoHintAndThePauseIsTheViews)
{
    HintText.clear();
    EXPECT_FALSE(Query(PointOf(0, TColumnType::ctOpcode, 0)));
    EXPECT_EQ(Params.size(), 1u);
    EXPECT_EQ(View.HintShowPause(), 20);
}

TEST_F(THexViewHintTest, HintsFollowTheScrolledContent)
{
    Host.ResizeClient(640, 100);
    View.ScrollToRow(3);
    const TPoint p = PointOf(4, TColumnType::ctOpcode, 0);
    ASSERT_EQ(p.Y, 16 + 16 + 8) << "row 4 is the second visible row";
    ASSERT_TRUE(Query(p));
    EXPECT_EQ(Params.back().AddrVA, 64);
    EXPECT_EQ(Rect.Top, 32);
}

} // namespace
