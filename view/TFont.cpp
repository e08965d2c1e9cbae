// The font value object of the drawing surface and the control.
#include "view/TFont.h"

void TFont::Changed()
{
    // Calling an empty std::function throws, so a font without a handler is tested for first.
    if (OnChange)
        OnChange();
}

void TFont::SetName(const std::u16string& AName)
{
    if (FName == AName)
        return;
    FName = AName;
    Changed();
}

void TFont::SetHeight(int32_t AHeight)
{
    if (FHeight == AHeight)
        return;
    FHeight = AHeight;
    Changed();
}

int32_t TFont::Size() const
{
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int32_t ASize)
{
    // A positive point size is stored as a negative character height: 9 points at 96 pixels per
    // inch give -12. SetHeight does the comparison and the notification.
    SetHeight(-MulDiv(ASize, FPixelsPerInch, 72));
}

void TFont::SetColor(TColor AColor)
{
    if (FColor == AColor)
        return;
    FColor = AColor;
    Changed();
}

void TFont::SetStyle(TFontStyles AStyle)
{
    if (FStyle == AStyle)
        return;
    FStyle = AStyle;
    Changed();
}

void TFont::SetPixelsPerInch(int32_t APpi)
{
    if (APpi <= 0 || APpi == FPixelsPerInch)
        return;
    // The size has to be read before the resolution it is computed from changes: -12 at 96 is 9
    // points, which at 144 becomes -18.
    int32_t size = Size();
    FPixelsPerInch = APpi;
    FHeight = -MulDiv(size, FPixelsPerInch, 72);
}

void TFont::Assign(const TFont& ASource)
{
    if (SameAs(ASource))
        return;
    // The fields are written directly, since each setter would call the handler with the font half
    // copied.
    FName = ASource.FName;
    FHeight = ASource.FHeight;
    FColor = ASource.FColor;
    FStyle = ASource.FStyle;
    FPixelsPerInch = ASource.FPixelsPerInch;
    Changed();
}

bool TFont::SameAs(const TFont& AOther) const
{
    // The name last: the numbers tell most fonts apart without a string comparison.
    return FColor == AOther.FColor && FHeight == AOther.FHeight && FStyle == AOther.FStyle
        && FPixelsPerInch == AOther.FPixelsPerInch && FName == AOther.FName;
}
