// Copy formats of a selection and the copy actions.
#include "view/KvHexView.Actions.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TCustomHexViewHeader.h"
#include "view/TKvCustomHexView.h"
#include "view/TRawData.h"
#include "view/TSimplyStringBuilder.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace
{

// ArrayTail spells this same break out on its own, and the length formulas count it as two
// characters, so a change here has to reach those places too.
constexpr const char16_t* CRLF = u"\r\n";
// Used both to size the text and to place its line breaks; the two must agree, because the text is
// written into a buffer of exactly the computed length.
constexpr int32_t ArrayEntriesPerLine = 14;
constexpr int32_t AsmEntriesPerLine = 8;

std::u16string Decimal(int64_t AValue)
{
    return FromUtf8(std::to_string(AValue));
}

struct TStyleDefaults {
    const char16_t* Caption;
    const char16_t* Hint;
    TShortCut ShortCut;
};

// Indexed by TCopyStyle.
constexpr std::array<TStyleDefaults, 6> StyleDefaults = { {
    { u"Copy as Text", u"Copy selected data as text", TShortCut(scCtrl | 'C') },
    { u"Copy Address", u"Copy Address", 0 },
    { u"Copy Bytes", u"Copy selected data as bytes", 0 },
    { u"Copy Pas", u"Copy selected data as Pascal array", 0 },
    { u"Copy C++", u"Copy selected data as C array", 0 },
    { u"Copy Asm", u"Copy selected data as Assembler opcodes (DB 0x...)", 0 },
} };

// The style is used as an index without a range check, so a new TCopyStyle needs its own row at
// the matching place in the table.
const TStyleDefaults& DefaultsOf(TCopyStyle AStyle)
{
    return StyleDefaults[size_t(AStyle)];
}

// Gives null when Target is null or does not implement the copy interface; the callers test for
// that.
IHexViewCopyAction* CopyInterfaceOf(TObject* Target)
{
    return dynamic_cast<IHexViewCopyAction*>(Target);
}

// The first and last selected byte index of a row of ASize bytes; first > last when none.
void SelectedIndexes(int64_t ASize, const TSelectData& ASel, int64_t& AFirst, int64_t& ALast)
{
    // The range starts out as 0..-1, which is empty, so ssNone can return at once and still give
    // first > last.
    AFirst = 0;
    ALast = -1;
    switch (ASel.SelectStyle) {
    case TSelectStyle::ssNone:
        return;
    case TSelectStyle::ssAllSelected:
        ALast = ASize - 1;
        break;
    // FirstSelectIndex is the last selected byte in this style, but the first one in the centre
    // and right styles.
    case TSelectStyle::ssLeftSelected:
        ALast = ASel.FirstSelectIndex;
        break;
    case TSelectStyle::ssCenterSelected:
        AFirst = ASel.FirstSelectIndex;
        ALast = ASel.SecondSelectIndex;
        break;
    case TSelectStyle::ssRightSelected:
        AFirst = ASel.FirstSelectIndex;
        ALast = ASize - 1;
        break;
    }
    // Keeps the range inside the row: with 16 bytes, a centre selection of 3..20 becomes 3..15. A
    // row of 0 bytes ends with ALast = -1, which stays empty.
    AFirst = std::max<int64_t>(AFirst, 0);
    ALast = std::min(ALast, ASize - 1);
}

// The selected bytes of the rows AFirstRow..ALastRow: rows follow each other in the stream, so
// they are one run, found from the two end rows alone without reading anything.
struct TByteRun {
    int64_t Offset = 0;
    int64_t Count = 0;
};

// The start comes from the first row and the end from the last. With 16-byte rows, a selection
// from index 4 of the row at offset 0 to index 7 of the row at offset 32 gives begin 4, end 40 and
// Count 36.
TByteRun SelectedRun(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow)
{
    int64_t first, last, unused;
    TRawData& firstRow = AView.RawData().GetDataAtRowIndex(AFirstRow);
    // Length and offset are copied out before the last row is fetched, so the result does not
    // depend on firstRow still describing the same row afterwards.
    const int64_t firstLen = firstRow.RawLength();
    const int64_t firstOffset = firstRow.DataOffset();
    SelectedIndexes(firstLen, AView.GetSelectData(AFirstRow), first, unused);
    TRawData& lastRow = AView.RawData().GetDataAtRowIndex(ALastRow);
    const int64_t lastLen = lastRow.RawLength();
    const int64_t lastOffset = lastRow.DataOffset();
    SelectedIndexes(lastLen, AView.GetSelectData(ALastRow), unused, last);
    if (firstLen <= 0)
        return {};
    const int64_t begin = firstOffset + first;
    // A last row without bytes lies past the data: the run ends with the data.
    const int64_t end = lastLen > 0 ? lastOffset + last + 1 : AView.DataStream()->Size();
    // A last row with bytes but no selection has last = -1, which puts end at that row's own
    // offset; the maximum keeps Count from going below zero.
    return { begin, std::max<int64_t>(end - begin, 0) };
}

// A comma goes in wherever the digits still to come are a multiple of three: for 1234567 that is
// before the 2 (six left) and before the 5 (three left), giving 1,234,567.
std::string Grouped(int64_t AValue)
{
    std::string digits = std::to_string(AValue), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The default serves csAsmOpcodes; the address copy does not refuse through the functions below,
// so it has no wording here.
const char* StyleWords(TCopyStyle AStyle)
{
    switch (AStyle) {
    case TCopyStyle::csAsText:
        return "text";
    case TCopyStyle::csBytes:
        return "bytes";
    case TCopyStyle::csPascal:
        return "a Pascal array";
    case TCopyStyle::csCpp:
        return "a C array";
    default:
        return "assembler opcodes";
    }
}

// AHow stands directly before the number and brings its own trailing blank: empty for an exact
// length, "at least " for an estimate, "more than " when the limit is met part way.
[[noreturn]] void RefuseTooLong(TCopyStyle AStyle, int64_t ASelected, int64_t ALength, const char* AHow)
{
    throw Exception(Format("Cannot copy %s (%s bytes) as %s: the text would be %s%s characters long, and a copy "
                           "holds at most %s.",
        FormatByteSize(ASelected).c_str(), Grouped(ASelected).c_str(), StyleWords(AStyle), AHow,
        Grouped(ALength).c_str(), Grouped(MaxCopyLength).c_str()));
}

// Thrown from inside the bad_alloc handlers, so the caller gets a readable message, while the
// TPreparedCopy in CopySelected still drops the partly built text as the stack unwinds.
[[noreturn]] void RefuseNoMemory(TCopyStyle AStyle, int64_t ASelected)
{
    throw Exception(
        Format("Not enough memory to copy %s as %s.", FormatByteSize(ASelected).c_str(), StyleWords(AStyle)));
}

// How often a long copy reports: every this many bytes.
constexpr int64_t CopyBlockSize = 1024 * 1024;

// Reads the bytes ABegin..AEnd of ARun (offsets within it) a block at a time and hands each to
// AUse.
template <class TUse>
void ReadRun(TKvCustomHexView& AView, const TByteRun& ARun, int64_t ABegin, int64_t AEnd, std::vector<uint8_t>& ABlock,
    const TUse& AUse)
{
    // ABlock must not be empty when there is something to read: n would be 0 and the loop would
    // not advance. Callers size it from a Count above zero, or pass an empty range.
    for (int64_t done = ABegin; done < AEnd;) {
        const int64_t n = std::min<int64_t>(int64_t(ABlock.size()), AEnd - done);
        // The position is set again for every block, so the read does not depend on where an
        // earlier read or a callback left the stream.
        AView.DataStream()->Seek(ARun.Offset + done, TSeekOrigin::soBeginning);
        AView.DataStream()->ReadBuffer(ABlock.data(), n);
        AUse(ABlock.data(), n, done);
        done += n;
    }
}

// Reads the whole of ARun a block at a time into AUse, reporting before every block but the
// first (the caller reports the start); false when AProgress stopped it.
template <class TUse>
bool ReadRunReporting(
    TKvCustomHexView& AView, const TByteRun& ARun, const TCopyProgressFunc& AProgress, const TUse& AUse)
{
    std::vector<uint8_t> block(size_t(std::min(ARun.Count, CopyBlockSize)));
    // For a run of 2.5 MiB the reports come at 1 MiB and 2 MiB, and the last block read is the
    // remaining half. An empty AProgress means the copy runs through without reports.
    for (int64_t done = 0; done < ARun.Count; done += CopyBlockSize) {
        if (done > 0 && AProgress && !AProgress(done, ARun.Count))
            return false;
        ReadRun(AView, ARun, done, std::min(done + CopyBlockSize, ARun.Count), block, AUse);
    }
    return true;
}

// The byte formats: the text is sized once, written in place block by block, and is itself
// where the bytes are read back from.
bool BytesAsText(TKvCustomHexView& AView, TCopyStyle AStyle, int64_t AFirstRow, int64_t ALastRow,
    IClipboard& AClipboard, const TCopyProgressFunc& AProgress)
{
    const TByteRun run = SelectedRun(AView, AFirstRow, ALastRow);
    if (run.Count <= 0)
        return false;
    // Constructing the writer only builds the head and computes the length, so the limit can be
    // tested before any large text is allocated.
    TByteTextWriter writer(AStyle, run.Count);
    if (run.Count > MaxCopyLength || writer.Length() > MaxCopyLength)
        RefuseTooLong(AStyle, run.Count, writer.Length(), "");
    // The first report comes before the text is sized: from here on the window is looked after.
    if (AProgress && !AProgress(0, run.Count))
        return false;
    try {
        // The writer keeps this raw pointer through Put and Finish, so the clipboard's text must
        // not be resized again until Finish has run.
        writer.Start(AClipboard.ResizeText(writer.Length()));
        // Stopping here leaves a half-written text that was never published; CopySelected's guard
        // discards it.
        if (!ReadRunReporting(AView, run, AProgress,
                [&](const uint8_t* ABytes, int64_t ACount, int64_t) { writer.Put(ABytes, ACount); }))
            return false;
    } catch (const std::bad_alloc&) {
        RefuseNoMemory(AStyle, run.Count);
    }
    // The closing characters go into the prepared text and therefore have to be written before
    // Publish hands that text over.
    writer.Finish();
    // No second copy of the bytes is kept: style and count are enough for ReadBack to recover them
    // from the text.
    AClipboard.Publish({ TCopiedBytesSource::cbsInText, AStyle, run.Count });
    return true;
}

// The characters a line of a full row takes at least: the address, value and text columns at
// their widths, the separators and the line break. A comment column only adds to it.
int64_t RowLineLength(TKvCustomHexView& AView)
{
    // Starts with the 2 characters of the line break; each gap between columns adds 3. Columns of
    // 8, 47 and 16 characters give 2 + 71 + 6 = 79.
    int64_t len = 2, columns = 0;
    for (TColumnType c : { TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription }) {
        if (!AView.Header().Columns().Contains(c))
            continue;
        int32_t width = 0;
        // Painters are chosen per row, so the widest answer among them stands for the column.
        for (const auto& painter : AView.Painters())
            width = std::max(width, painter->ColumnMaxCharCount(c));
        len += width;
        ++columns;
    }
    return len + 3 * std::max<int64_t>(columns - 1, 0);
}

// Rows between two progress reports, and also between two catch-up reads of the bytes. With 16
// bytes a row this is 1 MiB at a time.
constexpr int64_t RowsPerReport = 65536;

// The text copy of rows AFirstRow..ALastRow, written in place into the clipboard's text, sized
// for full rows first; a comment column can only make it grow. The selected bytes are read
// beside it, a block of rows at a time, into the clipboard's bytes.
class TRowsCopy
{
public:
    // The byte run is worked out once here, while the row texts are fetched later from the view,
    // so selection and data have to stay unchanged until Run returns.
    TRowsCopy(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow, IClipboard& AClipboard)
        : FView(AView)
        , FFirstRow(AFirstRow)
        , FLastRow(ALastRow)
        , FClipboard(AClipboard)
        , FRun(SelectedRun(AView, AFirstRow, ALastRow))
        , FSelected(AView.SelectedRawLength())
    {
    }

    bool Run(const TCopyProgressFunc& AProgress)
    {
        // Counts the first and last row as full even if only part of them is selected: 1,000 rows
        // of 79 characters give 79,000. An impossible copy is thus refused before anything is
        // allocated.
        const int64_t estimate = (FLastRow - FFirstRow + 1) * RowLineLength(FView);
        if (estimate > MaxCopyLength)
            RefuseTooLong(TCopyStyle::csAsText, FSelected, estimate, "at least ");
        if (AProgress && !AProgress(0, FRun.Count))
            return false;
        try {
            Grow(estimate);
            if (FRun.Count > 0) {
                // Must come before the first PutBytes, which writes into this storage by offset
                // and does not enlarge it.
                FClipboard.ReserveBytes(FRun.Count);
                FBlock.resize(size_t(std::min(FRun.Count, CopyBlockSize)));
            }
            for (int64_t r = FFirstRow; r <= FLastRow; ++r) {
                // The first row is left out because the report of 0 has already been made. Bytes
                // are brought up to row r before reporting, so the reported figure matches the
                // rows written so far.
                if (r > FFirstRow && (r - FFirstRow) % RowsPerReport == 0) {
                    ReadBytesBefore(r);
                    if (AProgress && !AProgress(FBytesDone, FRun.Count))
                        return false;
                }
                AppendRow(r);
            }
            // A row index past the last one asks for everything left in the run, including the
            // selected part of the last row.
            ReadBytesBefore(FLastRow + 1);
            // Cuts off the reserved but unwritten tail, which would otherwise be published as part
            // of the text.
            FClipboard.ResizeText(FLength);
        } catch (const std::bad_alloc&) {
            RefuseNoMemory(TCopyStyle::csAsText, FSelected);
        }
        // Rows without any bytes still publish their text, only with cbsNone in place of held
        // bytes.
        FClipboard.Publish({ FRun.Count > 0 ? TCopiedBytesSource::cbsHeld : TCopiedBytesSource::cbsNone,
            TCopyStyle::csAsText, FRun.Count });
        return true;
    }

private:
    // Resizing may move the text, so FText is taken anew each time. What was already written has
    // to survive the call, since only the rows after FLength are written afterwards.
    void Grow(int64_t ACapacity)
    {
        FCapacity = ACapacity;
        FText = FClipboard.ResizeText(ACapacity);
    }

    void AppendRow(int64_t ARow)
    {
        // One builder is reused for all rows. A row without a painter still contributes an empty
        // line, so the line count matches the row count.
        FLine.Clear();
        if (TAbstractPrimaryRowPainter* painter = FView.GetRowPainter(ARow))
            painter->CopyRowAsText(FLine);
        else
            FLine.Append(CRLF);
        const int64_t need = FLength + FLine.Length();
        // Tested before the line is written, which also guarantees that the capped growth below is
        // large enough for it.
        if (need > MaxCopyLength)
            RefuseTooLong(TCopyStyle::csAsText, FSelected, need, "more than ");
        // Growing by at least a quarter keeps reallocations few: from a capacity of 1,000, a need
        // of 1,010 gives 1,250, while a need of 1,400 gives exactly 1,400.
        if (need > FCapacity)
            Grow(std::min(std::max(need, FCapacity + FCapacity / 4), MaxCopyLength));
        FLine.WriteTo(FText + FLength);
        FLength = need;
    }

    // The selected bytes up to the start of row ARow (to the end of the run past the last row).
    void ReadBytesBefore(int64_t ARow)
    {
        int64_t end = FRun.Count;
        // The row's stream offset is turned into an offset within the run: for a run starting at
        // 4, a row at 32 means 28 bytes come before it.
        if (ARow <= FLastRow)
            end = std::clamp<int64_t>(
                FView.RawData().GetDataAtRowIndex(ARow).DataOffset() - FRun.Offset, 0, FRun.Count);
        // Nothing new to read. For an empty run this also keeps ReadRun away from FBlock, which
        // was never sized.
        if (end <= FBytesDone)
            return;
        ReadRun(FView, FRun, FBytesDone, end, FBlock,
            [this](const uint8_t* ABytes, int64_t ACount, int64_t AAt) { FClipboard.PutBytes(AAt, ABytes, ACount); });
        FBytesDone = end;
    }

    TKvCustomHexView& FView;
    int64_t FFirstRow, FLastRow;
    IClipboard& FClipboard;
    TByteRun FRun;
    // Used only for the size named in the refusal messages; the copying itself goes by FRun.Count.
    int64_t FSelected;
    TSimplyStringBuilder FLine;
    // Points into the clipboard's prepared text and goes stale with every ResizeText, so it is set
    // only in Grow.
    char16_t* FText = nullptr;
    int64_t FLength = 0, FCapacity = 0;
    // Bytes of the run already handed to the clipboard; the next read starts here, so it only ever
    // rises.
    int64_t FBytesDone = 0;
    std::vector<uint8_t> FBlock;
};

// The address as the address column shows it, with the selected bytes beside it while they are
// few enough to hold.
bool AddressAsText(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow, IClipboard& AClipboard,
    const TCopyProgressFunc& AProgress)
{
    // The address is that of the selected row, which need not be AFirstRow. Without a painter for
    // it nothing is published.
    TAbstractPrimaryRowPainter* painter = AView.GetRowPainter(AView.SelectedRowIndex());
    if (!painter)
        return false;
    const std::u16string text = painter->ColumnAsString(TColumnType::ctAddress);
    std::copy(text.begin(), text.end(), AClipboard.ResizeText(int64_t(text.size())));
    // Without a stream the address can still be copied, just with no bytes beside it.
    const TByteRun run = AView.DataStream() ? SelectedRun(AView, AFirstRow, ALastRow) : TByteRun {};
    // Too many bytes do not make the copy fail: the address is published alone, without a progress
    // report.
    if (run.Count <= 0 || run.Count > MaxAddressCopyBytes) {
        AClipboard.Publish({});
        return true;
    }
    // Stopping here or during the read drops the address text as well, since nothing has been
    // published yet.
    if (AProgress && !AProgress(0, run.Count))
        return false;
    AClipboard.ReserveBytes(run.Count);
    if (!ReadRunReporting(AView, run, AProgress,
            [&](const uint8_t* ABytes, int64_t ACount, int64_t AAt) { AClipboard.PutBytes(AAt, ABytes, ACount); }))
        return false;
    AClipboard.Publish({ TCopiedBytesSource::cbsHeld, TCopyStyle::csAddress, run.Count });
    return true;
}

// Whatever was prepared and not published is dropped, also when the copy fails.
class TPreparedCopy
{
public:
    explicit TPreparedCopy(IClipboard& AClipboard)
        : FClipboard(AClipboard)
    {
    }
    // After a successful Publish this finds nothing left to drop in TMemoryClipboard, so it can
    // run on every way out.
    ~TPreparedCopy() { FClipboard.Discard(); }
    TPreparedCopy(const TPreparedCopy&) = delete;
    TPreparedCopy& operator=(const TPreparedCopy&) = delete;

private:
    IClipboard& FClipboard;
};

} // namespace

// ---- byte formats ----------------------------------------------------------------------------

namespace
{

// Characters of the entries of N bytes in the array styles: APrefix and two digits each, ", "
// between two, and a line break with four blanks after every 14th.
int64_t ArrayEntriesLength(int64_t N, int64_t APrefix)
{
    // For 15 entries with a two-character prefix: 15 * 4 + 14 * 2 + 1 * 6 = 94. With exactly 14
    // entries the break after the last one is counted too, because After writes it.
    return N * (APrefix + 2) + std::max<int64_t>(N - 1, 0) * 2 + N / ArrayEntriesPerLine * 6;
}

std::u16string WriteAll(TCopyStyle AStyle, const uint8_t* ABytes, int32_t ACount)
{
    TByteTextWriter writer(AStyle, ACount);
    std::u16string text;
    writer.Start(text);
    writer.Put(ABytes, ACount);
    writer.Finish();
    return text;
}

} // namespace

// FLength must equal what Start, Put and Finish write together, to the character: the text is
// sized from it and then filled without bounds checks. Any change to Before, After, the head or
// the closing needs the same change here.
TByteTextWriter::TByteTextWriter(TCopyStyle AStyle, int64_t ACount)
    : FStyle(AStyle)
    , FCount(ACount)
{
    const int64_t n = ACount;
    switch (AStyle) {
    case TCopyStyle::csCpp:
        FHead = u"unsigned char buffer[" + Decimal(n) + u"] = {" + CRLF + u"    ";
        // The final 2 is the closing "};", just as the Pascal length ends with ");".
        FLength = int64_t(FHead.size()) + ArrayEntriesLength(n, 2) + 2;
        break;
    case TCopyStyle::csPascal:
        FHead = std::u16string(u"const") + CRLF + u"  Buffer: array[0.." + Decimal(n - 1) + u"] of Byte = (" + CRLF
            + u"    ";
        FLength = int64_t(FHead.size()) + ArrayEntriesLength(n, 1) + 2;
        break;
    case TCopyStyle::csAsmOpcodes: {
        FHead = std::u16string(u"  asm") + CRLF;
        // Rounded up, so a part line counts as a line. Nine bytes make 2 lines: 2 * 10 + 7 * 5 + 1
        // * 2 + 8 = 65 characters after the head.
        const int64_t lines = (n + AsmEntriesPerLine - 1) / AsmEntriesPerLine;
        // "    db $HH" opens a line, ", $HH" follows; a break after every 8th; CRLF "  end;".
        FLength = int64_t(FHead.size()) + lines * 10 + (n - lines) * 5 + n / AsmEntriesPerLine * 2 + 8;
        break;
    }
    default:
        FLength = 2 * n;
        break;
    }
}

// AText must have room for Length() characters. Resetting the index lets the same writer start
// over on another text.
void TByteTextWriter::Start(char16_t* AText)
{
    FOut = AText;
    FIndex = 0;
    Write(FHead);
}

void TByteTextWriter::Start(std::u16string& AText)
{
    AText.resize(size_t(FLength));
    Start(AText.data());
}

void TByteTextWriter::Write(std::u16string_view AText)
{
    // Moves FOut past what it wrote, so successive pieces join up without a separate position.
    FOut = std::copy(AText.begin(), AText.end(), FOut);
}

// Depends on the index alone, never on byte values; ReadBack relies on this to find the digits
// again.
std::u16string_view TByteTextWriter::Before(int64_t AIndex) const
{
    switch (FStyle) {
    case TCopyStyle::csCpp:
        return u"0x";
    case TCopyStyle::csPascal:
        return u"$";
    case TCopyStyle::csAsmOpcodes:
        return AIndex % AsmEntriesPerLine == 0 ? u"    db $" : u", $";
    default:
        return {};
    }
}

std::u16string_view TByteTextWriter::After(int64_t AIndex) const
{
    // ", " between two entries, a line break with the next line's indent after every 14th.
    static constexpr std::u16string_view ArrayTail = u", \r\n    ";
    switch (FStyle) {
    case TCopyStyle::csCpp:
    case TCopyStyle::csPascal: {
        const bool comma = AIndex + 1 < FCount;
        const bool lineEnd = (AIndex + 1) % ArrayEntriesPerLine == 0;
        // Picks a part of ", " plus break. Of 15 entries, index 0 gets ", ", index 13 the whole
        // tail and index 14 nothing. Of 14 entries, index 13 gets the break without the comma.
        return ArrayTail.substr(comma ? 0 : 2, lineEnd ? std::u16string_view::npos : (comma ? 2 : 0));
    }
    case TCopyStyle::csAsmOpcodes:
        return (AIndex + 1) % AsmEntriesPerLine == 0 ? std::u16string_view(CRLF) : std::u16string_view();
    default:
        return {};
    }
}

// May be called once per block: FIndex carries on between calls. A 1 MiB block leaves 4 entries
// over after full lines of 14, so the next block has to continue in the middle of a line.
void TByteTextWriter::Put(const uint8_t* ABytes, int64_t ACount)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    if (FStyle == TCopyStyle::csBytes) {
        // The one style that is only digits: no pieces to look up around them.
        for (int64_t k = 0; k < ACount; ++k) {
            *FOut++ = Digits[ABytes[k] >> 4];
            *FOut++ = Digits[ABytes[k] & 0x0F];
        }
        FIndex += ACount;
        return;
    }
    for (int64_t k = 0; k < ACount; ++k, ++FIndex) {
        Write(Before(FIndex));
        *FOut++ = Digits[ABytes[k] >> 4];
        *FOut++ = Digits[ABytes[k] & 0x0F];
        Write(After(FIndex));
    }
}

