// Copying a view's selection in six text formats, the two interfaces through which commands reach
// a view (copying, byte view mode), and the copy action classes that menus and shortcuts use.
#pragma once

#include "view/KvHexView.Common.h"
#include "view/TViewShortCuts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TKvCustomHexView;

// Where the bytes a copy offers beside its text come from. The byte formats spell every byte
// out, so their bytes are read back from the text when someone asks for them and cost nothing
// until then; the text and address copies hold them (a view mode may round a value, and an
// address says nothing of the bytes).
enum class TCopiedBytesSource { cbsNone, cbsHeld, cbsInText };

struct TCopiedBytes {
    TCopiedBytesSource Source = TCopiedBytesSource::cbsNone;
    // The format the text is in, for cbsInText.
    TCopyStyle Style = TCopyStyle::csBytes;
    int64_t Count = 0;
};

// Where copied text goes. A copy writes its text straight into the clipboard's own buffer, sized
// once, so that a long text is never held twice; the bytes go beside it the same way.
class IClipboard
{
public:
    virtual ~IClipboard() = default;
    // The text being prepared, made ALength characters long (what it held stays, the rest is
    // not yet written); the copy fills it in place. The pointer lasts until the next call.
    virtual char16_t* ResizeText(int64_t ALength) = 0;
    // Room for the ALength bytes held beside the prepared text, which the copy then writes with
    // PutBytes. A clipboard may keep them out of memory; one that cannot keep them all publishes
    // the text alone.
    virtual void ReserveBytes(int64_t ALength) = 0;
    virtual void PutBytes(int64_t AAt, const uint8_t* ABytes, int64_t ACount) = 0;
    // Puts the prepared text and its bytes on the clipboard, replacing what was there.
    virtual void Publish(const TCopiedBytes& ABytes) = 0;
    // Forgets what was prepared; the clipboard keeps what it had.
    virtual void Discard() = 0;

    // Prepares AText and publishes it with ABytes.
    void SetText(std::u16string_view AText, const TCopiedBytes& ABytes = {});
};

// A clipboard in memory: what a copy makes, for code that wants the text itself.
class TMemoryClipboard : public IClipboard
{
public:
    char16_t* ResizeText(int64_t ALength) override;
    void ReserveBytes(int64_t ALength) override;
    void PutBytes(int64_t AAt, const uint8_t* ABytes, int64_t ACount) override;
    void Publish(const TCopiedBytes& ABytes) override;
    void Discard() override;

    // The bytes published last, read back from the text where they are spelt out in it.
    std::vector<uint8_t> PublishedBytes() const;

    std::u16string Text;
    TCopiedBytes Bytes;
    int Writes = 0;

private:
    std::u16string FText;
    std::vector<uint8_t> FBytes;
    std::vector<uint8_t> FHeld;
};

// What a copy action asks of its target.
class IHexViewCopyAction
{
public:
    virtual ~IHexViewCopyAction() = default;
    virtual bool CopyCommandEnabled(TCopyStyle ACopyStyle) = 0;
    virtual bool CopyCommandHandled(TCopyStyle ACopyStyle) = 0;
    virtual void CopySelected(TCopyStyle ACopyStyle) = 0;
};

// What a byte-view-mode action would ask of its target.
class IHexViewByteViewModeAction
{
public:
    virtual ~IHexViewByteViewModeAction() = default;
    virtual bool ByteViewModeCommandEnabled(TByteViewMode AByteViewMode, bool& AChecked) = 0;
    virtual bool ByteViewModeCommandHandled(TByteViewMode AByteViewMode) = 0;
    virtual void SetByteViewMode(TByteViewMode AByteViewMode) = 0;
};

// ---- the byte formats ------------------------------------------------------------------------

// "unsigned char buffer[N] = {" then "0xHH, " entries, 14 to a line, then "};".
std::u16string BytesToCharArrayText(const uint8_t* ABytes, int32_t ACount);
// "const" / "  Buffer: array[0..N-1] of Byte = (" then "$HH, " entries, 14 to a line, then ");".
std::u16string BytesToConstArrayText(const uint8_t* ABytes, int32_t ACount);
// "  asm" then lines of "    db $HH, $HH ..." with 8 entries each, then "  end;".
std::u16string BytesToAsmText(const uint8_t* ABytes, int32_t ACount);

// The most characters (and bytes) one copy can hold.
constexpr int64_t MaxCopyLength = 2147483647;

// Writes the text of ACount bytes in one of the byte styles (bytes, Pascal, C++, assembler)
// piece by piece into one text sized exactly once, so the bytes never need to be in memory together.
class TByteTextWriter
{
public:
    TByteTextWriter(TCopyStyle AStyle, int64_t ACount);
    // The exact length of the whole text, known before a byte is read.
    int64_t Length() const { return FLength; }
    // Writes the opening at AText, which has room for Length() characters; then Put the ACount
    // bytes in order, then Finish.
    void Start(char16_t* AText);
    void Start(std::u16string& AText);
    void Put(const uint8_t* ABytes, int64_t ACount);
    void Finish();
    // Reads the ACount bytes back from a whole text of this style and count, of Length()
    // characters; false when it is not such a text.
    bool ReadBack(std::u16string_view AText, uint8_t* ABytes) const;

private:
    void Write(std::u16string_view AText);
    // What stands before and after the two digits of byte AIndex.
    std::u16string_view Before(int64_t AIndex) const;
    std::u16string_view After(int64_t AIndex) const;

