// A hex view in a fake window for input tests: finds the client point of a given character
// by asking the view's own hit test, and counts the caret and selection events.
#pragma once

#include "tests/view/HexViewFixture.h"

class HexViewInputFixture : public HexViewFixture
{
protected:
    void SetUp() override
    {
        Attach();
        Bind(160);
        View.SetOnCaretPosChange([this](TObject*) { ++CaretChanges; });
        View.SetOnSelectionChange([this](TObject*) { ++SelectionChanges; });
    }

    // The first client point whose hit test gives this row, column and character.
    TPoint PointOf(int64_t ARow, TColumnType AColumn, int32_t ACharIndex)
    {
        const int32_t y = RowTop(ARow) + View.RowHeight() / 2;
        for (int32_t x = 0; x < Host.Width; ++x) {
            const TSelectPoint p = View.GetHitInfo(x, y, 0).SelectPoint;
            if (p.RowIndex == ARow && p.Column == AColumn && p.CharIndex == ACharIndex)
                return { x, y };
        }
        ADD_FAILURE() << "no point shows row " << ARow << " char " << ACharIndex;
        return { 0, y };
    }

    // A point of a column that is on no character: in the column's left margin, clear of the
    // grip of the column before it.
    TPoint MarginOf(int64_t ARow, TColumnType AColumn)
    {
        return { CellLeft(AColumn) - View.TextMargin() + View.SplitMargin() + 1, RowTop(ARow) + 2 };
    }

    void Click(TPoint APos, TShiftState AShift = 0)
    {
        View.MouseDown(TMouseButton::mbLeft, AShift | ssLeft, APos.X, APos.Y);
        View.MouseUp(TMouseButton::mbLeft, AShift, APos.X, APos.Y);
    }

    void Key(uint16_t AKey, TShiftState AShift = 0)
    {
        uint16_t key = AKey;
        View.KeyDown(key, AShift);
        View.KeyUp(key, AShift);
    }

    // The selection as its two byte addresses.
    std::pair<int64_t, int64_t> Sel() const { return { View.SelStart(), View.SelEnd() }; }

    int CaretChanges = 0;
    int SelectionChanges = 0;
};