// Adds only the closing characters. The bytes passed to Put must add up to FCount by now, or the
// text would not end at FLength.
void TByteTextWriter::Finish()
{
    switch (FStyle) {
    case TCopyStyle::csCpp:
        Write(u"};");
        break;
    case TCopyStyle::csPascal:
        Write(u");");
        break;
    case TCopyStyle::csAsmOpcodes:
        Write(CRLF);
        Write(u"  end;");
        break;
    default:
        break;
    }
}

// Separators are skipped by length and not compared; only total length, head and digits are
// checked. ABytes needs room for FCount bytes and may be partly filled when the result is false.
bool TByteTextWriter::ReadBack(std::u16string_view AText, uint8_t* ABytes) const
{
    // The exact length match is what keeps every index used in the loop inside AText.
    if (int64_t(AText.size()) != FLength || AText.substr(0, FHead.size()) != FHead)
        return false;
    size_t at = FHead.size();
    for (int64_t i = 0; i < FCount; ++i) {
        // In the C style the digits of entry 0 lie 2 characters after the head and those of entry
        // 1 lie 8 after it: 2 digits, ", " and another "0x" further on.
        at += Before(i).size();
        const int hi = HexDigitValue(AText[at]), lo = HexDigitValue(AText[at + 1]);
        if (hi < 0 || lo < 0)
            return false;
        ABytes[i] = uint8_t(hi << 4 | lo);
        at += 2 + After(i).size();
    }
    return true;
}

