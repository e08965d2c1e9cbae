// What the row model needs to know about the view that owns it: where the data starts, how many
// bytes a row holds, how many bytes there are and the colour rows are written in.
#pragma once

#include "view/KvTypes.h"

#include <cstdint>

class IRawDataOwner
{
public:
    virtual ~IRawDataOwner() = default;

    // Address of the first byte of the data stream.
    virtual int64_t GetStartAddress() = 0;
    // Bytes per row; the view keeps it at 1 or more.
    virtual int32_t GetBytesInRow() = 0;
    // Size of the data stream; 0 when there is none or its size is negative.
    virtual int64_t GetDataStreamSize() = 0;
    // The colour map's text colour.
    virtual TColor GetTextColor() = 0;
};
