// The hex view control's core: defaults, rejected layout values, the update cycle, data binding
// with its two ownerships, row reading and the deferred column fit.
#include "tests/view/HexViewFixture.h"

#include "tests/support/ErrorMessage.h"
#include "view/TAbstractTextMetric.h"

#include <functional>
#include <string>

namespace
{

using TKvHexViewCoreTest = HexViewFixture;

// The view is checked before Attach and Bind, so these are the values it has with neither a window
// nor data.
TEST_F(TKvHexViewCoreTest, NewControlHoldsItsDefaults)
{
    EXPECT_EQ(View.BytesInRow(), 16);
    EXPECT_EQ(View.BytesInGroup(), 8);
    EXPECT_EQ(View.BytesInColorGroup(), 4);
    EXPECT_EQ(View.AddressMode(), TAddressMode::am32bit);
    EXPECT_EQ(View.AddressView(), TAddressView::avHex);
    EXPECT_EQ(View.ByteViewMode(), TByteViewMode::bvmHex8);
    EXPECT_TRUE(View.ReadOnly());
    EXPECT_EQ(View.WheelMultiplyer(), 3);
    EXPECT_EQ(View.HintShowPause(), 20);
    EXPECT_EQ(View.AddressViewOffsetBase(), -1);
    EXPECT_EQ(View.SelStart(), -1);
    EXPECT_EQ(View.SelEnd(), -1);
    // A row index of -1 means there is no caret yet, as -1 in the selection ends means no
    // selection.
    EXPECT_EQ(View.CaretPosData().RowIndex, -1);
    EXPECT_EQ(View.Font().Name(), u"Consolas");
    // A negative height asks for the character height without the internal leading, and it is
    // scaled to the view's resolution.
    EXPECT_EQ(View.Font().Height(), View.ToDpi(-12));
    EXPECT_EQ(View.TextMargin(), 8);
    EXPECT_EQ(View.SplitMargin(), 3);
    EXPECT_EQ(View.MinColumnWidth(), 32);
    EXPECT_EQ(View.ColorMap().ColorMode(), TColorMode::cmAuto);
    // 56 is 8 + 16 + 32, three columns shown, and the three widths below add up to the header's
    // width.
    EXPECT_EQ(View.Header().Columns().Bits(), 56);
    EXPECT_EQ(View.Header().Width(), 130 + 355 + 250);
    EXPECT_EQ(View.Header().GetColCaption(TColumnType::ctAddress), u"Address");
    // Nothing is measured before the control has a window.
    EXPECT_EQ(View.CharWidth(), 0);
    EXPECT_EQ(View.RowHeight(), 0);
    EXPECT_EQ(View.DataStream(), nullptr);
    // The bound is inclusive, and 0 stands for a bookmark that is not set.
    for (TBookMark i = 0; i <= MaxBookMark; ++i)
        EXPECT_EQ(View.GetBookMark(i), 0);
}

TEST_F(TKvHexViewCoreTest, AttachingMeasuresTheFontAndLaysOutTheContent)
{
    Attach();
    Bind(100);
    EXPECT_EQ(View.CharWidth(), 8);
    EXPECT_EQ(View.RowHeight(), 16);
    // 100 bytes at 16 a row fill six rows and leave 4 bytes for a seventh.
    EXPECT_EQ(View.RawData().Count(), 7);
    // Seven rows, the header row and the remainder of the client height.
    EXPECT_EQ(View.TextBoundary().Y, 7 * 16 + 16 + 480 % 16);
    EXPECT_EQ(View.TextBoundary().X, View.Header().Width() + 2);
}

// Keeps a setter with its matching getter, so one loop can check different properties for both the
// error text and the value left behind.
struct WrongValueCase {
    const char* Name;
    std::function<void(TKvCustomHexView&, int32_t)> Set;
    std::function<int32_t(const TKvCustomHexView&)> Get;
    int32_t Value;
    const char* Message;
};

TEST_F(TKvHexViewCoreTest, LayoutValuesBelowTheirMinimumAreRejectedAndKept)
{
    Attach();
    const WrongValueCase cases[] = {
        { "row", [](TKvCustomHexView& v, int32_t x) { v.SetBytesInRow(x); },
            [](const TKvCustomHexView& v) { return v.BytesInRow(); }, 0, "Wrong BytesInRow value (0)" },
        { "row negative", [](TKvCustomHexView& v, int32_t x) { v.SetBytesInRow(x); },
            [](const TKvCustomHexView& v) { return v.BytesInRow(); }, -5, "Wrong BytesInRow value (-5)" },
        { "group", [](TKvCustomHexView& v, int32_t x) { v.SetBytesInGroup(x); },
            [](const TKvCustomHexView& v) { return v.BytesInGroup(); }, 1, "Wrong BytesInGroup value (1)" },
        { "colour group", [](TKvCustomHexView& v, int32_t x) { v.SetBytesInColorGroup(x); },
            [](const TKvCustomHexView& v) { return v.BytesInColorGroup(); }, 0, "Wrong BytesInColorGroup value (0)" },
    };
    for (const WrongValueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The value before the call is kept because a rejected setter has to throw before it
        // stores anything.
        const int32_t before = c.Get(View);
        EXPECT_EQ(MessageOf<Exception>([&] { c.Set(View, c.Value); }), c.Message);
        EXPECT_EQ(c.Get(View), before);
    }
    // The smallest accepted values.
    View.SetBytesInRow(1);
    View.SetBytesInGroup(2);
    View.SetBytesInColorGroup(1);
    EXPECT_EQ(View.BytesInRow(), 1);
    EXPECT_EQ(View.BytesInGroup(), 2);
    EXPECT_EQ(View.BytesInColorGroup(), 1);
}

TEST_F(TKvHexViewCoreTest, NestedUpdatesRecalculateOnceAtTheOutermostEnd)
{
    Attach();
    Bind(64);
    // Clearing the records after binding leaves only the update cycle below to be counted.
    Host.ClearRecords();
    View.BeginUpdate();
    View.BeginUpdate();
    View.SetBytesInRow(8);
    View.SetBytesInGroup(4);
    View.EndUpdate();
    // Still the count for 16 bytes a row. The inner EndUpdate only lowers the nesting, and the 8
    // rows of 8 bytes appear with the outer one.
    EXPECT_EQ(View.RawData().Count(), 4) << "rows rebuilt before the last EndUpdate";
    EXPECT_EQ(Host.FullInvalidations, 0);
    EXPECT_EQ(Host.ScrollInfoSets, 0);
    View.EndUpdate();
    EXPECT_EQ(View.RawData().Count(), 8);
    EXPECT_GT(Host.FullInvalidations, 0);
    // One recalculation: the content is wider than the window, so one horizontal bar update.
    EXPECT_EQ(Host.ScrollInfoSets, 1);
    // Eight bytes a row at two digits each.
    EXPECT_EQ(View.TextMetric()->InitCharCount(TColumnType::ctOpcode), 16);
}

TEST_F(TKvHexViewCoreTest, ChangingBytesInRowClearsTheSelectionOnlyOnARealChange)
{
    Attach();
    Bind(64);
    View.SelectAddressRange(3, 9);
    // 16 is already the current value, so the call must leave the selection alone. Changing to 32
    // moves bytes to other rows, drops the selection and leaves two rows.
    View.SetBytesInRow(16);
    EXPECT_EQ(View.SelStart(), 3);
    View.SetBytesInRow(32);
    EXPECT_EQ(View.SelStart(), -1);
    EXPECT_EQ(View.RawData().Count(), 2);
}

TEST_F(TKvHexViewCoreTest, BindingTheSameStreamAgainIsANoOpAndAnotherStartKeepsItAlive)
{
    Attach();
    int destroyed = 0;
    // CountedStream reports its destruction through the counter, which lets the test see when the
    // view frees it.
    auto* stream = new CountedStream(PatternBytes(64), destroyed);
    View.SetDataStream(stream, 0, TStreamOwnership::soOwned);
    View.SelectAddressRange(4, 8);
    View.SetDataStream(stream, 0, TStreamOwnership::soOwned);
    EXPECT_EQ(View.SelStart(), 4) << "a repeated binding must not reset the view";
    // The same owned stream is bound at another start address. Freeing the old binding first would
    // destroy the stream that is about to be used, so the counter has to stay at 0 while the
    // selection is reset.
    View.SetDataStream(stream, 0x100, TStreamOwnership::soOwned);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(View.SelStart(), -1);
    EXPECT_EQ(View.AddressToRowIndex(0x100), 0);
    // The 64 bytes now cover 0x100 to 0x13F. The last address is in row 3, and the one just below
    // the start has no row.
    EXPECT_EQ(View.AddressToRowIndex(0x13F), 3);
    EXPECT_EQ(View.AddressToRowIndex(0x0FF), -1);
    // Binding null lets go of the owned stream, which is freed here.
    View.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TKvHexViewCoreTest, AnOwnedStreamIsFreedExactlyOnceAndAReferencedOneNever)
{
    int owned = 0, referenced = 0;
    // Declared outside the inner scope so that it outlives the view that only refers to it.
    CountedStream kept(PatternBytes(16), referenced);
    {
        TKvHexView view;
        view.SetDataStream(new CountedStream(PatternBytes(32), owned), 0, TStreamOwnership::soOwned);
        // The ownership passed with null belongs to the new binding. The old stream is still
        // freed, because it was bound as owned.
        view.SetDataStream(nullptr, 0, TStreamOwnership::soReference);
        EXPECT_EQ(owned, 1);
        EXPECT_EQ(view.RawData().Count(), 0);
        view.SetDataStream(&kept, 0, TStreamOwnership::soReference);
        // Replacing a referenced stream with an owned one must not free the referenced one. The
        // new stream is released when the view leaves the scope.
        view.SetDataStream(new CountedStream(PatternBytes(32), owned), 0, TStreamOwnership::soOwned);
        EXPECT_EQ(referenced, 0);
    }
    EXPECT_EQ(owned, 2) << "the second owned stream goes with the view";
    EXPECT_EQ(referenced, 0);
}

TEST_F(TKvHexViewCoreTest, ReadingRowsNeedsAStream)
{
    Attach();
    TBytes bytes;
    // Without a stream the read throws instead of returning an empty row, so a missing binding is
    // told apart from a row past the end.
    EXPECT_EQ(MessageOf<Exception>([&] { View.ReadRowData(0, bytes); }), "DataStream = nil");
    Bind(20);
    View.ReadRowData(1, bytes);
    EXPECT_EQ(bytes, (TBytes { 16, 17, 18, 19 }));
    // The buffer still holds the 4 bytes of row 1, so an empty result shows that a row past the
    // end clears it.
    View.ReadRowData(5, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(TKvHexViewCoreTest, AStreamThatDeliversTooLittleFailsTheRowRead)
{
    Attach();
    auto& stream = Bind(32);
    stream.Data.resize(20); // the size was taken before the data shrank
    TBytes bytes;
    // Row 1 needs bytes 16 to 31 and only 16 to 19 are left. The read throws and does not pass a
    // short row off as a full one.
    EXPECT_THROW(View.ReadRowData(1, bytes), EReadError);
}

TEST_F(TKvHexViewCoreTest, ReadDataAtSelStartReadsTheSelectionFromItsLowerEnd)
{
    Attach();
    Bind(64, 0x1000);
    // The ends are given in reverse order. Both belong to the selection, so it covers 0x1010 to
    // 0x1012, three bytes.
    View.SelectAddressRange(0x1012, 0x1010);
    uint8_t buf[8] = {};
    EXPECT_EQ(View.ReadDataAtSelStart(buf, 8), 3);
    EXPECT_EQ(buf[0], 0x10);
    EXPECT_EQ(buf[2], 0x12);
    // The buffer size limits the read when the selection is longer.
    EXPECT_EQ(View.ReadDataAtSelStart(buf, 2), 2);
}

TEST_F(TKvHexViewCoreTest, RowAndSelectionQueriesAnswerOutsideTheDataToo)
{
    Attach();
    // 20 bytes from 0x200 end at 0x213, with 16 in row 0 and 4 in row 1. Rows on either side of
    // the data answer 0 or empty text and do not fail.
    Bind(20, 0x200);
    EXPECT_EQ(View.RowRawLength(0), 16);
    EXPECT_EQ(View.RowRawLength(1), 4);
    EXPECT_EQ(View.RowRawLength(2), 0);
    EXPECT_EQ(View.RowRawLength(-1), 0);
    EXPECT_EQ(View.SelectedRawLength(), 0);
    View.SelectAddressRange(0x212, 0x205);
    // 0x212 - 0x205 + 1, since both ends count.
    EXPECT_EQ(View.SelectedRawLength(), 14);
    EXPECT_TRUE(View.IsAddrVisible(0x213));
    EXPECT_FALSE(View.IsAddrVisible(0x214));
    EXPECT_EQ(View.ColumnAsString(1, TColumnType::ctOpcode), u"10111213");
    EXPECT_EQ(View.ColumnAsString(2, TColumnType::ctOpcode), u"");
}

TEST_F(TKvHexViewCoreTest, BookmarksRepaintOnlyWhenTheyChange)
{
    Attach();
    Host.ClearRecords();
    // The bookmark is already 0, so setting it again changes nothing and must not repaint.
    View.SetBookMark(2, 0);
    EXPECT_EQ(Host.FullInvalidations, 0);
    View.SetBookMark(2, 0x40);
    EXPECT_EQ(Host.FullInvalidations, 1);
    EXPECT_EQ(View.GetBookMark(2), 0x40);
}

TEST_F(TKvHexViewCoreTest, SelectionEndsCoverWholeValuesOfTheMode)
{
    Attach();
    Bind(64);
    View.SetByteViewMode(TByteViewMode::bvmHex32);
    // Address 8 is the first byte of the value at 8 to 11, so the end is moved out to 11. The
    // start is already on a value boundary.
    View.SelectAddressRange(0, 8);
    EXPECT_EQ(View.SelStart(), 0);
    EXPECT_EQ(View.SelEnd(), 11);
    const TSelectData data = View.GetSelectData(0);
    EXPECT_EQ(data.SelectStyle, TSelectStyle::ssLeftSelected);
    EXPECT_EQ(data.FirstSelectIndex, 11) << "the row's share ends at the last byte of the third value";
}

TEST_F(TKvHexViewCoreTest, ColumnsFitAskedBeforeTheWindowExistsFitWhenItIsCreated)
{
    Bind(64);
    // There is no character width to fit with yet, so the request is remembered and the default
    // width of 130 stays until Attach.
    View.FitColumnsToBestSize();
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 130);
    Attach();
    // Eight digits, two margins.
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 8 * 8 + 16);
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctDescription), 16 * 8 + 16);
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctOpcode),
        View.TextMetric()->SelectionLength(TColumnType::ctOpcode, 0, 15) + 16);
}