// Builds the whole text in one go, without the length limit and progress reports of CopySelected.
std::u16string BytesToCharArrayText(const uint8_t* ABytes, int32_t ACount)
{
    return WriteAll(TCopyStyle::csCpp, ABytes, ACount);
}

std::u16string BytesToConstArrayText(const uint8_t* ABytes, int32_t ACount)
{
    return WriteAll(TCopyStyle::csPascal, ABytes, ACount);
}

std::u16string BytesToAsmText(const uint8_t* ABytes, int32_t ACount)
{
    return WriteAll(TCopyStyle::csAsmOpcodes, ABytes, ACount);
}

// ---- copying a selection ---------------------------------------------------------------------

void CopySelected(
    TKvCustomHexView& AView, TCopyStyle AStyle, IClipboard& AClipboard, const TCopyProgressFunc& AProgress)
{
    // A negative row at either end means there is nothing to copy; the clipboard is left
    // untouched.
    const int64_t a = AView.SelStartPoint().RowIndex;
    const int64_t b = AView.SelEndPoint().RowIndex;
    if (a < 0 || b < 0)
        return;
    // The end point may lie above the start point, while everything below expects rows in
    // ascending order.
    const int64_t first = std::min(a, b), last = std::max(a, b);
    // Set up before anything is prepared, so a stopped copy, an early return and an exception all
    // end in Discard.
    TPreparedCopy prepared(AClipboard);
    switch (AStyle) {
    case TCopyStyle::csAddress:
        // The results of the copy functions are not used here; whether a copy took place shows
        // only in whether Publish was called.
        AddressAsText(AView, first, last, AClipboard, AProgress);
        break;
    case TCopyStyle::csAsText:
        TRowsCopy(AView, first, last, AClipboard).Run(AProgress);
        break;
    default:
        // Only the byte formats insist on a stream, since their text consists of nothing but its
        // bytes.
        if (!AView.DataStream())
            throw Exception("DataStream = nil");
        BytesAsText(AView, AStyle, first, last, AClipboard, AProgress);
        break;
    }
}

