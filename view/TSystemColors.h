// System colour references (high byte 0xFF) resolved to RGB at drawing time through a hook that
// the platform layer sets from its palette; until then a light desktop's defaults answer.
#pragma once

#include "view/KvTypes.h"

// Gives the RGB value (0x00BBGGRR) of the system colour with slot AIndex (clWindow is 5, ...).
using TSystemColorResolver = TColor (*)(int32_t AIndex);

// An explicit colour unchanged; a system colour reference as its current RGB value.
TColor ColorToRGB(TColor AColor);

// Installs the platform's resolver; nullptr restores the built-in light defaults.
void SetSystemColorResolver(TSystemColorResolver AResolver);

// The built-in light desktop's value of a system colour slot (black for unknown slots).
TColor DefaultSystemColor(int32_t AIndex);
