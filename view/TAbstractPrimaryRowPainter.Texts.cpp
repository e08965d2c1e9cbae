// The texts of a row: column texts (with the OnQueryComment hook), the character counts of a
// full row, and the row laid out as one line of copied text with unselected bytes masked.
#include "view/TAbstractPrimaryRowPainter.h"

#include "view/TAbstractTextMetric.h"
#include "view/TCharEncoder.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"
#include "view/TSimplyStringBuilder.h"

#include <algorithm>
#include <utility>

namespace
{

// Digits of the address column by address width, hexadecimal and decimal.
int32_t AddressDigits(TAddressMode AMode, TAddressView AView)
{
    // Both tables are indexed by the ordinal of TAddressMode. The decimal widths fit 255, 65535
    // and 4294967295; 19 digits fit the largest signed 64-bit address.
    static constexpr int32_t hex[] = { 2, 4, 8, 16 };
    static constexpr int32_t dec[] = { 3, 5, 10, 19 };
    const auto i = static_cast<size_t>(AMode);
    return AView == TAddressView::avHex ? hex[i] : dec[i];
}

// Digits come out lowest first into buf and are then copied back in reverse behind the zero
// padding: 0x1A3F with at least 8 digits gives "00001A3F". AMinDigits never cuts a longer number.
std::u16string NumberText(uint64_t AValue, TAddressView AView, int32_t AMinDigits)
{
    // The longest case is an unsigned 64-bit value in decimal, 20 digits.
    char16_t buf[24];
    int32_t n = 0;
    const uint64_t base = AView == TAddressView::avHex ? 16 : 10;
    // The test comes last so that zero still yields one digit.
    do {
        const auto digit = unsigned(AValue % base);
        buf[n++] = char16_t(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        AValue /= base;
    } while (AValue != 0);
    std::u16string s(size_t(std::max(AMinDigits - n, 0)), u'0');
    while (n > 0)
        s.push_back(buf[--n]);
    return s;
}

constexpr char16_t Ellipsis = u'\u2026';

} // namespace

// The widest text a full row can give in the column. ColumnAsCopyText takes the largest answer of
// all painters as its cell width, so this must agree with the texts built below.
int32_t TAbstractPrimaryRowPainter::ColumnMaxCharCount(TColumnType AColumn)
{
    const int32_t bytesInRow = FOwner.BytesInRow();
    switch (AColumn) {
    case TColumnType::ctAddress: {
        const int32_t d = AddressTextDigits();
        // With an offset base the text is an offset field of d + 2 characters followed by d
        // address digits, as AddressText builds it: 18 characters for d = 8.
        return FOwner.AddressViewOffsetBase() >= 0 ? 2 * d + 2 : d;
    }
    case TColumnType::ctOpcode:
        return TextMetric().CharCount(AColumn, bytesInRow) + TextMetric().FieldCount(bytesInRow) - 1;
    case TColumnType::ctDescription:
        return TextMetric().CharCount(AColumn, bytesInRow);
    default:
        return 0;
    }
}

// The address width sets the least number of digits; data that runs past what that width shows
// gets as many as its last address needs, so no row's address is cut or runs into its offset.
int32_t TAbstractPrimaryRowPainter::AddressTextDigits()
{
    const TAddressView view = FOwner.AddressView();
    // The address of the last byte; without data it is the start address itself.
    const int64_t last = FOwner.StartAddress() + std::max<int64_t>(FOwner.GetDataStreamSize() - 1, 0);
    const auto needed = int32_t(NumberText(uint64_t(std::max<int64_t>(last, 0)), view, 1).size());
    return std::max(AddressDigits(FOwner.AddressMode(), view), needed);
}

// Puts the distance from the base in front of the address when a base is set. With base 0x1000 and
// 8 hex digits, address 0x1010 reads "+10" padded to ten characters, then "00001010"; the base's
// own row shows an arrow instead of a distance.
std::u16string TAbstractPrimaryRowPainter::AddressText()
{
    const int64_t address = FRawData.GetDataAtRowIndex(FRowIndex).Address();
    const TAddressView view = FOwner.AddressView();
    const int32_t d = AddressTextDigits();
    std::u16string number = NumberText(uint64_t(address), view, d);
    // A negative base means that no offsets are shown.
    const int64_t base = FOwner.AddressViewOffsetBase();
    if (base < 0)
        return number;
    const int64_t diff = address - base;
    std::u16string text;
    if (diff == 0) {
        text = u"==> ";
    } else {
        // The magnitude in unsigned arithmetic, so that the most negative difference has one too.
        const uint64_t magnitude = diff < 0 ? 0 - uint64_t(diff) : uint64_t(diff);
        text = diff < 0 ? u"-" : u"+";
        text += NumberText(magnitude, view, 1);
    }
    // Padding to a fixed width keeps the address digits of all rows in the same place.
    if (int32_t(text.size()) < d + 2)
        text.append(size_t(d + 2) - text.size(), u' ');
    return text + number;
}

std::u16string TAbstractPrimaryRowPainter::ColumnAsString(TColumnType AColumn)
{
    std::u16string text;
    switch (AColumn) {
    case TColumnType::ctAddress:
        text = AddressText();
        break;
    case TColumnType::ctOpcode:
    case TColumnType::ctDescription:
        // FRowBytes is a member buffer, overwritten by each call that reads a row.
        FOwner.ReadRowData(FRowIndex, FRowBytes);
        // A row without bytes returns here, before the query below, so no handler is asked about
        // it.
        if (FRowBytes.empty())
            return text;
        // In text mode the opcode column goes through the encoder as well and shows the same text
        // as the description.
        if (AColumn == TColumnType::ctDescription || ByteViewMode() == TByteViewMode::bvmText)
            text = FOwner.Encoder().EncodeBuff(FRowBytes);
        else
            text = BytesToViewText(
                FRowBytes.data(), int32_t(FRowBytes.size()), TextMetric().ValueMetric(), ByteViewMode());
        break;
    case TColumnType::ctComment:
        text = FRawData.GetDataAtRowIndex(FRowIndex).Comment();
        break;
    default:
        break;
    }
    // The text is passed by reference, so a handler can replace it. Columns that have no text of
    // their own, such as the work space, get theirs only here.
    FOwner.DoQueryComment(FRawData.GetDataAtRowIndex(FRowIndex).Address(), AColumn, text);
    return text;
}

void TAbstractPrimaryRowPainter::CopyRowAsText(TSimplyStringBuilder& ABuilder)
{
    std::u16string acc;
    for (TColumnType c : ViewColumns) {
        // The comparison relies on the enum order: the columns before ctAddress hold no copyable
        // text.
        if (c < TColumnType::ctAddress || !FOwner.Header().Columns().Contains(c))
            continue;
        std::u16string s = ColumnAsString(c);
        if (c == TColumnType::ctOpcode || c == TColumnType::ctDescription)
            s = ColumnAsCopyText(c, s);
        // Nothing before it yet: no separator, so an empty leading text leaves no trace.
        if (acc.empty()) {
            acc = std::move(s);
        } else {
            acc += u" | ";
            acc += s;
        }
    }
    // Added even when every column was empty, so each copied row yields one line.
    acc += u"\r\n";
    ABuilder.Append(std::move(acc));
}

// Lays the text out in a cell of blanks with a fixed width, showing only the selected characters
// and putting gaps where the screen has them.
std::u16string TAbstractPrimaryRowPainter::ColumnAsCopyText(TColumnType AColumn, const std::u16string& AText)
{
    int32_t width = 0;
    // The widest answer of all painters is used so that rows drawn by different painters still
    // line up.
    for (const auto& painter : FOwner.Painters())
        width = std::max(width, painter->ColumnMaxCharCount(AColumn));
    std::u16string result(size_t(width), u' ');

    // Read again here because copying does not pass through DrawRow, which sets it for painting.
    FSelData = FOwner.GetSelectData(FRowIndex);
    TAbstractTextMetric& metric = TextMetric();
    const int32_t perValue = metric.CharCount(AColumn, 1);
    // s is the 1-based position of the first character of the first selected value, e that of the
    // last character of the second. With two characters per value, a char index of 6 gives s = 7.
    const int32_t s = metric.ValueOffsetToCharIndex(AColumn, int32_t(FSelData.FirstSelectIndex)) + 1;
    const int32_t e = metric.ValueOffsetToCharIndex(AColumn, int32_t(FSelData.SecondSelectIndex)) + perValue;
    const auto len = int32_t(AText.size());
    // Characters lo..hi (1-based) of AText are shown; the others become ellipses.
    int32_t lo = 1, hi = len;
    switch (FSelData.SelectStyle) {
    case TSelectStyle::ssAllSelected:
        break;
    case TSelectStyle::ssLeftSelected:
        // Selected from the row's start through the whole value at s: with s = 7 and two
        // characters per value, 1..8 stay visible.
        hi = s + perValue - 1;
        break;
    case TSelectStyle::ssCenterSelected:
        lo = s;
        hi = e;
        break;
    case TSelectStyle::ssRightSelected:
        lo = s;
        break;
    case TSelectStyle::ssNone:
        // An unselected row still returns the full width in blanks, which keeps later columns
        // aligned.
        return result;
    }

    // count is the divisor of the remainder in the loop, so it must be above zero.
    const int32_t count = metric.InitCharCount(AColumn);
    if (count <= 0)
        return result;
    int32_t i = 1;
    int32_t prev = metric.CharWidth(AColumn, 0);
    for (int32_t p = 1; p <= len; ++p) {
        if (i <= width)
            result[size_t(i - 1)] = p >= lo && p <= hi ? AText[size_t(p - 1)] : Ellipsis;
        // An advance wider than the one before marks a gap after this character, and skipping a
        // cell leaves a blank there. Advances 8, 14, 8, 14 turn "4142" into "41 42". The remainder
        // repeats the pattern for a text longer than one row's layout.
        const int32_t w = metric.CharWidth(AColumn, (p - 1) % count);
        if (w > prev)
            ++i;
        prev = w;
        ++i;
    }
    return result;
}
