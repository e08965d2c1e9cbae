// The view's font: name, height in pixels (negative: character height), size in points,
// colour and style, with a change notification the control hooks to recalculate its layout.
#pragma once

#include "view/KvTypes.h"

#include <functional>
#include <string>

enum TFontStyleFlag : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont {
public:
    const std::u16string& Name() const { return FName; }
    void SetName(const std::u16string& AName);
    // Height in pixels at PixelsPerInch; negative means the character height without leading.
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t AHeight);
    // Size in points: -Height * 72 / PixelsPerInch, rounded.
    int32_t Size() const;
    void SetSize(int32_t ASize);
    TColor Color() const { return FColor; }
    void SetColor(TColor AColor);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles AStyle);
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    // Keeps the point size when the resolution changes, as a font moved to another screen does.
    void SetPixelsPerInch(int32_t APpi);

    // Copies everything but the change handler, then notifies once.
    void Assign(const TFont& ASource);
    bool SameAs(const TFont& AOther) const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::u16string FName = u"Consolas";
    int32_t FHeight = -12;
    TColor FColor = 0xFF000008; // clWindowText
    TFontStyles FStyle = 0;
    int32_t FPixelsPerInch = 96;
};
