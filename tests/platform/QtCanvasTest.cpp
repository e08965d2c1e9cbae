// Pixels the QPainter surface must produce: exclusive rectangle edges, lines without their end
// point, dotted pens, opaque and clear text cells, clipping, alignment and system colours.
#include "platform/TQtCanvas.h"
#include "platform/TSystemColorsQt.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

namespace
{

// Each drawing test paints through TQtCanvas onto a QImage in memory, destroys the canvas to end
// the painting, and only then reads pixels. QtCanvasTest shares one white image and treats every
// other colour as ink, while tests that compare whole images build their own image and canvas. The
// word test renders the same text through QPainter as its reference. The SystemColorTest cases
// change the application palette and check that colour constants follow it. Rectangles given to
// the canvas are left, top, right, bottom, but the QRects given to InkColumns and AnyInk are x, y,
// width, height.
const QRgb White = qRgb(255, 255, 255);

// Set up the canvas, draw, call Finish(), then read pixels. Canvas is null after Finish(), so
// anything measured with it, such as a text height, has to be taken before.
class QtCanvasTest : public ::testing::Test
{
protected:
    // A new QImage has uninitialised pixels, so without this fill the background would count as
    // ink. The canvas already exists here, because the member initialisers run before SetUp.
    void SetUp() override { Image.fill(White); }

    QRgb Px(int x, int y) const { return Image.pixel(x, y); }
    // Columns of the rectangle that hold any pixel other than white.
    std::vector<int> InkColumns(const QRect& R) const
    {
        std::vector<int> cols;
        // QRect::right() is left + width - 1, so the inclusive loops cover exactly the width: {
        // 10, 0, 20, 10 } scans x 10 to 29. R must lie inside the image, since pixel() has no
        // defined result outside it.
        for (int x = R.left(); x <= R.right(); ++x)
            for (int y = R.top(); y <= R.bottom(); ++y)
                if (Px(x, y) != White) {
                    cols.push_back(x);
                    // One inked pixel settles the column, so each appears once and in ascending
                    // order; front() is the leftmost ink and back() the rightmost.
                    break;
                }
        return cols;
    }
    bool AnyInk(const QRect& R) const { return !InkColumns(R).empty(); }
    // Ends the painting so the image holds everything drawn.
    void Finish() { Canvas.reset(); }