// Takes the same path as a real copy and tells success by the number of publications. No
// selection, no bytes and a stopped copy all give false and leave AText alone; a refused copy
// arrives as an exception.
bool SelectionCopyText(
    TKvCustomHexView& AView, TCopyStyle AStyle, std::u16string& AText, const TCopyProgressFunc& AProgress)
{
    TMemoryClipboard clipboard;
    CopySelected(AView, AStyle, clipboard, AProgress);
    if (clipboard.Writes == 0)
        return false;
    AText = std::move(clipboard.Text);
    return true;
}

// ---- clipboards ------------------------------------------------------------------------------

void IClipboard::SetText(std::u16string_view AText, const TCopiedBytes& ABytes)
{
    // AText must not point into the prepared text, which ResizeText may move. Bytes announced as
    // held must have been put in beforehand.
    std::copy(AText.begin(), AText.end(), ResizeText(int64_t(AText.size())));
    Publish(ABytes);
}

char16_t* TMemoryClipboard::ResizeText(int64_t ALength)
{
    // Keeps the characters already there up to the new length, which a growing row copy needs, but
    // makes pointers from earlier calls invalid.
    FText.resize(size_t(ALength));
    return FText.data();
}

void TMemoryClipboard::ReserveBytes(int64_t ALength)
{
    // Really resizes instead of just setting capacity aside, because PutBytes copies onto existing
    // elements.
    FBytes.resize(size_t(ALength));
}

