// Input the hex view takes from its host. Mouse selection, keyboard moves, in-place editing,
// jumps and hints belong to the interaction layer; until it is wired the view only keeps the
// state that painting relies on (the pressed flag) and lets every other event pass.
#include "view/TKvCustomHexView.h"

void TKvCustomHexView::MouseDown(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y)
{
}

void TKvCustomHexView::MouseMove(TShiftState AShift, int32_t X, int32_t Y)
{
}

void TKvCustomHexView::MouseUp(TMouseButton AButton, TShiftState AShift, int32_t X, int32_t Y)
{
    FMousePressed = false;
}

void TKvCustomHexView::DblClick()
{
    FMousePressed = false;
}

void TKvCustomHexView::ExtraMouseButton(TExtraMouseButton AButton)
{
}

void TKvCustomHexView::KeyDown(uint16_t& AKey, TShiftState AShift)
{
}

void TKvCustomHexView::KeyUp(uint16_t& AKey, TShiftState AShift)
{
}

void TKvCustomHexView::KeyPress(char16_t& AKey)
{
}

bool TKvCustomHexView::QueryHint(TPoint APos, std::u16string& AHint, TRect& ACursorRect)
{
    return false;
}
