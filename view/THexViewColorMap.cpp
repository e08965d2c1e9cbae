// The colour map: built-in light and dark sets, the four modes and the owner's notification.
#include "view/THexViewColorMap.h"

#include "view/TSystemColors.h"

// Order as THexViewColor.
const THexViewColors HexViewLightColors = {
    clWindow, // background
    clHighlight, // bookmark background
    clHotLight, // bookmark border
    clHighlightText, // bookmark text
    RGB(31, 31, 255), // caret
    clWhite, // caret text
    RGB(239, 239, 239), // group
    clWindow, // header background
    clGrayText, // header border
    RGB(140, 140, 140), // header column separator
    clWindowText, // header text
    clGray, // info background
    clWindowFrame, // info border
    clWhite, // info text
    clGray, // row separator
    RGB(224, 224, 255), // select
    RGB(220, 220, 220), // select inactive
    clBlack, // select text contrast dark
    clWhite, // select text contrast light
    clWindowText, // text
    clGrayText, // text comment
    clGray, // work-space text
};

const THexViewColors HexViewDarkColors = {
    RGB(33, 33, 33), // background
    clHighlight, // bookmark background
    clHotLight, // bookmark border
    clHighlightText, // bookmark text
    RGB(137, 162, 246), // caret
    clWhite, // caret text
    RGB(48, 48, 48), // group
    RGB(33, 33, 33), // header background
    clGrayText, // header border
    RGB(140, 140, 140), // header column separator
    RGB(224, 224, 224), // header text
    clGray, // info background
    clWindowFrame, // info border
    clWhite, // info text
    clGray, // row separator
    RGB(80, 80, 80), // select
    RGB(65, 65, 65), // select inactive
    clBlack, // select text contrast dark
    clWhite, // select text contrast light
    RGB(224, 224, 224), // text
    RGB(160, 160, 160), // text comment
    clWhite, // work-space text
};

THexViewColorMap::THexViewColorMap(IColorMapOwner* AOwner)
    : FOwner(AOwner)
{
    InitAutoColors();
}

void THexViewColorMap::Assign(const THexViewColorMap& ASource)
{
    FColorMode = ASource.FColorMode;
    FColors = ASource.FColors;
}

void THexViewColorMap::InitDarkColors()
{
    FColors = HexViewDarkColors;
}

void THexViewColorMap::InitLightColors()
{
    FColors = HexViewLightColors;
}

void THexViewColorMap::InitAutoColors()
{
    if (IsDarkMode())
        InitDarkColors();
    else
        InitLightColors();
}

bool THexViewColorMap::IsDarkMode() const
{
    switch (FColorMode) {
    case TColorMode::cmAuto:
        return IsColorDark(ColorToRGB(clWindow));
    case TColorMode::cmLight:
        return false;
    case TColorMode::cmDark:
        return true;
    case TColorMode::cmCustom:
        break;
    }
    return IsColorDark(ColorToRGB(BackgroundColor()));
}

void THexViewColorMap::SetColorMode(TColorMode AValue)
{
    if (AValue == FColorMode)
        return;
    FColorMode = AValue;
    switch (AValue) {
    case TColorMode::cmAuto:
        InitAutoColors();
        break;
    case TColorMode::cmLight:
        InitLightColors();
        break;
    case TColorMode::cmDark:
        InitDarkColors();
        break;
    case TColorMode::cmCustom:
        break;
    }
    Changed();
}

void THexViewColorMap::SetColor(THexViewColor AColor, TColor AValue)
{
    TColor& slot = FColors[size_t(AColor)];
    if (slot == AValue)
        return;
    slot = AValue;
    FColorMode = TColorMode::cmCustom;
    Changed();
}

void THexViewColorMap::Changed()
{
    if (FOwner)
        FOwner->DoChange(TViewChangeCode::vccColorMap);
}