void TMemoryClipboard::PutBytes(int64_t AAt, const uint8_t* ABytes, int64_t ACount)
{
    std::copy(ABytes, ABytes + ACount, FBytes.begin() + AAt);
}

void TMemoryClipboard::Publish(const TCopiedBytes& ABytes)
{
    // Earlier published content is replaced only here, so a copy that fails or is stopped leaves
    // it as it was.
    Text = std::move(FText);
    FHeld = std::move(FBytes);
    Bytes = ABytes;
    ++Writes;
    // Moved-from containers are in an unspecified state; clearing them makes the next copy start
    // empty.
    Discard();
}

void TMemoryClipboard::Discard()
{
    FText.clear();
    FBytes.clear();
}

// Held bytes are returned as they are, bytes in the text are parsed back out of it. The result is
// empty when there are none or the text no longer matches its style and count.
std::vector<uint8_t> TMemoryClipboard::PublishedBytes() const
{
    std::vector<uint8_t> bytes;
    if (Bytes.Source == TCopiedBytesSource::cbsHeld)
        bytes = FHeld;
    if (Bytes.Source == TCopiedBytesSource::cbsInText) {
        bytes.resize(size_t(Bytes.Count));
        if (!TByteTextWriter(Bytes.Style, Bytes.Count).ReadBack(Text, bytes.data()))
            bytes.clear();
    }
    return bytes;
}

