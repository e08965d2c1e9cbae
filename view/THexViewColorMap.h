// THexViewColorMap: every colour the hex view draws with, from the built-in light or dark set,
// the desktop's current appearance, or set one by one by the program (custom mode).
#pragma once

#include "view/KvHexView.Common.h"

#include <array>
#include <cstdint>

// The view that owns a colour map recalculates and repaints when a colour or the mode changes.
class IColorMapOwner
{
public:
    virtual void DoChange(TViewChangeCode ACode) = 0;

protected:
    ~IColorMapOwner() = default;
};

// The colours of a map, in the order the map stores them.
enum class THexViewColor : uint8_t {
    hvcBackground,
    hvcBookmarkBackground,
    hvcBookmarkBorder,
    hvcBookmarkText,
    hvcCaret,
    hvcCaretText,
    hvcGroup,
    hvcHeaderBackground,
    hvcHeaderBorder,
    hvcHeaderColumnSeparator,
    hvcHeaderText,
    hvcInfoBackground,
    hvcInfoBorder,
    hvcInfoText,
    hvcRowSeparator,
    hvcSelect,
    hvcSelectInactive,
    hvcSelectTextContrastDark,
    hvcSelectTextContrastLight,
    hvcText,
    hvcTextComment,
    hvcWorkSpaceText
};
constexpr size_t HexViewColorCount = 22;
using THexViewColors = std::array<TColor, HexViewColorCount>;

// The built-in sets; system colour references in them are resolved when drawn.
extern const THexViewColors HexViewLightColors;
extern const THexViewColors HexViewDarkColors;

#define QUILLON_COLOR_PROPERTY(Name)                                                                                   \
    TColor Name##Color() const                                                                                         \
    {                                                                                                                  \
        return Color(THexViewColor::hvc##Name);                                                                        \
    }                                                                                                                  \
    void Set##Name##Color(TColor AValue)                                                                               \
    {                                                                                                                  \
        SetColor(THexViewColor::hvc##Name, AValue);                                                                    \
    }

class THexViewColorMap : public TObject
{
public:
    // Starts in cmAuto with the set that suits the desktop's window colour; notifies nobody.
    // AOwner may be nullptr: the map then only holds values.
    explicit THexViewColorMap(IColorMapOwner* AOwner);
    THexViewColorMap(const THexViewColorMap&) = delete;
    THexViewColorMap& operator=(const THexViewColorMap&) = delete;

    // Copies the mode and every colour straight in: no notification, the owner does not repaint.
    virtual void Assign(const THexViewColorMap& ASource);
    // Load a built-in set into the colours, nothing else.
    virtual void InitDarkColors();
    virtual void InitLightColors();

    // Whether the view should draw as on a dark background (see ColorMode).
    bool IsDarkMode() const;
    // The colours are worth storing only while the program set them.
    bool IsColorStored() const { return FColorMode == TColorMode::cmCustom; }

    TColorMode ColorMode() const { return FColorMode; }
    void SetColorMode(TColorMode AValue);

    TColor Color(THexViewColor AColor) const { return FColors[size_t(AColor)]; }
    // A new value switches the map to cmCustom and notifies the owner.
    void SetColor(THexViewColor AColor, TColor AValue);
    const THexViewColors& Colors() const { return FColors; }

    QUILLON_COLOR_PROPERTY(Background)
    QUILLON_COLOR_PROPERTY(BookmarkBackground)
    QUILLON_COLOR_PROPERTY(BookmarkBorder)
    QUILLON_COLOR_PROPERTY(BookmarkText)
    QUILLON_COLOR_PROPERTY(Caret)
    QUILLON_COLOR_PROPERTY(CaretText)
    QUILLON_COLOR_PROPERTY(Group)
    QUILLON_COLOR_PROPERTY(HeaderBackground)
    QUILLON_COLOR_PROPERTY(HeaderBorder)
    QUILLON_COLOR_PROPERTY(HeaderColumnSeparator)
    QUILLON_COLOR_PROPERTY(HeaderText)
    QUILLON_COLOR_PROPERTY(InfoBackground)
    QUILLON_COLOR_PROPERTY(InfoBorder)
    QUILLON_COLOR_PROPERTY(InfoText)
    QUILLON_COLOR_PROPERTY(RowSeparator)
    QUILLON_COLOR_PROPERTY(Select)
    QUILLON_COLOR_PROPERTY(SelectInactive)
    QUILLON_COLOR_PROPERTY(SelectTextContrastDark)
    QUILLON_COLOR_PROPERTY(SelectTextContrastLight)
    QUILLON_COLOR_PROPERTY(Text)
    QUILLON_COLOR_PROPERTY(TextComment)
    QUILLON_COLOR_PROPERTY(WorkSpaceText)

protected:
    // Loads the dark or light set by the desktop's current window colour. Virtual calls do not
    // reach a derived class from the constructor, so a derived map with its own sets calls
    // this again from its own constructor.
    void InitAutoColors();

private:
    void Changed();

    IColorMapOwner* FOwner;
    TColorMode FColorMode = TColorMode::cmAuto;
    THexViewColors FColors {};
};

#undef QUILLON_COLOR_PROPERTY
