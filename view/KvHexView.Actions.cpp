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

constexpr const char16_t* CRLF = u"\r\n";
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

const TStyleDefaults& DefaultsOf(TCopyStyle AStyle)
{
    return StyleDefaults[size_t(AStyle)];
}

IHexViewCopyAction* CopyInterfaceOf(TObject* Target)
{
    return dynamic_cast<IHexViewCopyAction*>(Target);
}

// The first and last selected byte index of a row of ASize bytes; first > last when none.
void SelectedIndexes(int64_t ASize, const TSelectData& ASel, int64_t& AFirst, int64_t& ALast)
{
    AFirst = 0;
    ALast = -1;
    switch (ASel.SelectStyle) {
    case TSelectStyle::ssNone:
        return;
    case TSelectStyle::ssAllSelected:
        ALast = ASize - 1;
        break;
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
    AFirst = std::max<int64_t>(AFirst, 0);
    ALast = std::min(ALast, ASize - 1);
}

// The selected bytes of the rows AFirstRow..ALastRow: rows follow each other in the stream, so
// they are one run, found from the two end rows alone without reading anything.
struct TByteRun {
    int64_t Offset = 0;
    int64_t Count = 0;
};

TByteRun SelectedRun(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow)
{
    int64_t first, last, unused;
    TRawData& firstRow = AView.RawData().GetDataAtRowIndex(AFirstRow);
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
    return { begin, std::max<int64_t>(end - begin, 0) };
}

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

[[noreturn]] void RefuseTooLong(TCopyStyle AStyle, int64_t ASelected, int64_t ALength, const char* AHow)
{
    throw Exception(Format("Cannot copy %s (%s bytes) as %s: the text would be %s%s characters long, and a copy "
                           "holds at most %s.",
        FormatByteSize(ASelected).c_str(), Grouped(ASelected).c_str(), StyleWords(AStyle), AHow,
        Grouped(ALength).c_str(), Grouped(MaxCopyLength).c_str()));
}

[[noreturn]] void RefuseNoMemory(TCopyStyle AStyle, int64_t ASelected)
{
    throw Exception(
        Format("Not enough memory to copy %s as %s.", FormatByteSize(ASelected).c_str(), StyleWords(AStyle)));
}

// How often a long copy reports: every this many bytes.
constexpr int64_t CopyBlockSize = 1024 * 1024;

bool BytesAsText(TKvCustomHexView& AView, TCopyStyle AStyle, int64_t AFirstRow, int64_t ALastRow, std::u16string& AText,
    const TCopyProgressFunc& AProgress)
{
    const TByteRun run = SelectedRun(AView, AFirstRow, ALastRow);
    if (run.Count <= 0)
        return false;
    TByteTextWriter writer(AStyle, run.Count);
    if (run.Count > MaxCopyLength || writer.Length() > MaxCopyLength)
        RefuseTooLong(AStyle, run.Count, writer.Length(), "");
    std::u16string text;
    try {
        writer.Start(text);
        std::vector<uint8_t> block(size_t(std::min(run.Count, CopyBlockSize)));
        for (int64_t done = 0; done < run.Count;) {
            if (AProgress && !AProgress(done, run.Count))
                return false;
            const int64_t n = std::min<int64_t>(int64_t(block.size()), run.Count - done);
            AView.DataStream()->Seek(run.Offset + done, TSeekOrigin::soBeginning);
            AView.DataStream()->ReadBuffer(block.data(), n);
            writer.Put(block.data(), n);
            done += n;
        }
    } catch (const std::bad_alloc&) {
        RefuseNoMemory(AStyle, run.Count);
    }
    writer.Finish();
    AText = std::move(text);
    return true;
}

// The characters a line of a full row takes at least: the address, value and text columns at
// their widths, the separators and the line break. A comment column only adds to it.
int64_t RowLineLength(TKvCustomHexView& AView)
{
    int64_t len = 2, columns = 0;
    for (TColumnType c : { TColumnType::ctAddress, TColumnType::ctOpcode, TColumnType::ctDescription }) {
        if (!AView.Header().Columns().Contains(c))
            continue;
        int32_t width = 0;
        for (const auto& painter : AView.Painters())
            width = std::max(width, painter->ColumnMaxCharCount(c));
        len += width;
        ++columns;
    }
    return len + 3 * std::max<int64_t>(columns - 1, 0);
}

constexpr int64_t RowsPerReport = 65536;

bool RowsAsText(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow, std::u16string& AText,
    const TCopyProgressFunc& AProgress)
{
    const int64_t rows = ALastRow - AFirstRow + 1;
    const int64_t estimate = rows * RowLineLength(AView);
    const int64_t selected = AView.SelectedRawLength();
    if (estimate > MaxCopyLength)
        RefuseTooLong(TCopyStyle::csAsText, selected, estimate, "at least ");
    TSimplyStringBuilder builder;
    try {
        builder.AppendInPlace(estimate);
        for (int64_t r = AFirstRow; r <= ALastRow; ++r) {
            if ((r - AFirstRow) % RowsPerReport == 0 && AProgress && !AProgress(r - AFirstRow, rows))
                return false;
            if (TAbstractPrimaryRowPainter* painter = AView.GetRowPainter(r))
                painter->CopyRowAsText(builder);
            else
                builder.Append(CRLF);
            if (builder.Length() > MaxCopyLength)
                RefuseTooLong(TCopyStyle::csAsText, selected, builder.Length(), "more than ");
        }
    } catch (const std::bad_alloc&) {
        RefuseNoMemory(TCopyStyle::csAsText, selected);
    }
    AText = builder.TakeString();
    return true;
}

} // namespace

