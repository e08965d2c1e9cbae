// What a text metric needs to know of the view that owns it: the row layout, the character
// cell size and the value mode. The hex view implements it; tests use a small fake.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>

class TAbstractTextMetric;

class ITextMetricOwner
{
public:
    virtual ~ITextMetricOwner() = default;

    virtual int32_t BytesInRow() const = 0;
    virtual int32_t BytesInGroup() const = 0;
    virtual int32_t BytesInColorGroup() const = 0;
    // Pixels of one character of the fixed-pitch font; 0 until the font has been measured.
    virtual int32_t CharWidth() const = 0;
    virtual int32_t RowHeight() const = 0;
    virtual int32_t TextMargin() const = 0;
    virtual bool SeparateGroupByColor() const = 0;
    virtual TByteViewMode ByteViewMode() const = 0;
    virtual TAddressMode AddressMode() const = 0;

    // Takes ownership of AMetric. Every metric hands itself over at the end of its constructor,
    // so metrics are created with new and never deleted by whoever created them.
    virtual void AddTextMetric(TAbstractTextMetric* AMetric) = 0;
};
