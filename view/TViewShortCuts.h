// The view's two configurable keyboard shortcuts: JmpTo (ask the owner to jump to the selected
// address) and JmpBack (step back through the jump history), each with optional secondary keys.
#pragma once

#include "view/KvTypes.h"

#include <memory>
#include <vector>

// A key code plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt.
using TShortCut = uint16_t;
using TShortCutList = std::vector<TShortCut>;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// Combines a key code with the modifier keys of AShift (mouse-button flags are ignored).
TShortCut ShortCut(uint16_t AKey, TShiftState AShift);

class TViewShortCut
{
public:
    explicit TViewShortCut(TShortCut ADefault);
    TViewShortCut(const TViewShortCut&) = delete;
    TViewShortCut& operator=(const TViewShortCut&) = delete;

    // Copies the main shortcut and the secondary list; the default stays this object's own.
    void Assign(const TViewShortCut& ASource);
    bool IsShortCut(uint16_t AKey, TShiftState AShift) const;

    TShortCut Default() const { return FDefault; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    // The list is made on first access.
    TShortCutList& SecondaryShortCuts();
    bool HasSecondaryShortCuts() const { return FSecondaryShortCuts && !FSecondaryShortCuts->empty(); }
    // Whether a settings writer has anything to keep: a changed main key or secondary keys.
    bool IsStored() const { return FShortCut != FDefault || HasSecondaryShortCuts(); }

private:
    TShortCut FDefault;
    std::unique_ptr<TShortCutList> FSecondaryShortCuts;
    TShortCut FShortCut;
};

class TViewShortCuts
{
public:
    TViewShortCuts() = default;
    TViewShortCuts(const TViewShortCuts&) = delete;
    TViewShortCuts& operator=(const TViewShortCuts&) = delete;

    void Assign(const TViewShortCuts& ASource);
    TViewShortCut& JmpBack() { return FJmpBack; }
    const TViewShortCut& JmpBack() const { return FJmpBack; }
    TViewShortCut& JmpTo() { return FJmpTo; }
    const TViewShortCut& JmpTo() const { return FJmpTo; }
    bool IsStored() const { return FJmpBack.IsStored() || FJmpTo.IsStored(); }

private:
    TViewShortCut FJmpBack { 0x08 }; // Backspace
    TViewShortCut FJmpTo { 0x0D }; // Enter
};
