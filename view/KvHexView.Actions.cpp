// Copy formats of a selection and the copy actions.
#include "view/KvHexView.Actions.h"

#include "view/TAbstractPrimaryRowPainter.h"
#include "view/TKvCustomHexView.h"
#include "view/TSimplyStringBuilder.h"

#include <algorithm>
#include <array>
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

// Entries "<prefix>HH" separated by ", ", with a line break and four blanks after every 14th.
void AppendArrayEntries(std::u16string& AText, const uint8_t* ABytes, int32_t ACount, const char16_t* APrefix)
{
    for (int32_t i = 0; i < ACount; ++i) {
        AText += APrefix;
        AText += BytesToHexText(ABytes + i, 1);
        if (i + 1 < ACount)
            AText += u", ";
        if ((i + 1) % ArrayEntriesPerLine == 0) {
            AText += CRLF;
            AText += u"    ";
        }
    }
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

// Appends the selected part of one row's bytes.
void AppendSelectedBytes(std::vector<uint8_t>& AOut, const TBytes& ARow, const TSelectData& ASel)
{
    const auto size = int64_t(ARow.size());
    int64_t first = 0, last = -1;
    switch (ASel.SelectStyle) {
    case TSelectStyle::ssNone:
        return;
    case TSelectStyle::ssAllSelected:
        last = size - 1;
        break;
    case TSelectStyle::ssLeftSelected:
        last = ASel.FirstSelectIndex;
        break;
    case TSelectStyle::ssCenterSelected:
        first = ASel.FirstSelectIndex;
        last = ASel.SecondSelectIndex;
        break;
    case TSelectStyle::ssRightSelected:
        first = ASel.FirstSelectIndex;
        last = size - 1;
        break;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min(last, size - 1);
    if (first <= last)
        AOut.insert(AOut.end(), ARow.begin() + first, ARow.begin() + last + 1);
}

std::vector<uint8_t> SelectedBytes(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow)
{
    std::vector<uint8_t> bytes;
    TBytes row;
    for (int64_t r = AFirstRow; r <= ALastRow; ++r) {
        AView.ReadRowData(r, row);
        if (!row.empty())
            AppendSelectedBytes(bytes, row, AView.GetSelectData(r));
    }
    return bytes;
}

std::u16string RowsAsText(TKvCustomHexView& AView, int64_t AFirstRow, int64_t ALastRow)
{
    TSimplyStringBuilder builder;
    for (int64_t r = AFirstRow; r <= ALastRow; ++r) {
        if (TAbstractPrimaryRowPainter* painter = AView.GetRowPainter(r))
            painter->CopyRowAsText(builder);
        else
            builder.Append(CRLF);
    }
    return builder.AsString(false);
}

} // namespace

// ---- byte formats ----------------------------------------------------------------------------

std::u16string BytesToCharArrayText(const uint8_t* ABytes, int32_t ACount)
{
    std::u16string text = u"unsigned char buffer[" + Decimal(ACount) + u"] = {" + CRLF + u"    ";
    text.reserve(text.size() + size_t(ACount) * 6 + size_t(ACount / ArrayEntriesPerLine) * 6 + 2);
    AppendArrayEntries(text, ABytes, ACount, u"0x");
    return text + u"};";
}

std::u16string BytesToConstArrayText(const uint8_t* ABytes, int32_t ACount)
{
    std::u16string text = std::u16string(u"const") + CRLF + u"  Buffer: array[0.." + Decimal(int64_t(ACount) - 1)
        + u"] of Byte = (" + CRLF + u"    ";
    text.reserve(text.size() + size_t(ACount) * 5 + size_t(ACount / ArrayEntriesPerLine) * 6 + 2);
    AppendArrayEntries(text, ABytes, ACount, u"$");
    return text + u");";
}

std::u16string BytesToAsmText(const uint8_t* ABytes, int32_t ACount)
{
    std::u16string text = std::u16string(u"  asm") + CRLF;
    text.reserve(text.size() + size_t(ACount) * 5 + size_t(ACount / AsmEntriesPerLine) * 9 + 10);
    for (int32_t i = 0; i < ACount; ++i) {
        text += i % AsmEntriesPerLine == 0 ? u"    db $" : u", $";
        text += BytesToHexText(ABytes + i, 1);
        if ((i + 1) % AsmEntriesPerLine == 0)
            text += CRLF;
    }
    return text + CRLF + u"  end;";
}

// ---- copying a selection ---------------------------------------------------------------------

bool SelectionCopyText(TKvCustomHexView& AView, TCopyStyle AStyle, std::u16string& AText)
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
        AText = RowsAsText(AView, first, last);
        return true;
    default:
        break;
    }
    const std::vector<uint8_t> bytes = SelectedBytes(AView, first, last);
    if (bytes.empty())
        return false;
    if (bytes.size() > size_t(INT32_MAX))
        throw Exception(Format("Cannot copy %zu bytes at once", bytes.size()));
    const auto count = int32_t(bytes.size());
    switch (AStyle) {
    case TCopyStyle::csBytes:
        AText = BytesToHexText(bytes.data(), count);
        break;
    case TCopyStyle::csCpp:
        AText = BytesToCharArrayText(bytes.data(), count);
        break;
    case TCopyStyle::csPascal:
        AText = BytesToConstArrayText(bytes.data(), count);
        break;
    default:
        AText = BytesToAsmText(bytes.data(), count);
        break;
    }
    return true;
}

void CopySelected(TKvCustomHexView& AView, TCopyStyle AStyle, IClipboard& AClipboard)
{
    std::u16string text;
    if (SelectionCopyText(AView, AStyle, text))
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
