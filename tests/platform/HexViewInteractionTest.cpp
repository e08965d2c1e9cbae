// The hex view driven through its Qt window by real mouse, wheel and key events: caret,
// selection and scroll position as a user changes them.
#include "platform/THexViewWidget.h"

#include "tests/support/MemoryStream.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace
{

// Joins a real window and a real view for each test. Events go in through Qt, and the results are
// read back from the view and the scroll bars.
class HexViewInteractionTest : public ::testing::Test
{
protected:
    HexViewInteractionTest()
    {
        // The view gets its host before the widget gets its client, because attaching a client
        // calls HostCreated on it at once.
        View.SetHost(&Widget);
        Widget.SetClient(&View);
        Widget.resize(900, 300);
        Widget.show();
        // 3200 bytes at 16 a row make rows 0 to 199, far more than the window can show. The view
        // takes over the stream.
        View.SetDataStream(new MemoryStream(PatternBytes(16 * 200)), 0, TStreamOwnership::soOwned);
        // Delivers the pending show and resize events, so that tests measure points in the final
        // layout.
        QApplication::processEvents();
    }
    ~HexViewInteractionTest() override
    {
        // Undone in the order it was set up in reverse: the client hears HostDestroying while it
        // still has its host.
        Widget.SetClient(nullptr);
        View.SetHost(nullptr);
    }

    // The first viewport point whose hit test gives this row, column and character.
    QPoint PointOf(int64_t ARow, TColumnType AColumn, int32_t AChar)
    {
        // The middle of the row keeps the point clear of the row's edges.
        const int32_t y = int32_t(View.GetRowTop(ARow)) + View.RowHeight() / 2;
        for (int32_t x = 0; x < View.ClientWidth(); ++x) {
            const TSelectPoint p = View.GetHitInfo(x, y, 0).SelectPoint;
            if (p.RowIndex == ARow && p.Column == AColumn && p.CharIndex == AChar)
                return { x, y };
        }
        // A miss is reported but does not stop the test, which goes on with a point at the left
        // edge.
        ADD_FAILURE() << "no point shows row " << ARow << " char " << AChar;
        return { 0, y };
    }

    // The changed button is the left one for each event, while AButtons is what is still held
    // afterwards, hence NoButton for a release.
    void Mouse(QEvent::Type AType, QPoint APos, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AMods = {})
    {
        QMouseEvent e(AType, APos, Widget.viewport()->mapToGlobal(APos), Qt::LeftButton, AButtons, AMods);
        QApplication::sendEvent(Widget.viewport(), &e);
    }
    void Click(QPoint APos, Qt::KeyboardModifiers AMods = {})
    {
        Mouse(QEvent::MouseButtonPress, APos, Qt::LeftButton, AMods);
        Mouse(QEvent::MouseButtonRelease, APos, Qt::NoButton, AMods);
    }
    // Keys go to the widget itself, mouse and wheel events to its viewport. Press and release
    // carry the same modifiers.
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}, const QString& AText = {})
    {
        QKeyEvent press(QEvent::KeyPress, AKey, AMods, AText);
        QApplication::sendEvent(&Widget, &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, AMods, AText);
        QApplication::sendEvent(&Widget, &release);
    }
    // ADelta is in Qt's angle units, where 120 is one wheel notch and a negative value turns
    // towards the user.
    void Wheel(int ADelta, Qt::KeyboardModifiers AMods = {})
    {
        const QPoint pos(100, 100);
        QWheelEvent e(pos, Widget.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, ADelta), Qt::NoButton, AMods,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget.viewport(), &e);
    }

    THexViewWidget Widget;
    TKvHexView View;
};

