// Row model: row counts, the row cursor and address/row conversions, also at 64-bit sizes.
#include "view/TRawData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Checks how a row model divides a byte range into rows of fixed width. The fake owner supplies
// start address, row width and size from public fields, so a test can change them between calls
// and see which ones the model reads again and which it holds until Update. The model is its own
// row cursor: GetDataAtRowIndex moves it and returns the same object, so Address, DataOffset and
// RawLength answer for the row last visited. RowToAddress moves the cursor too, while
// AddressToRowIndex leaves it alone.
class FakeOwner : public IRawDataOwner
{
public:
    int64_t GetStartAddress() override { return StartAddress; }
    int32_t GetBytesInRow() override { return BytesInRow; }
    int64_t GetDataStreamSize() override { return Size; }
    TColor GetTextColor() override { return TextColor; }

    int64_t StartAddress = 0;
    int32_t BytesInRow = 16;
    int64_t Size = 0;
    TColor TextColor = clWindowText;
};

class TRawDataTest : public ::testing::Test
{
protected:
    // The view's refresh: clear, then update only when there is data.
    void Refresh(int64_t ASize, int64_t AStart = 0, int32_t ABytesInRow = 16)
    {
        // The owner's fields have to be set before Update, which takes the size and the start
        // address from them.
        Owner.Size = ASize;
        Owner.StartAddress = AStart;
        Owner.BytesInRow = ABytesInRow;
        Raw.Clear();
        if (Owner.GetDataStreamSize() != 0)
            Raw.Update();
    }

    // Declared before Raw because members are built in this order: Raw is constructed from Owner
    // and asks it for values later, so Owner must also be destroyed last.
    FakeOwner Owner;
    TRawData Raw { Owner };
};

// For 33 bytes at 16 per row the expectation is 3 rows, the last holding 33 - 32 = 1 byte.
// LastRowLength is not looked at when Rows is 0.
struct CountCase {
    int64_t Size;
    int32_t BytesInRow;
    int64_t Rows;
    int64_t LastRowLength;
};

class TRawDataCountTest : public TRawDataTest, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(TRawDataCountTest, RowCountIsSizeDividedByRowWidthRoundedUp)
{
    const CountCase& c = GetParam();
    Refresh(c.Size, 0, c.BytesInRow);
    EXPECT_EQ(Raw.Count(), c.Rows);
    if (c.Rows > 0) {
        EXPECT_EQ(Raw.GetDataAtRowIndex(c.Rows - 1).RawLength(), c.LastRowLength);
    }
}

// Above what a signed 32-bit integer holds, so a size cut to 32 bits would give a wrong row count.
constexpr int64_t k3GiB = 3LL << 30;

// The largest size ends in 15 spare bytes, as 2^63 - 1 is 15 modulo 16. Rounding up by adding 15
// before the division would overflow there.
INSTANTIATE_TEST_SUITE_P(Sizes, TRawDataCountTest,
    ::testing::Values(CountCase { 0, 16, 0, 0 }, CountCase { 1, 16, 1, 1 }, CountCase { 15, 16, 1, 15 },
        CountCase { 16, 16, 1, 16 }, CountCase { 17, 16, 2, 1 }, CountCase { 32, 16, 2, 16 },
        CountCase { 33, 16, 3, 1 }, CountCase { 5, 1, 5, 1 }, CountCase { 100, 7, 15, 2 },
        CountCase { k3GiB + 1, 16, k3GiB / 16 + 1, 1 },
        CountCase { std::numeric_limits<int64_t>::max(), 16, std::numeric_limits<int64_t>::max() / 16 + 1, 15 }));

// Update is called directly, without the Clear that Refresh does first, so the negative size alone
// has to leave the model without rows.
TEST_F(TRawDataTest, NegativeSizeFromTheOwnerCountsAsNoData)
{
    Owner.Size = -5;
    Raw.Update();
    EXPECT_EQ(Raw.AddressToRowIndex(0), -1);
    EXPECT_EQ(Raw.GetDataAtRowIndex(0).RawLength(), 0);
}

// The owner still reports 40 bytes after Clear, so the answers must come from the model's own
// state. The three addresses lie in rows 0, 1 and 2 of the former data.
TEST_F(TRawDataTest, ClearedDataMapsNoAddress)
{
    Refresh(40, 0x1000);
    Raw.Clear();
    EXPECT_EQ(Raw.Count(), 0);
    for (int64_t address : { 0x1000, 0x1010, 0x1027 })
        EXPECT_EQ(Raw.AddressToRowIndex(address), -1) << address;
    EXPECT_EQ(Raw.GetDataAtRowIndex(0).RawLength(), 0);
}

// 40 bytes make rows of 16, 16 and 8. Since the returned reference is Raw itself, each further
// lookup also changes what row describes.
TEST_F(TRawDataTest, CursorDescribesTheRowItStandsOn)
{
    Refresh(40, 0x1000);
    TRawData& row = Raw.GetDataAtRowIndex(1);
    EXPECT_EQ(&row, &Raw);
    EXPECT_EQ(row.Address(), 0x1010);
    EXPECT_EQ(row.DataOffset(), 16);
    EXPECT_EQ(row.RawLength(), 16);
    EXPECT_EQ(Raw.GetDataAtRowIndex(2).RawLength(), 8);
    // A row past the end exists for the cursor but holds nothing.
    Raw.GetDataAtRowIndex(5);
    EXPECT_EQ(Raw.Address(), 0x1000 + 80);
    EXPECT_EQ(Raw.DataOffset(), 80);
    EXPECT_EQ(Raw.RawLength(), 0);
}