    // RGB32 has no transparency, so pixel() returns opaque values that compare directly with
    // qRgb().
    QImage Image { 200, 80, QImage::Format_RGB32 };
    // Declared after Image so that it is built on a finished image and destroyed before it; a
    // painter must not outlive the device it paints on.
    std::unique_ptr<TQtCanvas> Canvas = std::make_unique<TQtCanvas>(Image);
};

TEST_F(QtCanvasTest, FillRectLeavesRightAndBottomEdgesOut)
{
    Canvas->Brush().SetColor(clRed);
    // Covers x 2 to 5 and y 3 to 7, so (2, 3) and (5, 7) are the filled corners and their outer
    // neighbours stay white.
    Canvas->FillRect({ 2, 3, 6, 8 });
    Finish();
    EXPECT_EQ(Px(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(Px(5, 7), qRgb(255, 0, 0));
    EXPECT_EQ(Px(6, 7), White);
    EXPECT_EQ(Px(5, 8), White);
    EXPECT_EQ(Px(1, 3), White);
    EXPECT_EQ(Px(2, 2), White);
}

TEST_F(QtCanvasTest, ClearBrushFillsNothing)
{
    Canvas->Brush().SetColor(clRed);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->FillRect({ 0, 0, 10, 10 });
    // PatBlt is a second way to fill with the brush and has to respect the clear style as well.
    Canvas->PatBlt({ 0, 0, 10, 10 });
    Finish();
    // Looks two pixels past the filled area, to notice a fill that is too large as well.
    EXPECT_FALSE(AnyInk({ 0, 0, 12, 12 }));
}

TEST_F(QtCanvasTest, LinesStopOnePixelBeforeTheirEndPoint)
{
    struct Case {
        // LastDrawn is one step short of To along the line's direction, and End repeats To, the
        // pixel that must stay white.
        TPoint From, To, LastDrawn, End;
    };
    const Case cases[] = {
        { { 1, 1 }, { 6, 1 }, { 5, 1 }, { 6, 1 } }, // rightwards
        { { 20, 1 }, { 14, 1 }, { 15, 1 }, { 14, 1 } }, // leftwards
        { { 30, 2 }, { 30, 9 }, { 30, 8 }, { 30, 9 } }, // downwards
        { { 40, 9 }, { 40, 2 }, { 40, 3 }, { 40, 2 } }, // upwards
        { { 50, 1 }, { 56, 7 }, { 55, 6 }, { 56, 7 } }, // slanted
    };
    Canvas->Pen().Color = clBlack;
    for (const Case& c : cases) {
        Canvas->MoveTo(c.From.X, c.From.Y);
        Canvas->LineTo(c.To.X, c.To.Y);
    }
    Finish();
    // A second loop over the same cases, because pixels may be read only after Finish(). From.X
    // differs in every case, so it identifies the failing one.
    for (const Case& c : cases) {
        EXPECT_EQ(Px(c.From.X, c.From.Y), qRgb(0, 0, 0)) << c.From.X;
        EXPECT_EQ(Px(c.LastDrawn.X, c.LastDrawn.Y), qRgb(0, 0, 0)) << c.From.X;
        EXPECT_EQ(Px(c.End.X, c.End.Y), White) << c.From.X;
    }
}

TEST_F(QtCanvasTest, DottedPenFillsItsGapsWithASolidBrushOnly)
{
    Canvas->Pen().Color = clBlack;
    Canvas->Pen().Style = TPenStyle::psDot;
    Canvas->Brush().SetColor(clLime);
    Canvas->MoveTo(0, 1);
    Canvas->LineTo(12, 1);
    // From here the gaps are to be left alone: the line at y 1 has lime gaps, the one at y 3 shows
    // the white background.
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->MoveTo(0, 3);
    Canvas->LineTo(12, 3);
    Finish();
    for (int x = 0; x < 12; ++x) {
        // The pattern repeats every 6 pixels, three drawn and three left out: x 0 to 2 are dots, 3
        // to 5 a gap. Twelve pixels hold two full periods.
        bool dot = x % 6 < 3;
        EXPECT_EQ(Px(x, 1), dot ? qRgb(0, 0, 0) : qRgb(0, 255, 0)) << x;
        EXPECT_EQ(Px(x, 3), dot ? qRgb(0, 0, 0) : White) << x;
    }
    EXPECT_EQ(Px(12, 1), White);
}

TEST_F(QtCanvasTest, WidePenCoversItsWidthAcrossTheLine)
{
    Canvas->Pen().Color = clBlue;
    Canvas->Pen().Width = 6;
    Canvas->MoveTo(20, 0);
    Canvas->LineTo(20, 10);
    Finish();
    // The six columns lie around x 20, three to its left and two to its right. The scan reaches x
    // 29, so a line that is too wide would show.
    EXPECT_EQ(InkColumns({ 10, 0, 20, 10 }), (std::vector<int> { 17, 18, 19, 20, 21, 22 }));
}

TEST_F(QtCanvasTest, RectangleOutlinesInThePenAndFillsWithASolidBrush)
{
    Canvas->Pen().Color = clBlue;
    Canvas->Brush().SetColor(clYellow);
    // The outline takes columns 2 and 7 and rows 2 and 5, leaving x 3 to 6 and y 3 to 4 for the
    // brush.
    Canvas->Rectangle({ 2, 2, 8, 6 });
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->Rectangle({ 20, 2, 26, 6 });
    Finish();
    const QRgb blue = qRgb(0, 0, 255);
    for (int x : { 2, 7 })
        for (int y = 2; y < 6; ++y)
            EXPECT_EQ(Px(x, y), blue) << x << "," << y;
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(Px(x, 2), blue) << x;
        EXPECT_EQ(Px(x, 5), blue) << x;
        EXPECT_EQ(Px(x, 6), White) << x;
    }
    EXPECT_EQ(Px(8, 3), White);
    EXPECT_EQ(Px(4, 3), qRgb(255, 255, 0));
    // With a clear brush the inside keeps the background while the outline is still drawn.
    EXPECT_EQ(Px(22, 3), White);
    EXPECT_EQ(Px(25, 3), blue);
}

TEST_F(QtCanvasTest, SolidBrushPaintsTheTextCellsAndNothingBeyond)
{
    const int32_t dx[] = { 10, 10, 10 };
    // Measured now because the canvas is gone once Finish() has run.
    int32_t cell = Canvas->TextHeight(u"0");
    Canvas->Brush().SetColor(clBlue);
    // Spaces leave no glyph ink, so only the cell background shows: three advances of 10 from x 5
    // cover x 5 to 34, over one text height from y 4.
    Canvas->ExtTextOut(5, 4, { 0, 0, 200, 80 }, u"   ", 3, dx);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->ExtTextOut(5, 40, { 0, 0, 200, 80 }, u"   ", 3, dx);
    Finish();
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(Px(5, 4), blue);
    EXPECT_EQ(Px(34, 4 + cell - 1), blue);
    EXPECT_EQ(Px(35, 4), White);
    EXPECT_EQ(Px(4, 4), White);
    EXPECT_EQ(Px(5, 4 + cell), White);
    EXPECT_FALSE(AnyInk({ 0, 40, 60, 30 }));
}

TEST_F(QtCanvasTest, TextIsClippedToItsRectangle)
{
    const int32_t dx[] = { 12, 12, 12, 12 };
    Canvas->Font().SetHeight(-16);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    // The advances would carry the text to x 47, well past the 18 by 10 clip, so both the right
    // and the lower edge have something to cut.
    Canvas->ExtTextOut(0, 0, { 0, 0, 18, 10 }, u"WWWW", 4, dx);
    Finish();
    EXPECT_TRUE(AnyInk({ 0, 0, 18, 10 }));
    EXPECT_FALSE(AnyInk({ 18, 0, 60, 30 }));
    EXPECT_FALSE(AnyInk({ 0, 10, 18, 20 }));
}

TEST_F(QtCanvasTest, EmptyClipDrawsNoText)
{
    Canvas->Brush().SetColor(clRed);
    // Left equals right, so the clip has no width. The red brush makes a stray background fill
    // visible too, not just stray glyphs.
    Canvas->ExtTextOut(0, 0, { 10, 10, 10, 30 }, u"WW", 2, nullptr);
    Finish();
    EXPECT_FALSE(AnyInk({ 0, 0, 60, 40 }));
}

TEST_F(QtCanvasTest, GlyphsStandAtTheGivenAdvances)
{
    const int32_t dx[] = { 40, 40 };
    Canvas->Font().SetHeight(-16);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->ExtTextOut(10, 0, { 0, 0, 200, 80 }, u"||", 2, dx);
    Finish();
    std::vector<int> ink = InkColumns({ 0, 0, 200, 30 });
    ASSERT_FALSE(ink.empty());
    // The bars start their cells at x 10 and 10 + 40 = 50, and each must have its ink within the
    // first ten pixels of its cell.
    EXPECT_GE(ink.front(), 10);
    EXPECT_LT(ink.front(), 20);
    EXPECT_GE(ink.back(), 50);
    EXPECT_LT(ink.back(), 60);
    // Columns 22 to 47 lie between the bars and must be empty.
    EXPECT_FALSE(AnyInk({ 22, 0, 26, 30 }));
}

TEST_F(QtCanvasTest, CharactersMissingFromTheFontStillAdvanceByTheirCell)
{
    // A CJK character falls back to another font; the character after it keeps its advance.
    const int32_t dx[] = { 40, 40 };
    Canvas->Font().SetHeight(-16);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->ExtTextOut(0, 0, { 0, 0, 200, 80 }, u"\u4e2d|", 2, dx);
    Finish();
    // Starts at x 40, the second cell, so the CJK glyph in the first is left out and any ink found
    // should be the bar's.
    std::vector<int> ink = InkColumns({ 40, 0, 160, 30 });
    ASSERT_FALSE(ink.empty());
    EXPECT_LT(ink.back(), 50);
}

// In a fixed-pitch grid a CJK glyph is about twice a cell wide; it is narrowed to its own cell
// and never covers the next one.
TEST_F(QtCanvasTest, WideGlyphsStayInsideTheirCells)
{
    const int32_t dx[] = { 10, 10, 10 };
    Canvas->Font().SetHeight(-16);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    // The count of 2 uses only the first two advances: the cells are x 20 to 29 and 30 to 39, so
    // no ink may reach x 40.
    Canvas->ExtTextOut(20, 0, { 0, 0, 200, 80 }, u"\u4e16\u754c", 2, dx);
    Canvas->ExtTextOut(100, 0, { 0, 0, 200, 80 }, u"\u4e2d", 1, dx);
    Finish();
    std::vector<int> pair = InkColumns({ 0, 0, 90, 30 });
    ASSERT_FALSE(pair.empty());
    EXPECT_GE(pair.front(), 20);
    EXPECT_LT(pair.back(), 40);
    std::vector<int> single = InkColumns({ 90, 0, 110, 30 }); // x, y, width, height
    ASSERT_FALSE(single.empty());
    EXPECT_GE(single.front(), 100);
    EXPECT_LT(single.back(), 110);
    EXPECT_FALSE(AnyInk({ 110, 0, 90, 30 }));
}

// A character that no installed font can show is drawn as "." rather than as a box.
TEST_F(QtCanvasTest, CharacterNoFontHasIsDrawnAsADot)
{
    const int32_t dx[] = { 10 };
    auto draw = [&](QImage& AImage, const char16_t* AText) {
        AImage.fill(White);
        // Local to the lambda, so the painting has ended by the time the caller compares the
        // images.
        TQtCanvas canvas(AImage);
        canvas.Font().SetHeight(-16);
        canvas.Brush().Style = TBrushStyle::bsClear;
        canvas.ExtTextOut(10, 0, { 0, 0, 200, 80 }, AText, 1, dx);
    };
    QImage dot(40, 30, QImage::Format_RGB32), unassigned(40, 30, QImage::Format_RGB32);
    draw(dot, u".");
    draw(unassigned, u"\u0378"); // an unassigned code point
    EXPECT_EQ(unassigned, dot);
}

// Among characters the font has, one it lacks is drawn in its own cell and the rest around it.
TEST_F(QtCanvasTest, ACharacterNoFontHasAmongOthersTakesOnlyItsOwnCell)
{
    const int32_t dx[] = { 10, 10, 10, 10, 10 };
    auto draw = [&](QImage& AImage, const char16_t* AText) {
        AImage.fill(White);
        TQtCanvas canvas(AImage);
        canvas.Font().SetHeight(-16);
        // A filled background makes the comparison cover the cells as well as the glyphs, so a gap
        // or overlap beside the replaced character would show.
        canvas.Brush().SetColor(clYellow);
        canvas.ExtTextOut(10, 0, { 0, 0, 200, 80 }, AText, 5, dx);
    };
    QImage dots(80, 30, QImage::Format_RGB32), unassigned(80, 30, QImage::Format_RGB32);
    draw(dots, u"A.B.C");
    draw(unassigned, u"A\u0378B\u0378C");
    // Equality needs both a dot in the second and fourth cells and A, B and C exactly where they
    // stand in the plain string.
    EXPECT_EQ(unassigned, dots);
}

TEST_F(QtCanvasTest, DrawTextAlignsWithinItsRectangle)
{
    Canvas->Font().SetHeight(-12);
    Canvas->Brush().Style = TBrushStyle::bsClear;
    Canvas->DrawText(u"ab", { 0, 0, 200, 20 }, DT_LEFT | DT_SINGLELINE);
    Canvas->DrawText(u"ab", { 0, 20, 200, 40 }, DT_CENTER | DT_SINGLELINE);
    Canvas->DrawText(u"ab", { 0, 40, 200, 60 }, DT_RIGHT | DT_SINGLELINE);
    Finish();
    std::vector<int> left = InkColumns({ 0, 0, 200, 20 }), centre = InkColumns({ 0, 20, 200, 20 }),
                     right = InkColumns({ 0, 40, 200, 20 });
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(centre.empty());
    ASSERT_FALSE(right.empty());
    // The limits leave room for differing font widths: in a 200 pixel row, left text ends before x
    // 30, centred text stays within 81 to 119 around the middle, and right text starts after 170.
    EXPECT_LT(left.back(), 30);
    EXPECT_GT(centre.front(), 80);
    EXPECT_LT(centre.back(), 120);
    EXPECT_GT(right.front(), 170);
}

TEST_F(QtCanvasTest, DrawTextWrapsWordsUnlessSingleLineAndClips)
{
    int32_t line = Canvas->TextHeight(u"x");
    Canvas->Brush().Style = TBrushStyle::bsClear;
    // Both are 60 wide and three text lines high, so the two calls differ only in position and in
    // the single-line flag.
    TRect wrap { 0, 0, 60, 3 * line }, single { 100, 0, 160, 3 * line };
    Canvas->DrawText(u"wrap these words", wrap, DT_LEFT);
    Canvas->DrawText(u"wrap these words", single, DT_LEFT | DT_SINGLELINE);
    Finish();
    // The second line's rows, which hold ink only if the text was wrapped.
    EXPECT_TRUE(AnyInk({ 0, line, 60, line }));
    EXPECT_TRUE(AnyInk({ 100, 0, 60, line }));
    EXPECT_FALSE(AnyInk({ 100, line, 60, 2 * line }));
    // Nothing may run past x 160, the right edge of the single-line rectangle.
    EXPECT_FALSE(AnyInk({ 160, 0, 40, 80 }));
}

struct TWordCase {
    const char16_t* Text;
    TRect Rect;
    uint32_t Format;
};

// The word as Qt's text layout draws it, with the cell filled behind it when ASolid.
QImage DrawnByTheLayout(const QFont& AFont, const TWordCase& ACase, bool ASolid)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(White);
    QPainter painter(&image);
    const QRect r = ToQRect(ACase.Rect);
    // Without DT_RIGHT the text goes left, and without DT_SINGLELINE it wraps. DT_CENTER is not
    // translated, so a case using it would be compared with left-aligned text.
    const int flags = Qt::AlignTop | ((ACase.Format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft)
        | ((ACase.Format & DT_SINGLELINE) ? Qt::TextSingleLine : Qt::TextWordWrap);
    const QString text = QString::fromStdU16String(ACase.Text);
    painter.setClipRect(r);
    painter.setFont(AFont);
    // boundingRect() measures with the painter's font, so the font has to be set first. The
    // intersection with r keeps the cell inside the rectangle when the word is larger.
    if (ASolid)
        painter.fillRect(painter.boundingRect(r, flags, text) & r, QColor(Qt::yellow));
    painter.setPen(QColor(Qt::darkBlue));
    painter.drawText(r, flags, text);
    return image;
}

// A word (every row's address) is drawn without Qt's text layout; it must come out pixel for
// pixel as the layout draws it, with the same cell filled behind it and the same clipping.
TEST(QtCanvasWordTest, AWordIsDrawnAsQtsTextLayoutDrawsIt)
{
    const TWordCase cases[] = {
        { u"0000000000000000", { 3, 2, 190, 30 }, DT_RIGHT },
        { u"00000000FFFFFFF0", { 3, 2, 190, 30 }, DT_LEFT | DT_SINGLELINE },
        { u"Address", { 0, 0, 200, 40 }, DT_RIGHT | DT_SINGLELINE },
        // Narrower and lower than the word: clipped on the left, the right and below.
        { u"0123456789ABCDEF", { 10, 5, 60, 14 }, DT_RIGHT },
        { u"0123456789ABCDEF", { 10, 5, 60, 14 }, DT_LEFT },
        { u"x", { 150, 7, 170, 30 }, DT_RIGHT },
    };
    const std::u16string families[] = { u"", u"DejaVu Sans" };
    for (const std::u16string& family : families)
        for (int32_t height : { -11, -13, -16, 15 })
            for (const TWordCase& c : cases)
                for (bool solid : { false, true }) {
                    SCOPED_TRACE((QString::fromStdU16String(c.Text) + QStringLiteral(" height %1 format %2 solid %3")
                                      .arg(height).arg(c.Format).arg(solid)).toStdString());
                    QImage actual(200, 40, QImage::Format_RGB32);
                    actual.fill(White);
                    QFont font;
                    {
                        // The inner scope ends the painting before actual is compared.
                        TQtCanvas canvas(actual);
                        canvas.Font().SetName(family);
                        canvas.Font().SetHeight(height);
                        // Navy and yellow have to match the Qt::darkBlue and Qt::yellow of
                        // DrawnByTheLayout, or every comparison fails.
                        canvas.Font().SetColor(clNavy);
                        canvas.Brush().SetColor(clYellow);
                        canvas.Brush().Style = solid ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
                        canvas.DrawText(c.Text, c.Rect, c.Format);
                        // The reference is drawn with the canvas's own converted font, so a
                        // difference points to the drawing and not to the choice of font.
                        font = TQtCanvas::ToQFont(canvas.Font());
                    }
                    EXPECT_EQ(actual, DrawnByTheLayout(font, c, solid));
                }
}

TEST_F(QtCanvasTest, MissingFamiliesFallBackToAFixedPitchFont)
{
    TFont font;
    font.SetName(u"No Such Family Anywhere");
    font.SetHeight(-18);
    QFont f = TQtCanvas::ToQFont(font);
    // QFontInfo describes the font actually matched, whereas QFont would only repeat what was
    // requested.
    EXPECT_TRUE(QFontInfo(f).fixedPitch());
    EXPECT_EQ(f.pixelSize(), 18);
}

TEST_F(QtCanvasTest, PositiveHeightIsTheCellHeight)
{
    Canvas->Font().SetHeight(22);
    // One pixel of tolerance, since font metrics are rounded to whole pixels.
    EXPECT_NEAR(Canvas->TextHeight(u"x"), 22, 1);
    Canvas->Font().SetHeight(-22);
    // A negative height sizes the characters alone, so the cell around them comes out taller than
    // 22.
    EXPECT_GT(Canvas->TextHeight(u"x"), 22);
}

// The palette belongs to the whole application, so it is saved before each test and put back
// afterwards; otherwise one test's colours would leak into the next.
class SystemColorTest : public ::testing::Test
{
protected:
    void SetUp() override { Saved = QApplication::palette(); }
    void TearDown() override { QApplication::setPalette(Saved); }
    QPalette Saved;
};

TEST_F(SystemColorTest, SystemColoursResolveThroughTheApplicationPalette)
{
    struct Case {
        TColor Color;
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    };
    const Case cases[] = {
        { clWindow, QPalette::Active, QPalette::Base },
        { clWindowText, QPalette::Active, QPalette::Text },
        { clHighlight, QPalette::Active, QPalette::Highlight },
        { clHighlightText, QPalette::Active, QPalette::HighlightedText },
        { clGrayText, QPalette::Disabled, QPalette::Text },
        { clHotLight, QPalette::Active, QPalette::Link },
        { clBtnFace, QPalette::Active, QPalette::Button },
        { clWindowFrame, QPalette::Active, QPalette::Shadow },
        { clInfoBk, QPalette::Active, QPalette::ToolTipBase },
    };
    QPalette p = Saved;
    int n = 0;
    for (const Case& c : cases) {
        // Every role gets its own colour, from (10, 200, 0) for the first to (170, 80, 24) for the
        // ninth, so a lookup of the wrong role cannot pass by chance.
        p.setColor(c.Group, c.Role, QColor(10 + 20 * n, 200 - 15 * n, 3 * n));
        ++n;
    }
    // Installed only once all roles are set, and before any colour is resolved.
    QApplication::setPalette(p);
    for (const Case& c : cases) {
        QColor expected = p.color(c.Group, c.Role);
        EXPECT_EQ(ToQColor(c.Color), expected) << std::hex << c.Color;
        TColor rgb = RGB(uint8_t(expected.red()), uint8_t(expected.green()), uint8_t(expected.blue()));
        EXPECT_EQ(ResolveSystemColor(c.Color), rgb);
        // The low byte of a system colour constant is its index, and looking it up by index must
        // give the same colour.
        EXPECT_EQ(QtSystemColorByIndex(int32_t(c.Color & 0xFF)), rgb);
    }
}

TEST_F(SystemColorTest, ExplicitColoursAreRedInTheLowByte)
{
    EXPECT_EQ(ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    // A colour that is not a system colour comes back unchanged.
    EXPECT_EQ(ResolveSystemColor(RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST_F(SystemColorTest, FillWithASystemColourPaintsThePaletteColour)
{
    QPalette p = Saved;
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(12, 34, 56));
    QApplication::setPalette(p);
    QImage image(4, 4, QImage::Format_RGB32);
    {
        // The canvas ends with this scope, before the pixel is read.
        TQtCanvas canvas(image);
        canvas.Brush().SetColor(clHighlight);
        canvas.FillRect({ 0, 0, 4, 4 });
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(12, 34, 56));
}

} // namespace
