// The drawing surface on QPainter. Text goes out as one glyph run per call with the glyphs
// placed at the caller's advances, which keeps a full frame of hex rows cheap.
#include "platform/TQtCanvas.h"

#include "platform/TSystemColorsQt.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

struct TQtCanvas::TFontCache {
    // What the cache was built from; rebuilt when Font() differs.
    std::u16string Name;
    int32_t Height = 0;
    TFontStyles Style = 0;
    int32_t Ppi = 0;
    bool Valid = false;

    QFont Font;
    QFontMetrics Metrics { QFont() };
    QRawFont Raw;
    QGlyphRun Run;
    int Ascent = 0;
    int CellHeight = 0;
};

QRect ToQRect(const TRect& R)
{
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

TRect ToTRect(const QRect& R)
{
    return { R.left(), R.top(), R.left() + R.width(), R.top() + R.height() };
}

namespace
{

TRect Intersect(const TRect& A, const TRect& B)
{
    TRect out;
    IntersectRect(out, A, B);
    return out;
}

bool Contains(const TRect& AOuter, const TRect& AInner)
{
    return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top && AInner.Right <= AOuter.Right
        && AInner.Bottom <= AOuter.Bottom;
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Dots of a dotted pen: three pixels on, three off, as the desktop draws them.
constexpr int DotOn = 3;
constexpr int DotPeriod = 6;

} // namespace

TQtCanvas::TQtCanvas(QPainter& APainter, const TRect& AClip)
    : FPainter(APainter)
    , FClip(AClip)
    , FFont(std::make_unique<TFontCache>())
{
}

TQtCanvas::TQtCanvas(QImage& AImage)
    : FOwnPainter(std::make_unique<QPainter>(&AImage))
    , FPainter(*FOwnPainter)
    , FClip { 0, 0, AImage.width(), AImage.height() }
    , FFont(std::make_unique<TFontCache>())
{
}

TQtCanvas::~TQtCanvas() = default;

std::unique_ptr<TQtCanvas> TQtCanvas::CreateMeasureCanvas()
{
    // The image must outlive the painter that the canvas opens on it: hand it to the canvas
    // after construction and let the canvas destroy the painter first (member order).
    auto image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    auto canvas = std::make_unique<TQtCanvas>(*image);
    canvas->FOwnImage = std::move(image);
    return canvas;
}

QString TQtCanvas::ResolveFamily(const QString& AName)
{
    static QHash<QString, QString> cache;
    auto it = cache.constFind(AName);
    if (it != cache.constEnd())
        return *it;
    QString family = AName;
    if (AName.isEmpty() || !QFontDatabase::hasFamily(AName)) {
        const QString fallback = QStringLiteral("DejaVu Sans Mono");
        family = QFontDatabase::hasFamily(fallback) ? fallback
                                                    : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    cache.insert(AName, family);
    return family;
}

QFont TQtCanvas::ToQFont(const TFont& AFont)
{
    QFont f(ResolveFamily(QString::fromStdU16String(AFont.Name())));
    f.setStyleHint(QFont::TypeWriter);
    f.setKerning(false);
    // Full hinting snaps advances to whole pixels, as the desktop's fixed-pitch fonts have.
    f.setHintingPreference(QFont::PreferFullHinting);
    int32_t h = AFont.Height();
    if (h < 0) {
        f.setPixelSize(-h);
    } else if (h > 0) {
        // A positive height is the whole cell (ascent + descent): scale the em to fit it.
        f.setPixelSize(h);
        int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != h)
            f.setPixelSize(std::max(1, int(std::lround(double(h) * h / cell))));
    } else {
        f.setPixelSize(std::max(1, MulDiv(9, AFont.PixelsPerInch(), 72)));
    }
    TFontStyles s = AFont.Style();
    f.setBold(s & fsBold);
    f.setItalic(s & fsItalic);
    f.setUnderline(s & fsUnderline);
    f.setStrikeOut(s & fsStrikeOut);
    return f;
}

TQtCanvas::TFontCache& TQtCanvas::CurrentFont()
{
    const TFont& font = Font();
    TFontCache& c = *FFont;
    if (c.Valid && c.Height == font.Height() && c.Style == font.Style() && c.Ppi == font.PixelsPerInch()
        && c.Name == font.Name())
        return c;
    c.Name = font.Name();
    c.Height = font.Height();
    c.Style = font.Style();
    c.Ppi = font.PixelsPerInch();
    c.Font = ToQFont(font);
    c.Metrics = QFontMetrics(c.Font);
    c.Raw = QRawFont::fromFont(c.Font);
    c.Run = QGlyphRun();
    c.Run.setRawFont(c.Raw);
    c.Run.setUnderline(c.Font.underline());
    c.Run.setStrikeOut(c.Font.strikeOut());
    c.Ascent = c.Metrics.ascent();
    c.CellHeight = c.Metrics.ascent() + c.Metrics.descent();
    c.Valid = true;
    return c;
}

TSize TQtCanvas::TextExtent(const std::u16string& AText)
{
    TFontCache& f = CurrentFont();
    QString s = QString::fromRawData(reinterpret_cast<const QChar*>(AText.data()), qsizetype(AText.size()));
    return { f.Metrics.horizontalAdvance(s), f.CellHeight };
}

void TQtCanvas::FillSolid(const QRect& R, TColor AColor)
{
    if (R.isEmpty())
        return;
    FPainter.fillRect(R, ToQColor(AColor));
}

void TQtCanvas::DoFillRect(const TRect& R)
{
    if (BrushSolid())
        FillSolid(ToQRect(R), Brush().Color);
}

void TQtCanvas::DoPatBlt(const TRect& R)
{
    DoFillRect(R);
}

void TQtCanvas::DoRectangle(const TRect& R)
{
    if (R.IsEmpty())
        return;
    if (BrushSolid())
        FillSolid(ToQRect(R).adjusted(1, 1, -1, -1), Brush().Color);
    // Four pen strokes round the border, each leaving out its end point, cover every border
    // pixel exactly once (which matters for dotted pens).
    TPoint tl { R.Left, R.Top }, tr { R.Right - 1, R.Top }, br { R.Right - 1, R.Bottom - 1 },
        bl { R.Left, R.Bottom - 1 };
    if (R.Width() == 1 || R.Height() == 1) {
        DrawStraightLine(tl, { br.X + (R.Height() == 1), br.Y + (R.Width() == 1) });
        return;
    }
    DrawStraightLine(tl, tr);
    DrawStraightLine(tr, br);
    DrawStraightLine(br, bl);
    DrawStraightLine(bl, tl);
}

void TQtCanvas::DoLine(TPoint AFrom, TPoint ATo)
{
    if (AFrom == ATo)
        return;
    if (AFrom.X == ATo.X || AFrom.Y == ATo.Y) {
        DrawStraightLine(AFrom, ATo);
        return;
    }
    // A slanted line: step back one pixel along the major axis so the end point stays undrawn.
    int dx = ATo.X - AFrom.X, dy = ATo.Y - AFrom.Y;
    int n = std::max(std::abs(dx), std::abs(dy));
    QPointF end(AFrom.X + double(dx) * (n - 1) / n, AFrom.Y + double(dy) * (n - 1) / n);
    QPen pen(ToQColor(Pen().Color));
    pen.setWidth(Pen().Width > 1 ? Pen().Width : 0);
    if (Pen().Style == TPenStyle::psDot)
        pen.setDashPattern({ qreal(DotOn), qreal(DotPeriod - DotOn) });
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    if (Pen().Style == TPenStyle::psDot && BrushSolid()) {
        FPainter.setBackgroundMode(Qt::OpaqueMode);
        FPainter.setBackground(ToQColor(Brush().Color));
    }
    FPainter.setPen(pen);
    FPainter.drawLine(QPointF(AFrom.X, AFrom.Y), QPointF(std::round(end.x()), std::round(end.y())));
    FPainter.restore();
}

void TQtCanvas::DrawStraightLine(TPoint AFrom, TPoint ATo)
{
    bool horizontal = AFrom.Y == ATo.Y;
    int w = std::max(1, Pen().Width);
    int off = w / 2;
    QRect r;
    if (horizontal) {
        int step = Sign(ATo.X - AFrom.X);
        int a = AFrom.X, b = ATo.X - step;
        r = QRect(QPoint(std::min(a, b), AFrom.Y - off), QSize(std::abs(b - a) + 1, w));
    } else {
        int step = Sign(ATo.Y - AFrom.Y);
        int a = AFrom.Y, b = ATo.Y - step;
        r = QRect(QPoint(AFrom.X - off, std::min(a, b)), QSize(w, std::abs(b - a) + 1));
    }
    if (Pen().Style == TPenStyle::psDot)
        DrawDottedSpan(r, horizontal, horizontal ? AFrom.X : AFrom.Y);
    else
        FillSolid(r, Pen().Color);
}

void TQtCanvas::DrawDottedSpan(const QRect& R, bool AHorizontal, int APhaseOrigin)
{
    // A tiled pattern brush anchored at the line's start draws the dots in one fill; the gaps
    // take the brush colour when the brush is solid, as an opaque background does.
    QImage tile(AHorizontal ? DotPeriod : 1, AHorizontal ? 1 : DotPeriod, QImage::Format_ARGB32_Premultiplied);
    QColor gap = BrushSolid() ? ToQColor(Brush().Color) : QColor(Qt::transparent);
    QColor dot = ToQColor(Pen().Color);
    for (int i = 0; i < DotPeriod; ++i) {
        QColor c = i < DotOn ? dot : gap;
        tile.setPixelColor(AHorizontal ? i : 0, AHorizontal ? 0 : i, c);
    }
    QPointF oldOrigin = FPainter.brushOrigin();
    FPainter.setBrushOrigin(AHorizontal ? QPoint(APhaseOrigin, 0) : QPoint(0, APhaseOrigin));
    FPainter.fillRect(R, QBrush(tile));
    FPainter.setBrushOrigin(oldOrigin);
}

void TQtCanvas::DoExtTextOut(
    int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen, const int32_t* ADx)
{
    if (AClip.IsEmpty() || ALen <= 0 || !AText)
        return;
    TFontCache& f = CurrentFont();
    FCharX.resize(size_t(ALen) + 1);
    int32_t x = X;
    for (int32_t i = 0; i < ALen; ++i) {
        FCharX[size_t(i)] = x;
        if (ADx) {
            x += ADx[i];
        } else if (IsHighSurrogate(AText[i]) && i + 1 < ALen && IsLowSurrogate(AText[i + 1])) {
            x += f.Metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(AText + i), 2));
            FCharX[size_t(++i)] = x;
        } else {
            x += f.Metrics.horizontalAdvance(QChar(AText[i]));
        }
    }
    FCharX[size_t(ALen)] = x;

    const bool clipped = BeginText({ std::min(X, x), Y, std::max(X, x), Y + f.CellHeight }, AClip);
    DrawGlyphs(f, X, Y + f.Ascent, AText, ALen, ADx);
    EndText(clipped);
}