// The data covers 0x1000 to 0x1027, both included; 0x1028 is one past the last byte and 0x0FFF one
// before the first. The cursor is put on row 1 first so that the last check can tell whether a
// lookup moved it.
TEST_F(TRawDataTest, AddressToRowIndexCoversExactlyTheData)
{
    Refresh(40, 0x1000);
    Raw.GetDataAtRowIndex(1);
    EXPECT_EQ(Raw.AddressToRowIndex(0x1000), 0);
    EXPECT_EQ(Raw.AddressToRowIndex(0x100F), 0);
    EXPECT_EQ(Raw.AddressToRowIndex(0x1010), 1);
    EXPECT_EQ(Raw.AddressToRowIndex(0x1027), 2);
    EXPECT_EQ(Raw.AddressToRowIndex(0x1028), -1);
    EXPECT_EQ(Raw.AddressToRowIndex(0x0FFF), -1);
    EXPECT_EQ(Raw.Address(), 0x1010) << "address lookups must not move the cursor";
}

// An offset of -1 asks for the last byte the row really has: 0x1000 + 15 in full row 0, but 0x1020
// + 7 in row 2, which holds 8 bytes. Row 5 has none, so its start 0x1000 + 80 comes back.
TEST_F(TRawDataTest, RowToAddressPicksOffsetLastByteOrRowStart)
{
    Refresh(40, 0x1000);
    EXPECT_EQ(Raw.RowToAddress(0, 3), 0x1003);
    EXPECT_EQ(Raw.RowToAddress(0, 20), 0x1014) << "the offset is not clamped to the row";
    EXPECT_EQ(Raw.RowToAddress(0, -1), 0x100F);
    EXPECT_EQ(Raw.RowToAddress(2, -1), 0x1027) << "last byte of a partial row";
    EXPECT_EQ(Raw.RowToAddress(5, 3), 0x1050) << "a row without bytes ignores the offset";
    EXPECT_EQ(Raw.Address(), 0x1050) << "RowToAddress leaves the cursor on its row";
}

TEST_F(TRawDataTest, SingleByteIsOneRowEndingAtTheStart)
{
    Refresh(1, 0x400);
    EXPECT_EQ(Raw.Count(), 1);
    EXPECT_EQ(Raw.RowToAddress(0, -1), 0x400);
}

// After the width drops to 8, address 20 falls in row 20 / 8 = 2 and row 1 starts at 8, yet Count
// stays at 64 / 16 = 4. Only Update brings it to 64 / 8 = 8 and takes over the new start address.
TEST_F(TRawDataTest, RowWidthIsReadAtEveryCallButCountOnlyOnUpdate)
{
    Refresh(64);
    Owner.BytesInRow = 8;
    EXPECT_EQ(Raw.Count(), 4);
    EXPECT_EQ(Raw.AddressToRowIndex(20), 2);
    EXPECT_EQ(Raw.GetDataAtRowIndex(1).Address(), 8);
    Owner.StartAddress = 0x100;
    EXPECT_EQ(Raw.GetDataAtRowIndex(0).Address(), 0) << "the start address waits for Update";
    Raw.Update();
    EXPECT_EQ(Raw.Count(), 8);
    EXPECT_EQ(Raw.GetDataAtRowIndex(0).Address(), 0x100);
}

TEST_F(TRawDataTest, HugeDataKeepsSixtyFourBitRowsAndAddresses)
{
    const int64_t start = 0x7FFF00000000LL;
    const int64_t size = 5LL << 32; // 20 GiB
    Refresh(size, start);
    EXPECT_EQ(Raw.Count(), size / 16);
    const int64_t lastRow = size / 16 - 1;
    EXPECT_EQ(Raw.AddressToRowIndex(start + size - 1), lastRow);
    EXPECT_EQ(Raw.RowToAddress(lastRow, -1), start + size - 1);
    // Relies on the RowToAddress call just above having left the cursor on the last row.
    EXPECT_EQ(Raw.DataOffset(), size - 16);
}

// The largest index times 16 does not fit in 64 bits, so the address stops at the maximum. Index
// -1 is computed as it stands: one row before the start, with a full row's length.
TEST_F(TRawDataTest, FarRowIndexesClampInsteadOfWrapping)
{
    Refresh(40, 0x1000);
    Raw.GetDataAtRowIndex(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Raw.Address(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Raw.RawLength(), 0);
    Raw.GetDataAtRowIndex(-1);
    EXPECT_EQ(Raw.Address(), 0x1000 - 16);
    EXPECT_EQ(Raw.RawLength(), 16);
}

TEST_F(TRawDataTest, BaseHooksGivePlainAnswers)
{
    Owner.TextColor = clNavy;
    Refresh(16);
    Raw.GetDataAtRowIndex(0);
    EXPECT_EQ(Raw.Color(), clNavy);
    EXPECT_EQ(Raw.Comment(), u"");
    EXPECT_FALSE(Raw.DrawRowSmallSeparator());
}

} // namespace