// The hex column has two characters per byte, so row 1, character 2 is byte 16 + 1 = 17, and row
// 3, character 9 is 48 + 4 = 52. The plain click sets the anchor that the Shift click keeps.
TEST_F(HexViewInteractionTest, ClicksAndShiftClicksSelect)
{
    Click(PointOf(1, TColumnType::ctOpcode, 2));
    EXPECT_EQ(View.SelStart(), 17);
    EXPECT_EQ(View.SelEnd(), 17);
    Click(PointOf(3, TColumnType::ctOpcode, 9), Qt::ShiftModifier);
    EXPECT_EQ(View.SelStart(), 17);
    EXPECT_EQ(View.SelEnd(), 52);
}

// The text column has one character per byte: character 3 of row 0 is byte 3, and character 5 of
// row 2 is 32 + 5 = 37.
TEST_F(HexViewInteractionTest, DraggingSelectsAcrossRows)
{
    const QPoint start = PointOf(0, TColumnType::ctDescription, 3);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    const QPoint end = PointOf(2, TColumnType::ctDescription, 5);
    Mouse(QEvent::MouseMove, end, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(View.SelStart(), 3);
    EXPECT_EQ(View.SelEnd(), 37);
    EXPECT_FALSE(View.MousePressed());
}

TEST_F(HexViewInteractionTest, KeysMoveTheCaretOfAnEditableView)
{
    View.SetReadOnly(false);
    Click(PointOf(0, TColumnType::ctOpcode, 0));
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(View.CaretPosData().RowIndex, 1);
    EXPECT_EQ(View.CaretPosData().CharIndex, 1);
    EXPECT_TRUE(View.CaretPosData().Enabled);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(View.CaretPosData().RowIndex, 199);
    EXPECT_TRUE(View.IsRowVisible(199)) << "the caret row scrolls into view";
    EXPECT_GT(Widget.verticalScrollBar()->value(), 0);
}

TEST_F(HexViewInteractionTest, ShiftArrowsExtendTheSelectionFromTheCaret)
{
    View.SetReadOnly(false);
    Click(PointOf(0, TColumnType::ctOpcode, 4));
    // Shift is sent as a key of its own, held over both arrows and let go last. Key would release
    // it at once. From character 4, which is byte 2, two rows down add 32 and give 34.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&Widget, &shift);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&Widget, &release);
    EXPECT_EQ(View.SelStart(), 2);
    EXPECT_EQ(View.SelEnd(), 34);
}

// One notch is three rows and 40 units are a third of that, one row. The offset is negative when
// scrolled down, while the bar's value is positive.
TEST_F(HexViewInteractionTest, TheWheelScrollsByPixelsAndCtrlWheelSizesTheFont)
{
    const int32_t row = View.RowHeight();
    Wheel(-120);
    EXPECT_EQ(View.ScrollOffset().Y, -3 * row);
    EXPECT_EQ(Widget.verticalScrollBar()->value(), 3 * row);
    Wheel(40);
    EXPECT_EQ(View.ScrollOffset().Y, -2 * row);
    const int32_t size = View.Font().Size();
    Wheel(120, Qt::ControlModifier);
    EXPECT_EQ(View.Font().Size(), size + 1);
}

TEST_F(HexViewInteractionTest, TheThumbAtTheEndOfAHugeFileShowsTheLastRow)
{
    ZeroStream stream(int64_t(64) << 30); // 64 GiB
    View.SetDataStream(&stream, 0, TStreamOwnership::soReference);
    QApplication::processEvents();
    QScrollBar* bar = Widget.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setSliderPosition(bar->maximum());
    // This is 2^32 rows, more than a scroll bar's 32-bit positions can count, so the thumb
    // position has to be scaled to a row.
    const int64_t rows = (int64_t(64) << 30) / 16;
    EXPECT_EQ(View.VisibleRowDiapason().EndRow, rows - 1);
    bar->setSliderPosition(bar->maximum() / 2);
    // One thumb step can stand for many rows, so the middle is checked only to within a
    // ten-thousandth of the file, about 430,000 rows.
    EXPECT_NEAR(double(View.CurrentVisibleRow()), double(rows) / 2, double(rows) / 1e4);
    // The stream is a local that the view only refers to, and the view outlives it, so it is
    // unbound before the test ends.
    View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
}

} // namespace
