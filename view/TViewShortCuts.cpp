// The view's configurable shortcuts: matching a key against the main and secondary shortcuts.
#include "view/TViewShortCuts.h"

#include <algorithm>

// A key and its modifiers are packed into one 16-bit value, so IsShortCut needs only equality
// tests, first against the main shortcut and then the secondary ones. The modifiers must therefore
// match exactly. A null secondary list means the same as an empty one.
TShortCut ShortCut(uint16_t AKey, TShiftState AShift)
{
    // The mask keeps key bits out of the modifier flags; key 0x0D with Ctrl gives 0x400D.
    TShortCut result = TShortCut(AKey & 0x1FFF);
    if (AShift & ssShift)
        result |= scShift;
    if (AShift & ssCtrl)
        result |= scCtrl;
    if (AShift & ssAlt)
        result |= scAlt;
    return result;
}

TViewShortCut::TViewShortCut(TShortCut ADefault)
    : FDefault(ADefault)
    , FShortCut(ADefault)
{
}

void TViewShortCut::Assign(const TViewShortCut& ASource)
{
    if (&ASource == this)
        return;
    FShortCut = ASource.FShortCut;
    if (ASource.FSecondaryShortCuts)
        SecondaryShortCuts() = *ASource.FSecondaryShortCuts;
    else if (FSecondaryShortCuts)
        FSecondaryShortCuts->clear();
}

bool TViewShortCut::IsShortCut(uint16_t AKey, TShiftState AShift) const
{
    const TShortCut value = ShortCut(AKey, AShift);
    if (value == FShortCut)
        return true;
    return FSecondaryShortCuts
        && std::find(FSecondaryShortCuts->begin(), FSecondaryShortCuts->end(), value) != FSecondaryShortCuts->end();
}

TShortCutList& TViewShortCut::SecondaryShortCuts()
{
    if (!FSecondaryShortCuts)
        FSecondaryShortCuts = std::make_unique<TShortCutList>();
    return *FSecondaryShortCuts;
}

void TViewShortCuts::Assign(const TViewShortCuts& ASource)
{
    FJmpBack.Assign(ASource.FJmpBack);
    FJmpTo.Assign(ASource.FJmpTo);
}
