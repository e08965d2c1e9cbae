// System colour resolution: the platform's hook when installed, else a light desktop's defaults.
#include "view/TSystemColors.h"

#include <array>

namespace
{

// A light desktop's system colours by slot (0x00BBGGRR).
constexpr std::array<TColor, 31> LightSystemColors = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 desktop background
    0xD1B499, // 2 active caption
    0xDBCDBF, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xFCF7F4, // 11 inactive border
    0xABABAB, // 12 application work space
    0xD77800, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x000000, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3-D dark shadow
    0xE3E3E3, // 22 3-D light
    0x000000, // 23 info text
    0xE1FFFF, // 24 info background
    0x000000, // 25 unused
    0xCC6600, // 26 hot light
    0xEAD1B9, // 27 gradient active caption
    0xF2E4D7, // 28 gradient inactive caption
    0xFF9933, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

TSystemColorResolver GResolver = nullptr;

} // namespace

TColor DefaultSystemColor(int32_t AIndex)
{
    if (AIndex < 0 || size_t(AIndex) >= LightSystemColors.size())
        return clBlack;
    return LightSystemColors[size_t(AIndex)];
}

TColor ColorToRGB(TColor AColor)
{
    if (!IsSystemColor(AColor))
        return AColor;
    int32_t index = int32_t(AColor & 0xFF);
    return GResolver ? GResolver(index) : DefaultSystemColor(index);
}

void SetSystemColorResolver(TSystemColorResolver AResolver)
{
    GResolver = AResolver;
}

