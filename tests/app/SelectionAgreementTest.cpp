// What the page shows selected is what its commands act on: for every byte view mode, every kind
// of point a selection can end on and every way of making it, the bytes painted selected, the
// selection's addresses, what Copy Bytes copies and what Fill by Zeros writes are the same bytes.
#include "app/uDataFrame.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ScratchDir.h"
#include "view/KvHexView.Actions.h"
#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TAbstractTextMetric.h"
#include "view/THexViewColorMap.h"
#include "view/TRawData.h"
#include "view/TKvHexView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace
{

// Drives a real page with synthetic mouse input over a small file and works out the selected bytes
// in four ways: from the recorded fill rectangles, from the selection's two ends, from the copied
// hex text and from the zeros a fill leaves behind. For each combination of view mode, target and
// way, Select makes the selection, and then the results of Painted, Addressed, Copied and Filled
// are compared. One page serves all combinations, so Select clears the old selection first, Filled
// undoes its write, and the cached character positions are dropped whenever the mode changes.
constexpr int64_t FileSize = 150; // ten rows of 16 bytes, the last one 6 bytes long
// The CharIndex a hit test gives for a point that is in a column but on none of its characters.
constexpr int32_t NoChar = -1;

// Never zero, so the bytes a fill wrote stand out.
std::vector<uint8_t> Content()
{
    std::vector<uint8_t> out(FileSize);
    // The high bit is set for every i: offset 5 gives 0x85, offset 127 gives 0xFF and offset 128
    // starts again at 0x80. Neighbouring bytes always differ, so a copy shifted by one byte does
    // not compare equal.
    for (int64_t i = 0; i < FileSize; ++i)
        out[size_t(i)] = uint8_t(0x80 | (i & 0x7F));
    return out;
}

// The enumerators index the array in Name, so a new one needs its text at the same position there.
enum class TTarget { Address, Value, Margin, RightOfLastValue, Text };
enum class TWay { Click, ShiftClickForward, ShiftClickBackward, DragForward, DragBackward, SameRowBack, ToShortRow };

const char* Name(TTarget A)
{
    static const char* names[] = { "address", "value", "margin", "right of the last value", "text" };
    return names[int(A)];
}

const char* Name(TWay A)
{
    static const char* names[] = { "click", "shift+click forward", "shift+click backward", "drag forward",
        "drag backward", "shift+click back in the same row", "shift+click onto the short last row" };
    return names[int(A)];
}

using TBytesSet = std::set<int64_t>;

// The page stays open for the whole test; the helpers turn a target into a client point, send the
// mouse events and read the outcome back as sets of file addresses.
class SelectionAgreementTest : public ::testing::Test
{
protected:
    SelectionAgreementTest()
    {
        Page.resize(1600, 700);
        Page.show();
        Page.OpenFile(QString::fromStdString(Path));
    }

    TKvHexView& View() { return *Page.HexView(); }

    // The middle of the row keeps the point clear of the borders with the rows above and below.
    int32_t RowMiddle(int64_t ARow) { return int32_t(View().GetRowTop(ARow)) + View().RowHeight() / 2; }

    // The first client x on row ARow whose hit test satisfies AWanted.
    std::optional<int32_t> FindX(
        int64_t ARow, const std::function<bool(const TMouseHitInfo&)>& AWanted, bool AFromRight = false)
    {
        // Asks the hit test pixel by pixel instead of computing positions, so the test relies on
        // no layout arithmetic of its own. With a width of 1000, a scan from the right tries 999,
        // 998 and so on.
        const int32_t width = Page.HexView()->ClientWidth();
        for (int32_t i = 0; i < width; ++i) {
            const int32_t x = AFromRight ? width - 1 - i : i;
            const TMouseHitInfo hit = View().GetHitInfo(x, RowMiddle(ARow), 0);
            if (hit.SelectPoint.RowIndex == ARow && !hit.OnSplitter && AWanted(hit))
                return x;
        }
        return std::nullopt;
    }

    // Every row lays its characters out alike, so each is looked up once per byte view mode.
    std::optional<int32_t> CharX(int64_t ARow, TColumnType AColumn, int32_t AChar)
    {
        // The row is left out of the key: a position found on row 1 also answers for row 4.
        const auto key = std::make_pair(AColumn, AChar);
        if (auto known = CharXs.find(key); known != CharXs.end())
            return known->second;
        const std::optional<int32_t> x = FindX(ARow, [&](const TMouseHitInfo& H) {
            return H.SelectPoint.Column == AColumn && H.SelectPoint.CharIndex == AChar;
        });
        // A miss is not kept, because the short last row may lack a character that a later lookup
        // finds on a full row.
        if (x)
            CharXs[key] = x;
        return x;
    }
    std::map<std::pair<TColumnType, int32_t>, std::optional<int32_t>> CharXs;

    // The client point of ATarget on row ARow; AValue picks the value (or text byte) meant.
    TPoint PointOf(TTarget ATarget, int64_t ARow, int32_t AValue = 1)
    {
        // Both counts depend on the byte view mode, so they are read anew for each point. With
        // three characters per value, value 1 starts at character 3.
        const int32_t charsPerValue = View().GetRowPainter(ARow)->TextMetric().ValueMetric().CharCount;
        const int32_t bytesPerValue = View().GetRowPainter(ARow)->TextMetric().ValueMetric().ByteCount;
        std::optional<int32_t> x;
        // Matches the gaps of the values column. The first one from the left is the margin, the
        // first one from the right lies beyond the last value.
        auto inValues = [](const TMouseHitInfo& H) {
            return H.SelectPoint.Column == TColumnType::ctOpcode && H.SelectPoint.CharIndex == NoChar;
        };
        switch (ATarget) {
        case TTarget::Address:
            x = FindX(ARow, [](const TMouseHitInfo& H) { return H.SelectPoint.Column == TColumnType::ctAddress; });
            break;
        case TTarget::Value:
            x = CharX(ARow, TColumnType::ctOpcode, AValue * charsPerValue);
            break;
        case TTarget::Margin:
            x = FindX(ARow, inValues);
            break;
        case TTarget::RightOfLastValue:
            x = FindX(ARow, inValues, true);
            break;
        case TTarget::Text:
            // The added 1 puts the point off a value's first byte when values are wider than one
            // byte: with 4 bytes per value, value 1 gives text byte 5, the second byte of that
            // value.
            x = CharX(ARow, TColumnType::ctDescription, AValue * bytesPerValue + 1);
            break;
        }
        // An ASSERT cannot be used in a function that returns a value, so a failed search is
        // reported and the point falls back to x 0.
        EXPECT_TRUE(x.has_value()) << Name(ATarget) << " on row " << ARow;
        // The first x found for the address column is its very edge; two pixels more put the point
        // inside.
        return { x.value_or(0) + (ATarget == TTarget::Address ? 2 : 0), RowMiddle(ARow) };
    }

    void Press(TPoint A, TShiftState AShift = 0) { View().MouseDown(TMouseButton::mbLeft, AShift | ssLeft, A.X, A.Y); }
    void Release(TPoint A) { View().MouseUp(TMouseButton::mbLeft, 0, A.X, A.Y); }
    void Click(TPoint A, TShiftState AShift = 0)
    {
        Press(A, AShift);
        Release(A);
    }
    void Drag(TPoint AFrom, TPoint ATo)
    {
        Press(AFrom);
        // A stop halfway makes the drag pass through a point between its ends, as a moving mouse
        // would, before it reaches the last one.
        View().MouseMove(ssLeft, (AFrom.X + ATo.X) / 2, (AFrom.Y + ATo.Y) / 2);
        View().MouseMove(ssLeft, ATo.X, ATo.Y);
        Release(ATo);
    }

    void Select(TTarget ATarget, TWay AWay)
    {
        // A shift+click extends what is already there, so each way has to start without the
        // selection of the previous combination.
        View().ClearSelection(false);
        switch (AWay) {
        case TWay::Click:
            return Click(PointOf(ATarget, 4));
        case TWay::ShiftClickForward:
            Click(PointOf(TTarget::Value, 1));
            return Click(PointOf(ATarget, 4), ssShift);
        case TWay::ShiftClickBackward:
            Click(PointOf(TTarget::Value, 6));
            return Click(PointOf(ATarget, 3), ssShift);
        case TWay::DragForward:
            return Drag(PointOf(TTarget::Value, 1), PointOf(ATarget, 4));
        case TWay::DragBackward:
            return Drag(PointOf(TTarget::Value, 6), PointOf(ATarget, 3));
        case TWay::SameRowBack:
            // Here the target is the anchor and value 0 of the same row is the end, the reverse of
            // the other shift+click ways.
            Click(PointOf(ATarget, 4));
            return Click(PointOf(TTarget::Value, 4, 0), ssShift);
        case TWay::ToShortRow:
            Click(PointOf(TTarget::Value, 7));
            // Row 9 holds only addresses 144 to 149. Value 0 is asked for because with 8-byte
            // values, for example, value 1 would start past those 6 bytes.
            return Click(PointOf(ATarget, 9, 0), ssShift);
        }
    }

    // The bytes whose values are painted in the selection colour, in the values and the text column.
    TBytesSet Painted(TColumnType AColumn)
    {
        RecordingCanvas canvas(TRect { 0, 0, 1600, 700 });
        View().Paint(canvas);
        const THexViewColorMap& map = View().ColorMap();
        // The selection colour depends on the focus, so the matching one is looked up at the time
        // of painting.
        const TColor color = View().Focused() ? map.SelectColor() : map.SelectInactiveColor();
        TBytesSet out;
        for (int64_t row = 0; row < View().RawData().Count(); ++row) {
            const TValueMetric vm = View().GetRowPainter(row)->TextMetric().ValueMetric();
            const int64_t length = View().RawData().GetDataAtRowIndex(row).RawLength();
            const int32_t y = RowMiddle(row);
            for (int64_t first = 0; first < length; first += vm.ByteCount) {
                // The values column has CharCount characters per value, the text column one per
                // byte. With 4-byte values, first = 8 is value 2, at character 2 * CharCount, but
                // character 8 of the text.
                const int32_t ch
                    = AColumn == TColumnType::ctOpcode ? int32_t(first / vm.ByteCount) * vm.CharCount : int32_t(first);
                // A value whose character cannot be found counts as not painted, so the comparison
                // fails if that value is addressed.
                const std::optional<int32_t> x = CharX(row, AColumn, ch);
                if (!x)
                    continue;
                bool selected = false;
                for (const TCanvasRecord* r : canvas.OpsOf(TCanvasOp::FillRect))
                    selected = selected
                        || (r->Brush.Color == color && r->Rect.Left <= *x && *x < r->Rect.Right && r->Rect.Top <= y
                            && y < r->Rect.Bottom);
                // The last value of a row may be cut short: in row 9 with 4-byte values, the one
                // at 4 yields bytes 4 and 5 only, addresses 148 and 149.
                for (int64_t b = first; selected && b < std::min(first + vm.ByteCount, length); ++b)
                    out.insert(row * 16 + b);
            }
        }
        return out;
    }

    TBytesSet Addressed()
    {
        TBytesSet out;
        // A selection made backwards can have its start above its end, hence the min and max. Both
        // ends are included, and a negative lower end gives an empty set.
        const int64_t lo = std::min(View().SelStart(), View().SelEnd());
        const int64_t hi = std::max(View().SelStart(), View().SelEnd());
        for (int64_t a = lo; lo >= 0 && a <= hi; ++a)
            out.insert(a);
        return out;
    }

    // The content of the addressed bytes, in order.
    std::vector<uint8_t> ContentOf(const TBytesSet& AAddresses)
    {
        const std::vector<uint8_t> all = Content();
        std::vector<uint8_t> out;
        // The set iterates in ascending order, which is the order the copied bytes are expected
        // in.
        for (int64_t a : AAddresses)
            out.push_back(all[size_t(a)]);
        return out;
    }

    // What Copy Bytes puts on the clipboard, read back as bytes.
    std::vector<uint8_t> Copied()
    {
        std::u16string text;
        if (!SelectionCopyText(View(), TCopyStyle::csBytes, text))
            return {};
        std::string digits;
        // Only hex digits are kept, so separators and line breaks do not matter: "80 81" becomes
        // "8081" and then the bytes 0x80 and 0x81. The test against 0x80 keeps wider characters
        // away from isxdigit, which is undefined for values outside its range.
        for (char16_t c : text)
            if (c < 0x80 && std::isxdigit(int(c)))
                digits += char(c);
        std::vector<uint8_t> out;
        for (size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
        return out;
    }

    TBytesSet Filled()
    {
        // The stream is read between the fill and the undo: earlier it would show no zeros, and
        // without the undo the next combination would start from changed content.
        Page.FillZeros();
        std::vector<uint8_t> shown(FileSize);
        View().DataStream()->SetPosition(0);
        View().DataStream()->ReadBuffer(shown.data(), FileSize);
        Page.Undo();
        TBytesSet out;
        for (int64_t i = 0; i < FileSize; ++i)
            if (shown[size_t(i)] == 0)
                out.insert(i);
        return out;
    }

    // The order of these members matters: Path writes its file into Dir, and on destruction Page
    // goes first, while the directory still exists.
    ScratchDir Dir;
    std::string Path = Dir.Write("sel.bin", Content());
    TPageFrame Page;
};

} // namespace

TEST_F(SelectionAgreementTest, PaintedAddressedCopiedAndFilledBytesAreTheSame)
{
    for (int mode = 0; mode <= int(TByteViewMode::bvmAddress); ++mode) {
        View().SetByteViewMode(TByteViewMode(mode));
        View().FitColumnsToBestSize(); // every value on screen, as the window shows them
        // The cached positions belong to the previous mode's characters and column widths.
        CharXs.clear();
        for (TTarget target :
            { TTarget::Address, TTarget::Value, TTarget::Margin, TTarget::RightOfLastValue, TTarget::Text }) {
            for (TWay way : { TWay::Click, TWay::ShiftClickForward, TWay::ShiftClickBackward, TWay::DragForward,
                     TWay::DragBackward, TWay::SameRowBack, TWay::ToShortRow }) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << Name(target) << ", " << Name(way));
                Select(target, way);
                const TBytesSet addressed = Addressed();
                // Stops here on an empty selection, since four empty results would agree without
                // proving anything and rbegin needs an element.
                ASSERT_FALSE(addressed.empty());
                EXPECT_LE(*addressed.rbegin(), FileSize - 1) << "the selection ends inside the data";
                EXPECT_EQ(Painted(TColumnType::ctOpcode), addressed);
                EXPECT_EQ(Painted(TColumnType::ctDescription), addressed);
                EXPECT_EQ(Copied(), ContentOf(addressed));
                EXPECT_EQ(Filled(), addressed);
            }
        }
    }
}
