// The view's drawing surface on a QPainter, keeping the desktop meanings the painters rely on:
// right/bottom-exclusive rectangles, lines without their end point, opaque text cells under a
// solid brush, and text at explicit per-character advances.
#pragma once

#include "view/TCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QRect>

#include <memory>
#include <vector>

class QImage;
class QPainter;

// The view's exclusive-edged rectangles and Qt's, both ways.
QRect ToQRect(const TRect& R);
TRect ToTRect(const QRect& R);

class TQtCanvas : public TCanvas
{
public:
    // Paints through APainter, which the caller keeps alive; AClip is the region to repaint.
    TQtCanvas(QPainter& APainter, const TRect& AClip);
    // Paints on AImage (kept alive by the caller) with a painter of its own.
    explicit TQtCanvas(QImage& AImage);
    ~TQtCanvas() override;

    // A surface on a private 1 x 1 image, for measuring text only.
    static std::unique_ptr<TQtCanvas> CreateMeasureCanvas();

    TRect ClipRect() const override { return FClip; }
    TSize TextExtent(const std::u16string& AText) override;

    // The Qt font a TFont is drawn with: the named family, or a fixed-pitch one when the
    // family is not installed; negative heights are the em height, positive the cell height.
    static QFont ToQFont(const TFont& AFont);
    // The family drawn for AName (AName itself when installed).
    static QString ResolveFamily(const QString& AName);

protected:
    void DoFillRect(const TRect& R) override;
    void DoRectangle(const TRect& R) override;
    void DoLine(TPoint AFrom, TPoint ATo) override;
    void DoPatBlt(const TRect& R) override;
    void DoExtTextOut(
        int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen, const int32_t* ADx) override;
    void DoDrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat) override;

private:
    struct TFontCache;

    // Brings the cached Qt font, metrics and raw font up to date with Font().
    TFontCache& CurrentFont();
    void FillSolid(const QRect& R, TColor AColor);
    void DrawStraightLine(TPoint AFrom, TPoint ATo);
    void DrawDottedSpan(const QRect& R, bool AHorizontal, int APhaseOrigin);
    void DrawGlyphs(
        TFontCache& AFont, int32_t X, int32_t ABaseline, const char16_t* AText, int32_t ALen, const int32_t* ADx);
    void DrawCharsOneByOne(TFontCache& AFont, int32_t ABaseline, const char16_t* AText, int32_t ALen);
    void DrawCharInCell(TFontCache& AFont, int32_t ALeft, int32_t ARight, int32_t ABaseline, const QString& AChar);
    bool BeginText(const TRect& ABox, const TRect& AClip);
    void EndText(bool AClipped);
    bool DrawWord(TFontCache& AFont, const std::u16string& AText, const TRect& ARect, uint32_t AFormat);
    bool BrushSolid() { return Brush().Style == TBrushStyle::bsSolid; }

    std::unique_ptr<QImage> FOwnImage;
    std::unique_ptr<QPainter> FOwnPainter;
    QPainter& FPainter;
    TRect FClip;
    std::unique_ptr<TFontCache> FFont;
    // Scratch buffers reused by every text call so drawing a row allocates nothing.
    std::vector<quint32> FGlyphs;
    std::vector<QPointF> FPositions;
    std::vector<QPointF> FAdvances;
    std::vector<int32_t> FCharX;
};
