// System colour slots mapped onto the roles of the application palette.
#include "platform/TSystemColorsQt.h"

#include <QGuiApplication>
#include <QPalette>

namespace
{

struct TPaletteSlot {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// Indexed by the slot number in the low byte of a system colour. The desktop's table has
// slots the palette lacks (captions, borders); each takes the nearest role in meaning.
constexpr TPaletteSlot SlotRoles[] = {
    { QPalette::Active, QPalette::Button }, // 0 scroll bar
    { QPalette::Active, QPalette::Window }, // 1 desktop background
    { QPalette::Active, QPalette::Highlight }, // 2 active caption
    { QPalette::Inactive, QPalette::Mid }, // 3 inactive caption
    { QPalette::Active, QPalette::Window }, // 4 menu
    { QPalette::Active, QPalette::Base }, // 5 window
    { QPalette::Active, QPalette::Shadow }, // 6 window frame
    { QPalette::Active, QPalette::WindowText }, // 7 menu text
    { QPalette::Active, QPalette::Text }, // 8 window text
    { QPalette::Active, QPalette::HighlightedText }, // 9 caption text
    { QPalette::Active, QPalette::Window }, // 10 active border
    { QPalette::Inactive, QPalette::Window }, // 11 inactive border
    { QPalette::Active, QPalette::Mid }, // 12 application workspace
    { QPalette::Active, QPalette::Highlight }, // 13 highlight
    { QPalette::Active, QPalette::HighlightedText }, // 14 highlight text
    { QPalette::Active, QPalette::Button }, // 15 button face
    { QPalette::Active, QPalette::Dark }, // 16 button shadow
    { QPalette::Disabled, QPalette::Text }, // 17 grey text
    { QPalette::Active, QPalette::ButtonText }, // 18 button text
    { QPalette::Disabled, QPalette::WindowText }, // 19 inactive caption text
    { QPalette::Active, QPalette::Light }, // 20 button highlight
    { QPalette::Active, QPalette::Shadow }, // 21 3D dark shadow
    { QPalette::Active, QPalette::Midlight }, // 22 3D light
    { QPalette::Active, QPalette::ToolTipText }, // 23 info text
    { QPalette::Active, QPalette::ToolTipBase }, // 24 info background
    { QPalette::Active, QPalette::Window }, // 25 unused slot
    { QPalette::Active, QPalette::Link }, // 26 hot light
    { QPalette::Active, QPalette::Highlight }, // 27 gradient active caption
    { QPalette::Inactive, QPalette::Mid }, // 28 gradient inactive caption
    { QPalette::Active, QPalette::Highlight }, // 29 menu highlight
    { QPalette::Active, QPalette::Window }, // 30 menu bar
};

QColor FromRgb(TColor AColor)
{
    return QColor(GetRValue(AColor), GetGValue(AColor), GetBValue(AColor));
}

} // namespace

QColor ToQColor(TColor AColor)
{
    if (!IsSystemColor(AColor))
        return FromRgb(AColor);
    uint32_t slot = AColor & 0xFFu;
    if (slot >= std::size(SlotRoles))
        return QColor(Qt::black);
    const TPaletteSlot& s = SlotRoles[slot];
    return QGuiApplication::palette().color(s.Group, s.Role);
}

TColor ResolveSystemColor(TColor AColor)
{
    if (!IsSystemColor(AColor))
        return AColor;
    QColor c = ToQColor(AColor);
    return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

TColor QtSystemColorByIndex(int32_t AIndex)
{
    if (AIndex < 0 || AIndex > 0xFF)
        return clBlack;
    return ResolveSystemColor(clSystemColor | TColor(AIndex));
}
