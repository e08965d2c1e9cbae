// Arrays of character and selection widths of one row, and the conversions between characters,
// values and byte offsets.
#include "view/TAbstractTextMetric.h"

#include <algorithm>
#include <numeric>

// Turns the cell widths a subclass supplies into selection widths, and maps characters to bytes
// and back by whole-value arithmetic. Update drives the work: ResizeArrays zeroes the arrays,
// UpdateCharPositions fills the cell widths, and UpdateSelectionPositions derives the selection
// widths from them. The constructor fills no array, so Update has to run before widths are read.
// The width and length queries index the arrays directly, so callers must stay below InitCharCount
// or SelectionCount.
TAbstractTextMetric::TAbstractTextMetric(ITextMetricOwner& AOwner)
    : FOwner(AOwner)
{
    // Last statement: once the owner holds the metric nothing here may throw any more.
    FOwner.AddTextMetric(this);
}

void TAbstractTextMetric::ResizeArrays()
{
    // The count is rounded up to whole values, so 10 bytes in 4-byte values give 3 fields and 12
    // byte positions; a negative count becomes 0 before the unsigned casts.
    const int32_t fields = std::max(FieldCount(FOwner.BytesInRow()), 0);
    const TValueMetric vm = ValueMetric();
    const size_t chars = size_t(fields) * size_t(vm.CharCount);
    const size_t bytes = size_t(fields) * size_t(vm.ByteCount);
    FCharPositions[1].assign(chars, 0);
    FCharPositions[0].assign(bytes, 0);
    FSelectionPositions[0].assign(bytes, 0);
    FSelectionPositions[1].assign(bytes, 0);
}

void TAbstractTextMetric::Update()
{
    ResizeArrays();
    UpdateCharPositions(FOwner.BytesInRow(), FOwner.CharWidth());
    UpdateSelectionPositions(FOwner.BytesInRow(), FOwner.CharWidth());
}

void TAbstractTextMetric::UpdateSelectionPositions(int32_t ABytesInRow, int32_t ACharWidth)
{
    const TValueMetric vm = ValueMetric();
    const std::vector<int32_t>& cells = FCharPositions[1];
    if (cells.empty())
        return;
    // Each gap between two values is shared: the earlier value takes the smaller half, so the
    // selections of neighbours touch without a hole or an overlap.
    std::vector<int32_t> t(cells.size());
    t[0] = cells[0];
    for (size_t k = 1; k < cells.size(); ++k) {
        if (k % size_t(vm.CharCount) != 0) {
            t[k] = cells[k];
        } else {
            const int32_t s = cells[k] + cells[k - 1];
            // With widths 17 and 8 on the two sides of a boundary, s is 25: the earlier cell gets
            // 12 and the later one 13.
            t[k - 1] = int32_t(uint32_t(s) / 2);
            t[k] = s - t[k - 1];
        }
    }
    t.back() = cells.back();

    size_t next = 0;
    for (int32_t b = 0; b < ABytesInRow; b += vm.ByteCount) {
        // A value's whole width is stored at its first byte and its other bytes stay 0, so a
        // SelectionLength range counts a value only if it includes that first byte. The additions
        // rely on the zeroes from ResizeArrays.
        for (int32_t i = 0; i < vm.CharCount && next < t.size(); ++i)
            FSelectionPositions[1][size_t(b)] += t[next++];
        for (int32_t i = 0; i < vm.ByteCount; ++i)
            FSelectionPositions[0][size_t(b)] += FCharPositions[0][size_t(b + i)];
    }
}

int32_t TAbstractTextMetric::CharLength(TColumnType AColumn, int32_t AStart, int32_t AEnd) const
{
    if (AEnd < AStart)
        return 0;
    const std::vector<int32_t>& a = FCharPositions[Slot(AColumn)];
    return std::accumulate(a.begin() + AStart, a.begin() + AEnd + 1, int32_t(0));
}

const int32_t* TAbstractTextMetric::CharPointer(TColumnType AColumn, int32_t AIndex) const
{
    // The pointer holds only until the next Update, which may reallocate the arrays.
    return FCharPositions[Slot(AColumn)].data() + AIndex;
}

int32_t TAbstractTextMetric::CharWidth(TColumnType AColumn, int32_t AIndex) const
{
    return FCharPositions[Slot(AColumn)][size_t(AIndex)];
}

int32_t TAbstractTextMetric::SelectionLength(TColumnType AColumn, int32_t AStart, int32_t AEnd) const
{
    if (AEnd < AStart)
        return 0;
    const std::vector<int32_t>& a = FSelectionPositions[Slot(AColumn)];
    return std::accumulate(a.begin() + AStart, a.begin() + AEnd + 1, int32_t(0));
}

int32_t TAbstractTextMetric::SelectionPosition(TColumnType AColumn, int32_t AIndex) const
{
    return FSelectionPositions[Slot(AColumn)][size_t(AIndex)];
}

int32_t TAbstractTextMetric::ValueWidthInChar(TColumnType AColumn) const
{
    const TValueMetric vm = ValueMetric();
    return AColumn == TColumnType::ctOpcode ? vm.CharCount : vm.ByteCount;
}

int32_t TAbstractTextMetric::FieldCount(int64_t ARawLength) const
{
    const int64_t bc = ValueMetric().ByteCount;
    return int32_t(ARawLength / bc + (ARawLength % bc > 0 ? 1 : 0));
}

int32_t TAbstractTextMetric::CharCount(TColumnType AColumn, int64_t ARawLength) const
{
    return FieldCount(ARawLength) * ValueWidthInChar(AColumn);
}

int32_t TAbstractTextMetric::CharIndexToValueOffset(TColumnType AColumn, int32_t ACharIndex) const
{
    // Integer division drops the position inside the value: with 8 characters and 4 bytes per
    // value, character 19 of the value column gives 19 / 8 = 2, hence byte 8.
    return (ACharIndex / ValueWidthInChar(AColumn)) * ValueMetric().ByteCount;
}

int32_t TAbstractTextMetric::ValueOffsetToCharIndex(TColumnType AColumn, int32_t AValueOffset) const
{
    // With the same sizes, byte 9 lies in value 2, which starts at character 16 in the value
    // column but at 8 in the text column.
    return ValueWidthInChar(AColumn) * (AValueOffset / ValueMetric().ByteCount);
}

int32_t TAbstractTextMetric::InitCharCount(TColumnType AColumn) const
{
    return int32_t(FCharPositions[Slot(AColumn)].size());
}

int32_t TAbstractTextMetric::SelectionCount(TColumnType AColumn) const
{
    return int32_t(FSelectionPositions[Slot(AColumn)].size());
}