TEST_F(TKvHexViewCoreTest, AddressColumnFollowsTheAddressDisplay)
{
    Attach();
    Bind(64);
    View.SetAddressMode(TAddressMode::am64bit);
    // A 64-bit address shows 16 digits, and the column is fitted again without a call from the
    // test.
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 16 * 8 + 16);
    View.SetAddressViewOffsetBase(0x10);
    // Once an offset base is set, the column has to hold 34 characters.
    EXPECT_EQ(View.Header().GetColWidth(TColumnType::ctAddress), 34 * 8 + 16);
}

TEST_F(TKvHexViewCoreTest, AddressValuesFollowTheAddressModeInTheirLayout)
{
    Attach();
    Bind(64);
    View.SetByteViewMode(TByteViewMode::bvmAddress);
    View.FitColumnToBestSize(TColumnType::ctOpcode);
    // This reference is used on both sides of the mode change, so the change has to update the
    // same metric object in place.
    const TAbstractTextMetric& metric = *View.TextMetric();
    // 32-bit values: the eighth character ends a value and carries the gap after it.
    EXPECT_GT(metric.CharWidth(TColumnType::ctOpcode, 7), 8);
    const int32_t narrowValuesWidth = View.Header().GetColWidth(TColumnType::ctOpcode);

    View.SetAddressMode(TAddressMode::am64bit);
    EXPECT_EQ(metric.ValueMetric(), (TValueMetric { 16, 8 }));
    EXPECT_EQ(metric.CharWidth(TColumnType::ctOpcode, 7), 8); // now inside a 16-digit value
    EXPECT_GT(metric.CharWidth(TColumnType::ctOpcode, 15), 8);
    // Two values and one gap instead of four values and three gaps.
    EXPECT_LT(View.Header().GetColWidth(TColumnType::ctOpcode), narrowValuesWidth);
}