// Fills the text's box under a solid brush and clips to AClip when the box does not fit in it;
// true when it clipped, for EndText.
bool TQtCanvas::BeginText(const TRect& ABox, const TRect& AClip)
{
    if (BrushSolid())
        FillSolid(ToQRect(Intersect(ABox, AClip)), Brush().Color);
    const bool clip = !Contains(AClip, ABox);
    if (clip)
        FPainter.setClipRect(ToQRect(AClip));
    FPainter.setPen(ToQColor(Font().Color()));
    return clip;
}

void TQtCanvas::EndText(bool AClipped)
{
    if (AClipped)
        FPainter.setClipping(false);
}

void TQtCanvas::DrawGlyphs(
    TFontCache& AFont, int32_t X, int32_t ABaseline, const char16_t* AText, int32_t ALen, const int32_t* ADx)
{
    FGlyphs.resize(size_t(ALen));
    int count = ALen;
    const QChar* chars = reinterpret_cast<const QChar*>(AText);
    if (!AFont.Raw.isValid() || !AFont.Raw.glyphIndexesForChars(chars, ALen, FGlyphs.data(), &count) || count != ALen) {
        // Surrogate pairs: let Qt pick fallback fonts per character.
        DrawCharsOneByOne(AFont, ABaseline, AText, ALen);
        return;
    }
    // The characters the font has go out as one run; each one it lacks is drawn in its cell on its
    // own, in a fallback font or as ".". Random data has one of those in most rows.
    FPositions.resize(size_t(ALen));
    int32_t inRun = 0;
    bool fontSet = false;
    for (int32_t i = 0; i < ALen; ++i) {
        if (FGlyphs[size_t(i)] == 0) {
            if (!std::exchange(fontSet, true))
                FPainter.setFont(AFont.Font);
            DrawCharInCell(AFont, FCharX[size_t(i)], FCharX[size_t(i) + 1], ABaseline,
                QString::fromRawData(chars + i, 1));
            continue;
        }
        FGlyphs[size_t(inRun)] = FGlyphs[size_t(i)];
        FPositions[size_t(inRun++)] = QPointF(FCharX[size_t(i)], ABaseline);
    }
    if (inRun == 0)
        return;
    AFont.Run.setRawData(FGlyphs.data(), FPositions.data(), inRun);
    FPainter.drawGlyphRun(QPointF(0, 0), AFont.Run);
}

