// A drawing surface for tests: it keeps every drawing operation with the brush, pen and font it
// was drawn with, and measures text with fixed cell metrics so layout checks are exact.
#pragma once

#include "view/TCanvas.h"

#include <functional>
#include <string>
#include <vector>

enum class TCanvasOp : uint8_t { FillRect, Rectangle, Line, PatBlt, ExtTextOut, DrawText };

// The font as it was when an operation ran (TFont itself carries a change handler we do not want
// to copy into every record).
struct TFontState {
    std::u16string Name;
    int32_t Height = 0;
    TColor Color = 0;
    TFontStyles Style = 0;
};

struct TCanvasRecord {
    TCanvasOp Op = TCanvasOp::FillRect;
    // FillRect / Rectangle / PatBlt: the rectangle; ExtTextOut: the clip; DrawText: the text box.
    TRect Rect;
    // Line: from and to (the end point itself is not drawn); ExtTextOut: the origin in From.
    TPoint From;
    TPoint To;
    std::u16string Text;
    // ExtTextOut's advances, one per character; empty when the call passed none.
    std::vector<int32_t> Dx;
    uint32_t Format = 0;
    TBrush Brush;
    TPen Pen;
    TFontState Font;

    // True when ExtTextOut painted its cells opaque (solid brush).
    bool Opaque() const { return Brush.Style == TBrushStyle::bsSolid; }
    // Left edge of character AIndex of an ExtTextOut, from its advances or the fixed width.
    int32_t CharX(size_t AIndex, int32_t ACharWidth) const;
};

class RecordingCanvas : public TCanvas
{
public:
    explicit RecordingCanvas(TRect AClip = { 0, 0, 640, 480 }, int32_t ACharWidth = 8, int32_t ACharHeight = 16);

    TRect ClipRect() const override { return FClip; }

    // Every character is CharWidth wide and every line CharHeight high, whatever the font,
    // unless CellSize is set: then it decides the cell from the current font (for tests that
    // change the font size and expect the layout to follow).
    TSize TextExtent(const std::u16string& AText) override;
    int32_t CharWidth;
    int32_t CharHeight;
    std::function<TSize(const TFont&)> CellSize;

    std::vector<TCanvasRecord> Records;

    void Clear() { Records.clear(); }
    std::vector<const TCanvasRecord*> OpsOf(TCanvasOp AOp) const;
    // The first text operation (ExtTextOut or DrawText) whose text is AText, or nullptr.
    const TCanvasRecord* FindText(const std::u16string& AText) const;
    // The texts of all text operations in drawing order.
    std::vector<std::u16string> Texts() const;
    // The current cell size (CellSize or the fixed metrics).
    TSize Cell() const;

protected:
    void DoFillRect(const TRect& R) override;
    void DoRectangle(const TRect& R) override;
    void DoLine(TPoint AFrom, TPoint ATo) override;
    void DoPatBlt(const TRect& R) override;
    void DoExtTextOut(
        int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen, const int32_t* ADx) override;
    void DoDrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat) override;

private:
    TCanvasRecord& Add(TCanvasOp AOp);

    TRect FClip;
};
