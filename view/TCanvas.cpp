// The drawing operations of the surface: each calls its primitive, then raises OnChange.
#include "view/TCanvas.h"

// Runs a drawing call in two steps, first the platform primitive and then the OnChange callback,
// so a handler runs after the primitive has returned. A handler that draws on the same canvas
// raises OnChange again and has to guard against that recursion.
void TCanvas::Changed()
{
    if (OnChange)
        OnChange();
}

void TCanvas::FillRect(const TRect& R)
{
    DoFillRect(R);
    Changed();
}

void TCanvas::Rectangle(const TRect& R)
{
    DoRectangle(R);
    Changed();
}

void TCanvas::LineTo(int32_t X, int32_t Y)
{
    DoLine(FPenPos, {X, Y});
    // Set before the callback, so a handler reads the new position.
    FPenPos = {X, Y};
    Changed();
}

void TCanvas::PatBlt(const TRect& R)
{
    DoPatBlt(R);
    Changed();
}

void TCanvas::ExtTextOut(int32_t X, int32_t Y, const TRect& AClip, const char16_t* AText, int32_t ALen,
                         const int32_t* ADx)
{
    DoExtTextOut(X, Y, AClip, AText, ALen, ADx);
    Changed();
}

void TCanvas::DrawText(const std::u16string& AText, const TRect& ARect, uint32_t AFormat)
{
    DoDrawText(AText, ARect, AFormat);
    Changed();
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::u16string& AText)
{
    // The primitive takes a clip rectangle, so a huge one stands for no clipping.
    TRect unclipped{X, Y, X + 1'000'000, Y + 1'000'000};
    DoExtTextOut(X, Y, unclipped, AText.data(), int32_t(AText.size()), nullptr);
    Changed();
}
