// The row model: row counts, address-to-row mapping and the one-row cursor.
#include "view/TRawData.h"

#include <algorithm>
#include <limits>

namespace
{

// Row arithmetic may be asked about any row index; work in 128 bits and clamp instead of
// wrapping, so a far-away row gives a far-away (never a wrapped) address.
int64_t Clamp64(__int128 v)
{
    return int64_t(std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

int64_t SatAdd(int64_t a, int64_t b)
{
    return Clamp64(__int128(a) + b);
}

} // namespace

TRawData::TRawData(IRawDataOwner& AOwner)
    : FOwner(AOwner)
{
}

int64_t TRawData::BytesInRow()
{
    // The view never lets it drop below 1; the guard keeps a division by zero impossible.
    return std::max<int64_t>(FOwner.GetBytesInRow(), 1);
}

int64_t TRawData::AddressToRowIndex(int64_t Value)
{
    if (Value < FAddress)
        return -1;
    // Unsigned difference: Value - FAddress cannot wrap once Value >= FAddress.
    uint64_t offset = uint64_t(Value) - uint64_t(FAddress);
    if (FRawLength <= 0 || offset >= uint64_t(FRawLength))
        return -1;
    return int64_t(offset / uint64_t(BytesInRow()));
}

int64_t TRawData::Address()
{
    return FRowAddress;
}

TColor TRawData::Color()
{
    return FOwner.GetTextColor();
}

int64_t TRawData::DataOffset()
{
    return FDataOffset;
}

bool TRawData::DrawRowSmallSeparator()
{
    return false;
}

int64_t TRawData::RawLength()
{
    return FRowRawLength;
}

std::u16string TRawData::Comment()
{
    return {};
}

int64_t TRawData::RowToAddress(int64_t ARowIndex, int32_t ValueOffset)
{
    GetDataAtRowIndex(ARowIndex);
    if (RawLength() == 0)
        return Address();
    if (ValueOffset < 0)
        return SatAdd(Address(), RawLength() - 1);
    return SatAdd(Address(), ValueOffset);
}

int64_t TRawData::Count()
{
    return FCount;
}

void TRawData::Clear()
{
    // Without data no address maps to a row, whatever length was shown before.
    FCount = 0;
    FRawLength = 0;
    FRowRawLength = 0;
}

void TRawData::Update()
{
    FAddress = FOwner.GetStartAddress();
    FRawLength = std::max<int64_t>(FOwner.GetDataStreamSize(), 0);
    int64_t b = BytesInRow();
    FCount = 1;
    if (b < FRawLength) {
        FCount = FRawLength / b + 1;
        if (FRawLength % b == 0)
            --FCount;
    }
}

TRawData& TRawData::GetDataAtRowIndex(int64_t ARowIndex)
{
    int64_t b = BytesInRow();
    FRowIndex = ARowIndex;
    __int128 offset = __int128(ARowIndex) * b;
    FDataOffset = Clamp64(offset);
    FRowAddress = Clamp64(FAddress + offset);
    FRowRawLength = int64_t(std::clamp<__int128>(FRawLength - offset, 0, b));
    return *this;
}