void TQtCanvas::DrawCharsOneByOne(TFontCache& AFont, int32_t ABaseline, const char16_t* AText, int32_t ALen)
{
    FPainter.setFont(AFont.Font);
    for (int32_t i = 0; i < ALen; ++i) {
        int n = (IsHighSurrogate(AText[i]) && i + 1 < ALen && IsLowSurrogate(AText[i + 1])) ? 2 : 1;
        QString s = QString::fromRawData(reinterpret_cast<const QChar*>(AText + i), n);
        DrawCharInCell(AFont, FCharX[size_t(i)], FCharX[size_t(i + n)], ABaseline, s);
        i += n - 1;
    }
}

// One character in the cell from ALeft to ARight: a character no font can show becomes ".",
// not a box, and a glyph wider than its cell (CJK in a fixed-pitch grid) is narrowed to fit,
// so it never covers its neighbours.
void TQtCanvas::DrawCharInCell(
    TFontCache& AFont, int32_t ALeft, int32_t ARight, int32_t ABaseline, const QString& AChar)
{
    const char32_t code = AChar.size() == 2 ? QChar::surrogateToUcs4(AChar[0], AChar[1]) : AChar[0].unicode();
    const QString shown = AFont.Metrics.inFontUcs4(code) ? AChar : QStringLiteral(".");
    const int cell = ARight - ALeft;
    const int advance = AFont.Metrics.horizontalAdvance(shown);
    if (cell <= 0 || advance <= cell) {
        FPainter.drawText(QPointF(ALeft, ABaseline), shown);
        return;
    }
    FPainter.save();
    FPainter.translate(ALeft, ABaseline);
    FPainter.scale(qreal(cell) / advance, 1.0);
    FPainter.drawText(QPointF(0, 0), shown);
    FPainter.restore();
}

