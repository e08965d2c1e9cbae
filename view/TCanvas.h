// The drawing surface the view paints on. Its state (font, brush, pen) lives here; platform/
// implements the primitives on QPainter and the tests record them. Every drawing operation
// raises OnChange afterwards (state changes do not), which the contrast-text rule relies on.
#pragma once

#include "view/KvTypes.h"
#include "view/TFont.h"

#include <functional>
#include <string>

enum class TBrushStyle : uint8_t { bsSolid, bsClear };
enum class TPenStyle : uint8_t { psSolid, psDot };

struct TBrush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = TBrushStyle::bsSolid;
    // Giving the brush a colour makes it solid, as on the desktop toolkit.
    void SetColor(TColor AColor) { Color = AColor; Style = TBrushStyle::bsSolid; }
};

struct TPen {
    TColor Color = 0;
    int32_t Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

// Text formats of DrawText: horizontal alignment (top-aligned always) and single line.
enum TDrawTextFlag : uint32_t { DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_SINGLELINE = 0x20 };

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas() = default;

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TBrush& Brush() { return FBrush; }
    TPen& Pen() { return FPen; }
    TPoint PenPos() const { return FPenPos; }
    int32_t PixelsPerInch() const { return FFont.PixelsPerInch(); }
    void SetPixelsPerInch(int32_t APpi) { FFont.SetPixelsPerInch(APpi); }

    // The region that needs painting, in client coordinates.
    virtual TRect ClipRect() const = 0;

    // Fills with the brush (whatever its style: a clear brush fills nothing).
    void FillRect(const TRect& R);
    // Outline in the pen; interior in the brush when the brush is solid.
    void Rectangle(const TRect& R);
    void MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }
    // Draws from the pen position up to, but not including, (X, Y).
    void LineTo(int32_t X, int32_t Y);
    // Pattern fill of a rectangle with the brush colour.
    void PatBlt(const TRect& R);
    // Text at (X, Y) clipped to AClip; ADx gives every character's advance (nullptr: natural
    // advances). A solid brush paints each character cell opaque; a clear brush does not.
    void ExtTextOut(int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen, const int32_t* ADx);
    // Text clipped to ARect, top-aligned, left / centre / right; words wrap unless DT_SINGLELINE.
    void DrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat);
    void TextOut(int32_t X, int32_t Y, const std::u16string& AText);

    virtual TSize TextExtent(const std::u16string& AText) = 0;
    int32_t TextWidth(const std::u16string& AText) { return TextExtent(AText).cx; }
    int32_t TextHeight(const std::u16string& AText) { return TextExtent(AText).cy; }

    // Raised after every drawing operation.
    std::function<void()> OnChange;

protected:
    virtual void DoFillRect(const TRect& R) = 0;
    virtual void DoRectangle(const TRect& R) = 0;
    virtual void DoLine(TPoint AFrom, TPoint ATo) = 0;
    virtual void DoPatBlt(const TRect& R) = 0;
    virtual void DoExtTextOut(int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen,
                              const int32_t* ADx) = 0;
    virtual void DoDrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat) = 0;

private:
    void Changed();

    TFont FFont;
    TBrush FBrush;
    TPen FPen;
    TPoint FPenPos;
};