TEST_F(TKvHexViewCoreTest, HeaderWidthsKeepTheirMinimum)
{
    Attach();
    TCustomHexViewHeader& header = View.Header();
    header.SetColWidth(TColumnType::ctWorkSpace, 10);
    // The requested 10 is raised to the minimum column width of 32.
    EXPECT_EQ(header.GetColWidth(TColumnType::ctWorkSpace), 32);
    header.SetColWidth(TColumnType::ctNone, 50);
    // ctNone is not a real column, so the width given to it is dropped.
    EXPECT_EQ(header.GetColWidth(TColumnType::ctNone), 0);
    const int32_t width = header.Width();
    // 2 is not among the bits of 56, so this shows one more column, and it comes in at 32 pixels.
    header.SetColumns(TKvHexViewColumnTypes(uint8_t(header.Columns().Bits() | 2)));
    EXPECT_EQ(header.Width(), width + 32);
    EXPECT_EQ(View.TextBoundary().X, header.Width() + 2) << "the content width follows at once";
}

// Scaling each step rounds and cannot scale the fixed margins: twelve steps out clipped the
// address and the last hex column, and coming back left a wide empty work space. Every step
// fits the shown columns instead.
TEST_F(TKvHexViewCoreTest, FontSizeStepsFitTheColumnsAndStopAtFivePoints)
{
    using enum TColumnType;
    // The cell size follows the font height, so a height of -12 gives 8 by 16 and -16 gives 10 by
    // 21 after integer division. It has to be set before Attach, which measures the font.
    Host.CellSize = [](const TFont& f) { return TSize { -f.Height() * 2 / 3, -f.Height() * 4 / 3 }; };
    Attach();
    Bind(64);
    View.Header().SetColumns({ ctWorkSpace, ctAddress, ctOpcode, ctDescription });
    View.FitColumnsToBestSize();
    auto widths = [this] {
        std::vector<int32_t> w;
        for (TColumnType c : { ctWorkSpace, ctAddress, ctOpcode, ctDescription })
            w.push_back(View.Header().GetColWidth(c));
        return w;
    };
    const std::vector<int32_t> start = widths();
    ASSERT_EQ(View.CharWidth(), 8);

    View.ChangeFontSize(+3); // 9 pt -> 12 pt, height -16
    EXPECT_EQ(View.Font().Size(), 12);
    EXPECT_EQ(View.CharWidth(), 10);
    // Eight digits at the new width of 10 and two unscaled margins of 8 make 96.
    EXPECT_EQ(View.Header().GetColWidth(ctAddress), 8 * 10 + 2 * View.TextMargin());

    // Seven steps take 12 points down to 5, and the remaining thirteen must have no effect.
    for (int i = 0; i < 20; ++i)
        View.ChangeFontSize(-1);
    EXPECT_EQ(View.Font().Size(), 5);
    const std::vector<int32_t> zoomedOut = widths();
    // A second fit changes nothing if each step already fitted the columns.
    View.FitColumnsToBestSize();
    EXPECT_EQ(widths(), zoomedOut) << "zoomed out, every shown column already fits its content";

    for (int i = 0; i < 4; ++i)
        View.ChangeFontSize(+1);
    EXPECT_EQ(View.Font().Size(), 9);
    EXPECT_EQ(widths(), start) << "back at the first size, the first widths";
}

} // namespace
