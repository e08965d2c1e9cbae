// The character layout of one row in the value and text columns: advance widths of every
// character cell, selection widths of every value, and the conversions between them.
#pragma once

#include "view/ITextMetricOwner.h"
#include "view/KvHexView.Common.h"

#include <array>
#include <cstdint>
#include <vector>

class TAbstractTextMetric;

// Stands in for a metric class: creates a metric of that class for an owner, which adopts it.
using TTextMetricClass = TAbstractTextMetric* (*)(ITextMetricOwner& AOwner);

class TAbstractTextMetric
{
public:
    // Registers the new metric with AOwner (AddTextMetric), which owns it from then on.
    explicit TAbstractTextMetric(ITextMetricOwner& AOwner);
    virtual ~TAbstractTextMetric() = default;
    TAbstractTextMetric(const TAbstractTextMetric&) = delete;
    TAbstractTextMetric& operator=(const TAbstractTextMetric&) = delete;
    TAbstractTextMetric(TAbstractTextMetric&&) = delete;
    TAbstractTextMetric& operator=(TAbstractTextMetric&&) = delete;

protected:
    // Fills FCharPositions for a full row.
    virtual void UpdateCharPositions(int32_t ABytesInRow, int32_t ACharWidth) = 0;
    // Fills FSelectionPositions from FCharPositions, splitting every gap between values at its middle.
    virtual void UpdateSelectionPositions(int32_t ABytesInRow, int32_t ACharWidth);

public:
    // Sum of the advance widths of cells AStart..AEnd (inclusive); 0 when AEnd < AStart.
    virtual int32_t CharLength(TColumnType AColumn, int32_t AStart, int32_t AEnd) const;
    // The column's advance widths from cell AIndex on, one contiguous array of 32-bit integers.
    virtual const int32_t* CharPointer(TColumnType AColumn, int32_t AIndex) const;
    virtual int32_t CharWidth(TColumnType AColumn, int32_t AIndex) const;
    // Sum of the selection widths of bytes AStart..AEnd (inclusive); 0 when AEnd < AStart.
    virtual int32_t SelectionLength(TColumnType AColumn, int32_t AStart, int32_t AEnd) const;
    virtual int32_t SelectionPosition(TColumnType AColumn, int32_t AIndex) const;
    // Recomputes every array from the owner's current layout.
    virtual void Update();
    virtual TValueMetric ValueMetric() const = 0;

    // Characters of one value: CharCount in the value column, ByteCount in every other column.
    int32_t ValueWidthInChar(TColumnType AColumn) const;
    // Values in ARawLength bytes, the last one possibly short.
    int32_t FieldCount(int64_t ARawLength) const;
    int32_t CharCount(TColumnType AColumn, int64_t ARawLength) const;
    // Byte offset of the value that holds character ACharIndex.
    int32_t CharIndexToValueOffset(TColumnType AColumn, int32_t ACharIndex) const;
    // First character of the value that holds byte AValueOffset.
    int32_t ValueOffsetToCharIndex(TColumnType AColumn, int32_t AValueOffset) const;
    // Cells of a full row in that column.
    int32_t InitCharCount(TColumnType AColumn) const;
    // Byte positions of a full row (values x bytes per value), the length of the selection arrays.
    int32_t SelectionCount(TColumnType AColumn) const;


protected:
    // Slot 1 holds the value column (ctOpcode), slot 0 every other column.
    static size_t Slot(TColumnType AColumn) { return AColumn == TColumnType::ctOpcode ? 1 : 0; }
    void ResizeArrays();

    ITextMetricOwner& FOwner;
    std::array<std::vector<int32_t>, 2> FCharPositions;
    std::array<std::vector<int32_t>, 2> FSelectionPositions;
};