void TQtCanvas::DoDrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat)
{
    if (ARect.IsEmpty() || AText.empty())
        return;
    TFontCache& f = CurrentFont();
    if (DrawWord(f, AText, ARect, AFormat))
        return;
    int flags = Qt::AlignTop;
    flags |= (AFormat & DT_CENTER) ? Qt::AlignHCenter : (AFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (AFormat & DT_SINGLELINE) ? Qt::TextSingleLine : Qt::TextWordWrap;
    QRect r = ToQRect(ARect);
    QString s = QString::fromStdU16String(AText);
    FPainter.setClipRect(r);
    FPainter.setFont(f.Font);
    if (BrushSolid())
        FillSolid(FPainter.boundingRect(r, flags, s) & r, Brush().Color);
    FPainter.setPen(ToQColor(Font().Color()));
    FPainter.drawText(r, flags, s);
    FPainter.setClipping(false);
}

// A word of printable ASCII that the font has, left or right aligned: every row's address is one.
// It is placed and filled behind as Qt's text layout places it (one line that no wrapping can
// break, at the font's whole-pixel advances), without the layout's shaping, which took a quarter
// of a frame's drawing. False, having drawn nothing, for any other text.
bool TQtCanvas::DrawWord(TFontCache& AFont, const std::u16string& AText, const TRect& ARect, uint32_t AFormat)
{
    const auto n = int32_t(AText.size());
    if ((AFormat & DT_CENTER) || !AFont.Raw.isValid()
        || std::any_of(AText.begin(), AText.end(), [](char16_t c) { return c <= u' ' || c >= 0x7F; }))
        return false;
    FGlyphs.resize(size_t(n));
    int count = n;
    if (!AFont.Raw.glyphIndexesForChars(reinterpret_cast<const QChar*>(AText.data()), n, FGlyphs.data(), &count)
        || count != n || std::find(FGlyphs.begin(), FGlyphs.end(), 0u) != FGlyphs.end())
        return false;
    FAdvances.resize(size_t(n));
    if (!AFont.Raw.advancesForGlyphIndexes(FGlyphs.data(), FAdvances.data(), n))
        return false;
    int32_t width = 0;
    for (const QPointF& advance : FAdvances) {
        // Fractional advances are placed by the layout's own rounding: leave them to it.
        if (advance.x() != std::floor(advance.x()))
            return false;
        width += int32_t(advance.x());
    }
    const int32_t left = (AFormat & DT_RIGHT) ? ARect.Right - width : ARect.Left;
    const auto height = int32_t(std::ceil(AFont.Raw.ascent() + AFont.Raw.descent()));
    const bool clipped = BeginText({ left, ARect.Top, left + width, ARect.Top + height }, ARect);
    FPositions.resize(size_t(n));
    QPointF at(left, ARect.Top + AFont.Raw.ascent());
    for (int32_t i = 0; i < n; ++i) {
        FPositions[size_t(i)] = at;
        at.rx() += FAdvances[size_t(i)].x();
    }
    AFont.Run.setRawData(FGlyphs.data(), FPositions.data(), n);
    FPainter.drawGlyphRun(QPointF(0, 0), AFont.Run);
    EndText(clipped);
    return true;
}
