// Colours of the view on Qt: explicit 0x00BBGGRR values as they are, system colours (high byte
// 0xFF) through the application palette, so the view follows the desktop's light or dark theme.
#pragma once

#include "view/KvTypes.h"

#include <QColor>

// The RGB a TColor stands for right now.
QColor ToQColor(TColor AColor);
// The same as a 0x00BBGGRR value; explicit colours come back unchanged.
TColor ResolveSystemColor(TColor AColor);
// The palette's RGB for the system colour slot AIndex (clWindow is 5): the shape of the view's
// system colour hook, so the view's own colour arithmetic sees the same palette.
TColor QtSystemColorByIndex(int32_t AIndex);