// ---- THexViewCommandTarget -------------------------------------------------------------------

bool THexViewCommandTarget::CopyCommandEnabled(TCopyStyle ACopyStyle)
{
    return FView.CopyCommandEnabled(ACopyStyle);
}

bool THexViewCommandTarget::CopyCommandHandled(TCopyStyle ACopyStyle)
{
    return FView.CopyCommandHandled(ACopyStyle);
}

// The body names the free function with ::, since this member hides it. No progress function is
// passed, so such a copy cannot be stopped part way.
void THexViewCommandTarget::CopySelected(TCopyStyle ACopyStyle)
{
    ::CopySelected(FView, ACopyStyle, FClipboard);
}

bool THexViewCommandTarget::ByteViewModeCommandEnabled(TByteViewMode AByteViewMode, bool& AChecked)
{
    return FView.ByteViewModeCommandEnabled(AByteViewMode, AChecked);
}

bool THexViewCommandTarget::ByteViewModeCommandHandled(TByteViewMode AByteViewMode)
{
    return FView.ByteViewModeCommandHandled(AByteViewMode);
}

void THexViewCommandTarget::SetByteViewMode(TByteViewMode AByteViewMode)
{
    FView.SetByteViewMode(AByteViewMode);
}

// ---- THexViewBasicAction ---------------------------------------------------------------------

