// Character cells of the hex row painter: one-character gaps after values, the text margin
// after every group of BytesInGroup bytes, and the rectangles of the shaded colour groups.
#include "view/TDefaultTextMetric.h"

#include <algorithm>

TDefaultTextMetric::TDefaultTextMetric(ITextMetricOwner& AOwner)
    : TAbstractTextMetric(AOwner)
{
}

TAbstractTextMetric* TDefaultTextMetric::Create(ITextMetricOwner& AOwner)
{
    return new TDefaultTextMetric(AOwner);
}

// ValueMetric and UpdateCharPositions both read the mode through this virtual call, so an override
// changes the value shape and the cell widths together.
TByteViewMode TDefaultTextMetric::ByteViewMode() const
{
    return FOwner.ByteViewMode();
}

TValueMetric TDefaultTextMetric::ValueMetric() const
{
    const TByteViewMode mode = ByteViewMode();
    if (mode != TByteViewMode::bvmAddress)
        return DefaultValueMetric(mode);
    // The address mode serves as a power of two: mode 3 gives 1 << 3 = 8 bytes, shown with 16
    // characters.
    const int32_t bytes = 1 << int(FOwner.AddressMode());
    return TValueMetric { bytes * 2, bytes };
}

void TDefaultTextMetric::UpdateCharPositions(int32_t ABytesInRow, int32_t ACharWidth)
{
    std::vector<int32_t>& values = FCharPositions[1];
    std::vector<int32_t>& chars = FCharPositions[0];
    std::fill(chars.begin(), chars.end(), ACharWidth);
    if (ByteViewMode() == TByteViewMode::bvmText) {
        std::fill(values.begin(), values.end(), ACharWidth);
        return;
    }
    const TValueMetric vm = ValueMetric();
    const int32_t group = FOwner.BytesInGroup();
    const int32_t margin = FOwner.TextMargin();
    int32_t bytes = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        if ((k + 1) % size_t(vm.CharCount) != 0) {
            values[k] = ACharWidth;
            continue;
        }
        // The gap is part of the value's last cell. With 2 characters and 1 byte per value, groups
        // of 4 bytes, width 10 and margin 5, the cells of a group run 10, 20, 10, 20, 10, 20, 10,
        // 25.
        values[k] = 2 * ACharWidth;
        bytes += vm.ByteCount;
        // The counter keeps its overshoot, so values wider than a group still close groups in step.
        if (bytes >= group) {
            values[k] += margin;
            bytes -= group;
        }
    }
    // Nothing follows the row's last character, so it loses the gap and any group margin given
    // above.
    if (!values.empty())
        values.back() = ACharWidth;
}

void TDefaultTextMetric::Update()
{
    TAbstractTextMetric::Update();
    // The rectangles are summed from FSelectionPositions, which this class only reads, so they
    // come after the base update.
    UpdateColorGroups(FOwner.BytesInRow(), FOwner.CharWidth());
}

void TDefaultTextMetric::UpdateColorGroups(int32_t ABytesInRow, int32_t ACharWidth)
{
    FColorGroup.clear();
    if (!FOwner.SeparateGroupByColor())
        return;
    const TValueMetric vm = ValueMetric();
    const int32_t colorGroup = FOwner.BytesInColorGroup();
    const int32_t rowHeight = FOwner.RowHeight();
    const std::vector<int32_t>& sel = FSelectionPositions[1];
    int32_t left = 0, x = 0, sinceGroupEnd = 0;
    bool shade = false;
    // With one-byte values, colour groups of 4 and 16 bytes in the row, bytes 0-3 and 8-11 get
    // rectangles. A last group that stays incomplete gets none.
    for (int32_t b = 0; b < ABytesInRow; b += vm.ByteCount) {
        sinceGroupEnd += vm.ByteCount;
        for (int32_t i = 0; i < vm.ByteCount && size_t(b + i) < sel.size(); ++i)
            x += sel[size_t(b + i)];
        if (sinceGroupEnd >= colorGroup) {
            sinceGroupEnd -= colorGroup;
            shade = !shade;
            if (shade)
                FColorGroup.push_back(Rect(left, 0, x, rowHeight));
            left = x;
        }
    }
}
