// The row model: splits the view's flat data into rows of BytesInRow bytes, and a cursor
// that is positioned on one row at a time to answer where it starts and how long it is.
#pragma once

#include "view/IRawDataOwner.h"
#include "view/KvHexView.Common.h"

#include <cstdint>
#include <string>

class TRawData : public TObject
{
public:
    explicit TRawData(IRawDataOwner& AOwner);
    TRawData(const TRawData&) = delete;
    TRawData& operator=(const TRawData&) = delete;

    // Row holding Value, or -1 when Value lies outside the data. Leaves the cursor alone.
    virtual int64_t AddressToRowIndex(int64_t Value);
    // Address of the current row's first byte.
    virtual int64_t Address();
    // Colour the current row is written in.
    virtual TColor Color();
    // Offset of the current row's first byte from the start of the data.
    virtual int64_t DataOffset();
    // Whether a thin separator is drawn under the current row.
    virtual bool DrawRowSmallSeparator();
    // Data bytes in the current row: BytesInRow, less on a last partial row, 0 past the end.
    virtual int64_t RawLength();
    // Comment shown with the current row.
    virtual std::u16string Comment();
    // Moves the cursor onto ARowIndex and returns the address at ValueOffset in it (the row's
    // last byte when ValueOffset < 0; the row's own address when it holds no bytes).
    virtual int64_t RowToAddress(int64_t ARowIndex, int32_t ValueOffset);
    virtual int64_t Count();
    // Forgets the rows (Count becomes 0); the rest waits for the next Update.
    virtual void Clear();
    // Takes the start address and data size from the owner and recounts the rows.
    virtual void Update();

    // Moves the cursor onto ARowIndex (any index, also past Count) and returns this object.
    TRawData& GetDataAtRowIndex(int64_t ARowIndex);

protected:
    int64_t RowIndex() const { return FRowIndex; }

private:
    int64_t BytesInRow();

    IRawDataOwner& FOwner;
    int64_t FAddress = 0;
    int64_t FRawLength = 0;
    int64_t FCount = 0;
    int64_t FRowIndex = 0;
    int64_t FDataOffset = 0;
    int64_t FRowAddress = 0;
    int64_t FRowRawLength = 0;
};