void THexViewBasicAction::Changed()
{
    if (OnChange)
        OnChange(this);
}

void THexViewBasicAction::SetCaption(const std::u16string& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Changed();
}

void THexViewBasicAction::SetHint(const std::u16string& AValue)
{
    if (FHint == AValue)
        return;
    FHint = AValue;
    Changed();
}

void THexViewBasicAction::SetShortCut(TShortCut AValue)
{
    if (FShortCut == AValue)
        return;
    FShortCut = AValue;
    Changed();
}

// UpdateTarget comes through here each time; the comparison keeps OnChange quiet while the state
// stays the same.
void THexViewBasicAction::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    Changed();
}

// False unless an OnHandlesTarget handler sets it, so a plain action without a handler accepts no
// target.
bool THexViewBasicAction::HandlesTarget(TObject* Target)
{
    bool handled = false;
    DoHandlesTarget(Target, handled);
    return handled;
}

void THexViewBasicAction::UpdateTarget(TObject* Target)
{
    // Starts from the current state, so without a handler nothing changes. The checked value is
    // only offered to the handler and then dropped.
    bool enabled = FEnabled, checked = false;
    DoUpdateTarget(Target, enabled, checked);
    SetEnabled(enabled);
}

void THexViewBasicAction::ExecuteTarget(TObject* Target)
{
    DoExecuteTarget(Target);
}