    TCopyStyle FStyle;
    int64_t FCount;
    int64_t FLength;
    std::u16string FHead;
    int64_t FIndex = 0;
    char16_t* FOut = nullptr;
};

// The most bytes Copy Address carries beside the address: it reads and holds them, which only
// a paste of them afterwards pays for.
constexpr int64_t MaxAddressCopyBytes = int64_t(64) << 20;

// Told the bytes done of the total while a long copy runs; returning false stops the copy, which
// then leaves the clipboard as it was.
using TCopyProgressFunc = std::function<bool(int64_t ADone, int64_t ATotal)>;

// Prepares the text of AView's selection in AStyle on AClipboard and publishes it with the
// selected bytes; does nothing when there is nothing to copy (no selection, an address row
// without painter, no byte selected) or AProgress stopped it (the clipboard then keeps what it
// had). A text past MaxCopyLength is refused, before any byte is read, with a message saying
// how much was selected; running out of memory is said in words too.
void CopySelected(
    TKvCustomHexView& AView, TCopyStyle AStyle, IClipboard& AClipboard, const TCopyProgressFunc& AProgress = {});
// The text that copy makes; false (and AText untouched) when it makes none.
bool SelectionCopyText(
    TKvCustomHexView& AView, TCopyStyle AStyle, std::u16string& AText, const TCopyProgressFunc& AProgress = {});

// A view seen through the two command interfaces: copying goes to the given clipboard.
class THexViewCommandTarget : public TObject, public IHexViewCopyAction, public IHexViewByteViewModeAction
{
public:
    THexViewCommandTarget(TKvCustomHexView& AView, IClipboard& AClipboard)
        : FView(AView)
        , FClipboard(AClipboard)
    {
    }
    THexViewCommandTarget(const THexViewCommandTarget&) = delete;
    THexViewCommandTarget& operator=(const THexViewCommandTarget&) = delete;

    TKvCustomHexView& View() const { return FView; }
    IClipboard& Clipboard() const { return FClipboard; }

    bool CopyCommandEnabled(TCopyStyle ACopyStyle) override;
    bool CopyCommandHandled(TCopyStyle ACopyStyle) override;
    void CopySelected(TCopyStyle ACopyStyle) override;
    bool ByteViewModeCommandEnabled(TByteViewMode AByteViewMode, bool& AChecked) override;
    bool ByteViewModeCommandHandled(TByteViewMode AByteViewMode) override;
    void SetByteViewMode(TByteViewMode AByteViewMode) override;

private:
    TKvCustomHexView& FView;
    IClipboard& FClipboard;
};

// ---- actions ---------------------------------------------------------------------------------

// An action that is dispatched to a target object; the platform mirrors Caption, Hint,
// ShortCut and Enabled into its own command and calls the three target operations.
class THexViewBasicAction : public TObject
{
public:
    THexViewBasicAction() = default;
    THexViewBasicAction(const THexViewBasicAction&) = delete;
    THexViewBasicAction& operator=(const THexViewBasicAction&) = delete;

    const std::u16string& Caption() const { return FCaption; }
    void SetCaption(const std::u16string& AValue);
    const std::u16string& Hint() const { return FHint; }
    void SetHint(const std::u16string& AValue);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);

    virtual bool HandlesTarget(TObject* Target);
    virtual void UpdateTarget(TObject* Target);
    virtual void ExecuteTarget(TObject* Target);

    THexViewActionExecuteTargetEvent OnExecuteTarget;
    THexViewActionHandlesTargetEvent OnHandlesTarget;
    THexViewActionUpdateTargetEvent OnUpdateTarget;
    // Raised after Caption, Hint, ShortCut or Enabled changed.
    TNotifyEvent OnChange;

protected:
    virtual void DoHandlesTarget(TObject* Target, bool& AHandled);
    virtual void DoUpdateTarget(TObject* Target, bool& AEnabled, bool& AChecked);
    virtual void DoExecuteTarget(TObject* Target);
    void Changed();

private:
    std::u16string FCaption;
    std::u16string FHint;
    TShortCut FShortCut = 0;
    bool FEnabled = true;
};

class THexViewCustomCopyAction : public THexViewBasicAction
{
public:
    THexViewCustomCopyAction();

    TCopyStyle CopyStyle() const { return FCopyStyle; }
    // A different style overwrites Caption, Hint and ShortCut with that style's defaults.
    void SetCopyStyle(TCopyStyle AValue);

    bool HandlesTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;

    virtual bool CaptionIsCustom() const;
    virtual bool HintIsCustom() const;
    virtual bool ShortCutIsCustom() const;

private:
    void ApplyStyleDefaults();

    TCopyStyle FCopyStyle = TCopyStyle::csAsText;
};

class THexViewCopyAction final : public THexViewCustomCopyAction
{
};
