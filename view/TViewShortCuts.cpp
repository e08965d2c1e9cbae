// The view's configurable shortcuts: matching a key against the main and secondary shortcuts.
#include "view/TViewShortCuts.h"

#include <algorithm>

namespace
{
constexpr TShortCut ShiftBit = 0x2000;
constexpr TShortCut CtrlBit = 0x4000;
constexpr TShortCut AltBit = 0x8000;
} // namespace

TShortCut ShortCut(uint16_t AKey, TShiftState AShift)
{
    TShortCut result = TShortCut(AKey & 0x1FFF);
    if (AShift & ssShift)
        result |= ShiftBit;
    if (AShift & ssCtrl)
        result |= CtrlBit;
    if (AShift & ssAlt)
        result |= AltBit;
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