void THexViewBasicAction::DoHandlesTarget(TObject* Target, bool& AHandled)
{
    if (OnHandlesTarget)
        OnHandlesTarget(this, Target, AHandled);
}

void THexViewBasicAction::DoUpdateTarget(TObject* Target, bool& AEnabled, bool& AChecked)
{
    if (OnUpdateTarget)
        OnUpdateTarget(this, Target, AEnabled, AChecked);
}

void THexViewBasicAction::DoExecuteTarget(TObject* Target)
{
    if (OnExecuteTarget)
        OnExecuteTarget(this, Target);
}

// ---- THexViewCustomCopyAction ----------------------------------------------------------------

THexViewCustomCopyAction::THexViewCustomCopyAction()
{
    ApplyStyleDefaults();
}

// Each setter notifies for itself, so one style change can raise OnChange several times: from text
// to bytes three times, from address to bytes twice, as both have no shortcut.
void THexViewCustomCopyAction::ApplyStyleDefaults()
{
    const TStyleDefaults& d = DefaultsOf(FCopyStyle);
    SetCaption(d.Caption);
    SetHint(d.Hint);
    SetShortCut(d.ShortCut);
}

// A real change of style overwrites any custom caption, hint and shortcut, so those have to be set
// after the style. Setting the same style again keeps them.
void THexViewCustomCopyAction::SetCopyStyle(TCopyStyle AValue)
{
    if (FCopyStyle == AValue)
        return;
    FCopyStyle = AValue;
    ApplyStyleDefaults();
}

bool THexViewCustomCopyAction::HandlesTarget(TObject* Target)
{
    IHexViewCopyAction* copy = CopyInterfaceOf(Target);
    // The target's own answer is passed to the handler by reference, so OnHandlesTarget can
    // overrule it either way.
    bool handled = copy && copy->CopyCommandHandled(FCopyStyle);
    DoHandlesTarget(Target, handled);
    return handled;
}

void THexViewCustomCopyAction::UpdateTarget(TObject* Target)
{
    IHexViewCopyAction* copy = CopyInterfaceOf(Target);
    // Unlike the basic action this does not start from FEnabled: a target without the copy
    // interface disables the action unless the handler says otherwise.
    bool enabled = copy && copy->CopyCommandEnabled(FCopyStyle);
    // The checked state a handler may report has no meaning for copying and is not applied.
    bool checked = false;
    DoUpdateTarget(Target, enabled, checked);
    SetEnabled(enabled);
}

void THexViewCustomCopyAction::ExecuteTarget(TObject* Target)
{
    // The handler below runs after the copy, and also for targets that cannot copy. If the copy
    // throws, it is not reached.
    if (IHexViewCopyAction* copy = CopyInterfaceOf(Target))
        copy->CopySelected(FCopyStyle);
    DoExecuteTarget(Target);
}

// Compares contents with the current style's default, so a caption set by hand to that same text
// does not count as custom.
bool THexViewCustomCopyAction::CaptionIsCustom() const
{
    return Caption() != DefaultsOf(FCopyStyle).Caption;
}

bool THexViewCustomCopyAction::HintIsCustom() const
{
    return Hint() != DefaultsOf(FCopyStyle).Hint;
}

bool THexViewCustomCopyAction::ShortCutIsCustom() const
{
    return ShortCut() != DefaultsOf(FCopyStyle).ShortCut;
}