// ---- byte formats ----------------------------------------------------------------------------

namespace
{

// Characters of the entries of N bytes in the array styles: APrefix and two digits each, ", "
// between two, and a line break with four blanks after every 14th.
int64_t ArrayEntriesLength(int64_t N, int64_t APrefix)
{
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

TByteTextWriter::TByteTextWriter(TCopyStyle AStyle, int64_t ACount)
    : FStyle(AStyle)
    , FCount(ACount)
{
    const int64_t n = ACount;
    switch (AStyle) {
    case TCopyStyle::csCpp:
        FHead = u"unsigned char buffer[" + Decimal(n) + u"] = {" + CRLF + u"    ";
        FLength = int64_t(FHead.size()) + ArrayEntriesLength(n, 2) + 2;
        break;
    case TCopyStyle::csPascal:
        FHead = std::u16string(u"const") + CRLF + u"  Buffer: array[0.." + Decimal(n - 1) + u"] of Byte = (" + CRLF
            + u"    ";
        FLength = int64_t(FHead.size()) + ArrayEntriesLength(n, 1) + 2;
        break;
    case TCopyStyle::csAsmOpcodes: {
        FHead = std::u16string(u"  asm") + CRLF;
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

void TByteTextWriter::Start(std::u16string& AText)
{
    AText.resize(size_t(FLength));
    FOut = AText.data();
    FIndex = 0;
    Write(FHead);
}

void TByteTextWriter::Write(std::u16string_view AText)
{
    FOut = std::copy(AText.begin(), AText.end(), FOut);
}

void TByteTextWriter::Put(const uint8_t* ABytes, int64_t ACount)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    for (int64_t k = 0; k < ACount; ++k, ++FIndex) {
        const uint8_t b = ABytes[k];
        switch (FStyle) {
        case TCopyStyle::csCpp:
        case TCopyStyle::csPascal:
            Write(FStyle == TCopyStyle::csCpp ? u"0x" : u"$");
            break;
        case TCopyStyle::csAsmOpcodes:
            Write(FIndex % AsmEntriesPerLine == 0 ? u"    db $" : u", $");
            break;
        default:
            break;
        }
        *FOut++ = Digits[b >> 4];
        *FOut++ = Digits[b & 0x0F];
        if (FStyle == TCopyStyle::csCpp || FStyle == TCopyStyle::csPascal) {
            if (FIndex + 1 < FCount)
                Write(u", ");
            if ((FIndex + 1) % ArrayEntriesPerLine == 0) {
                Write(CRLF);
                Write(u"    ");
            }
        } else if (FStyle == TCopyStyle::csAsmOpcodes && (FIndex + 1) % AsmEntriesPerLine == 0) {
            Write(CRLF);
        }
    }
}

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

bool SelectionCopyText(
    TKvCustomHexView& AView, TCopyStyle AStyle, std::u16string& AText, const TCopyProgressFunc& AProgress)
{
    const int64_t a = AView.SelStartPoint().RowIndex;
    const int64_t b = AView.SelEndPoint().RowIndex;
    if (a < 0 || b < 0)
        return false;
    const int64_t first = std::min(a, b), last = std::max(a, b);
    switch (AStyle) {
    case TCopyStyle::csAddress: {
        TAbstractPrimaryRowPainter* painter = AView.GetRowPainter(AView.SelectedRowIndex());
        if (!painter)
            return false;
        AText = painter->ColumnAsString(TColumnType::ctAddress);
        return true;
    }
    case TCopyStyle::csAsText:
        return RowsAsText(AView, first, last, AText, AProgress);
    default:
        if (!AView.DataStream())
            throw Exception("DataStream = nil");
        return BytesAsText(AView, AStyle, first, last, AText, AProgress);
    }
}

void CopySelected(
    TKvCustomHexView& AView, TCopyStyle AStyle, IClipboard& AClipboard, const TCopyProgressFunc& AProgress)
{
    std::u16string text;
    if (SelectionCopyText(AView, AStyle, text, AProgress))
        AClipboard.SetAsText(text);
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

void THexViewBasicAction::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    Changed();
}

bool THexViewBasicAction::HandlesTarget(TObject* Target)
{
    bool handled = false;
    DoHandlesTarget(Target, handled);
    return handled;
}

void THexViewBasicAction::UpdateTarget(TObject* Target)
{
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

void THexViewCustomCopyAction::ApplyStyleDefaults()
{
    const TStyleDefaults& d = DefaultsOf(FCopyStyle);
    SetCaption(d.Caption);
    SetHint(d.Hint);
    SetShortCut(d.ShortCut);
}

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
    bool handled = copy && copy->CopyCommandHandled(FCopyStyle);
    DoHandlesTarget(Target, handled);
    return handled;
}

void THexViewCustomCopyAction::UpdateTarget(TObject* Target)
{
    IHexViewCopyAction* copy = CopyInterfaceOf(Target);
    bool enabled = copy && copy->CopyCommandEnabled(FCopyStyle);
    // The checked state a handler may report has no meaning for copying and is not applied.
    bool checked = false;
    DoUpdateTarget(Target, enabled, checked);
    SetEnabled(enabled);
}

void THexViewCustomCopyAction::ExecuteTarget(TObject* Target)
{
    if (IHexViewCopyAction* copy = CopyInterfaceOf(Target))
        copy->CopySelected(FCopyStyle);
    DoExecuteTarget(Target);
}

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
