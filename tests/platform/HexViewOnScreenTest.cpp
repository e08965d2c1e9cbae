// The hex view in its real Qt window: what reaches the screen for a bound file, read from the
// pixels of the rendered window.
#include "platform/THexViewWidget.h"

#include "tests/support/MemoryStream.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

class HexViewOnScreenTest : public ::testing::Test
{
protected:
    HexViewOnScreenTest()
    {
        View.SetHost(&Widget);
        Widget.SetClient(&View);
        Widget.resize(900, 300);
        Widget.show();
        View.SetDataStream(new MemoryStream(PatternBytes(1024)), 0, TStreamOwnership::soOwned);
        View.FitColumnsToBestSize();
    }
    ~HexViewOnScreenTest() override
    {
        Widget.SetClient(nullptr);
        View.SetHost(nullptr);
    }

    QImage Render()
    {
        QApplication::processEvents();
        return Widget.viewport()->grab().toImage();
    }

    static QColor ToQ(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

    THexViewWidget Widget;
    TKvHexView View;
};

TEST_F(HexViewOnScreenTest, SelectedBytesAndShadedGroupsShowTheirColours)
{
    const TColor select = RGB(40, 160, 220);
    const TColor group = RGB(230, 200, 120);
    const TColor background = RGB(255, 255, 250);
    View.ColorMap().SetBackgroundColor(background);
    View.ColorMap().SetSelectColor(select);
    View.ColorMap().SetSelectInactiveColor(select);
    View.ColorMap().SetGroupColor(group);
    View.SelectAddressRange(0x20, 0x2F);
    const QImage image = Render();
    ASSERT_FALSE(image.isNull());
    const int32_t opcodeLeft = View.Header().GetColWidth(TColumnType::ctAddress) + View.TextMargin();
    const int32_t row = View.RowHeight();
    // Row 2 is selected; row 1 has its first colour group shaded; far right is background.
    EXPECT_EQ(image.pixelColor(opcodeLeft + 1, int(View.GetRowTop(2)) + 1), ToQ(select));
    EXPECT_EQ(image.pixelColor(opcodeLeft + 1, int(View.GetRowTop(1)) + 1), ToQ(group));
    EXPECT_EQ(image.pixelColor(image.width() - 3, row * 3 + row / 2), ToQ(background));
}

} // namespace
