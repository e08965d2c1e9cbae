// The shared vocabulary of the hex view: enumerations, column sets, records, event signatures,
// the recalculation codes, and the value-formatting routines that turn row bytes into text.
#pragma once

#include "view/KvTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TCanvas;

// Base of every object that can be the Sender of an event.
class TObject {
public:
    virtual ~TObject() = default;
};

enum class TColumnType : uint8_t { ctNone, ctWorkSpace, ctJmpLine, ctAddress, ctOpcode, ctDescription, ctComment };

enum class TByteViewMode : uint8_t {
    bvmHex8, bvmHex16, bvmHex32, bvmHex64,
    bvmInt8, bvmInt16, bvmInt32, bvmInt64,
    bvmUInt8, bvmUInt16, bvmUInt32, bvmUInt64,
    bvmFloat32, bvmFloat64, bvmFloat80,
    bvmText, bvmAddress
};

enum class TAddressMode : uint8_t { am8bit, am16bit, am32bit, am64bit };
enum class TAddressView : uint8_t { avHex, avDecimal };
enum class TCopyStyle : uint8_t { csAsText, csAddress, csBytes, csPascal, csCpp, csAsmOpcodes };
enum class TCharEncoderType : uint8_t {
    cetDefault, cetAnsi, cetAscii, cetUnicode, cetBigEndianUnicode, cetUTF7, cetUTF8, cetCodePage, cetEncodingName
};
enum class TSelectStyle : uint8_t { ssNone, ssAllSelected, ssLeftSelected, ssCenterSelected, ssRightSelected };
enum class TCaretChangeMode : uint8_t {
    ccmNone, ccmSetNewSelection, ccmContinueSelection, ccmSelectRow, ccmSelectPointer, ccmReset
};
enum class TJmpState : uint8_t { jsQueryJump, jsJmpPushToStack, jsJmpUndo, jsJmpRedo, jsJmpDone };
enum class TColorMode : uint8_t { cmAuto, cmLight, cmDark, cmCustom };
// The ordinal of cmmMix is the sum of those of cmmLight and cmmDark: painters OR them together.
enum class TColorMixMode : uint8_t { cmmNone, cmmLight, cmmDark, cmmMix };
enum class TColorMixFontMode : uint8_t { cmfmNone, cmfmLight, cmfmDark };

// Codes of the view's one recalculation dispatcher, in their fixed order.
enum class TViewChangeCode : uint8_t {
    vccHeader, vccHandleCreated, vccFont, vccUpdate, vccAddressMode, vccAddressView, vccBookmark,
    vccBytesInColorGroup, vccBytesInGroup, vccBytesInRow, vccByteViewMode, vccColorMap, vccEncoder,
    vccScrollX, vccScrollY, vccVisibleRows
};

// A set of columns stored in one byte: bit n stands for the column of ordinal n.
class TKvHexViewColumnTypes {
public:
    constexpr TKvHexViewColumnTypes() = default;
    constexpr explicit TKvHexViewColumnTypes(uint8_t bits) : FBits(bits) {}
    constexpr TKvHexViewColumnTypes(std::initializer_list<TColumnType> cols)
    {
        for (TColumnType c : cols)
            FBits |= Bit(c);
    }
    constexpr bool Contains(TColumnType c) const { return (FBits & Bit(c)) != 0; }
    constexpr void Include(TColumnType c) { FBits |= Bit(c); }
    constexpr void Exclude(TColumnType c) { FBits &= uint8_t(~Bit(c)); }
    constexpr uint8_t Bits() const { return FBits; }
    friend constexpr bool operator==(TKvHexViewColumnTypes, TKvHexViewColumnTypes) = default;

private:
    static constexpr uint8_t Bit(TColumnType c) { return uint8_t(1u << unsigned(c)); }
    uint8_t FBits = 0;
};

// Index of one of the view's ten bookmark slots (0..9).
using TBookMark = uint8_t;
constexpr TBookMark MaxBookMark = 9;

struct TValueMetric {
    int32_t CharCount = 0;
    int32_t ByteCount = 0;
    friend bool operator==(const TValueMetric&, const TValueMetric&) = default;
};

struct TLargePoint {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const TLargePoint&, const TLargePoint&) = default;
};

struct TVisibleRowDiapason {
    int64_t StartRow = 0;
    int64_t EndRow = 0;
    friend bool operator==(const TVisibleRowDiapason&, const TVisibleRowDiapason&) = default;
};

struct TSelectPoint {
    TColumnType Column = TColumnType::ctNone;
    int64_t RowIndex = -1;
    int32_t ValueOffset = -1;
    int32_t CharIndex = -1;
    friend bool operator==(const TSelectPoint&, const TSelectPoint&) = default;
};

struct TSelectData {
    TSelectStyle SelectStyle = TSelectStyle::ssNone;
    int64_t FirstSelectIndex = 0;
    int64_t SecondSelectIndex = 0;
    friend bool operator==(const TSelectData&, const TSelectData&) = default;
};

struct TSelection {
    int32_t Tag = 0;
    int64_t SelStart = 0;
    int64_t SelEnd = 0;
    TColor Color = 0;
    friend bool operator==(const TSelection&, const TSelection&) = default;
};

struct TDrawParam {
    int64_t AddrVA = 0;
    TColumnType Column = TColumnType::ctNone;
    int64_t RowIndex = 0;
    int32_t CharIndex = 0;
    int32_t ValueOffset = 0;
    friend bool operator==(const TDrawParam&, const TDrawParam&) = default;
};

struct TEditParam {
    int64_t OldValue = 0;
    int64_t NewValue = 0;
    int32_t ValueSize = 0;
    friend bool operator==(const TEditParam&, const TEditParam&) = default;
};

struct TCaretPosData {
    bool Enabled = false;
    TColumnType Column = TColumnType::ctNone;
    int64_t RowIndex = -1;
    int32_t CharIndex = 0;
    bool Showed = false;
    friend bool operator==(const TCaretPosData&, const TCaretPosData&) = default;
};

struct TMouseHitInfo {
    TPoint CursorPos;
    TPoint ScrolledCursorPos;
    TShiftState Shift = 0;
    TSelectPoint SelectPoint;
    bool OnHeader = false;
    bool OnSplitter = false;
    int32_t ColumnStart = 0;
    int32_t ColumnWidth = 0;
    TCursor Cursor = crDefault;
};

struct THintParam {
    int64_t AddrVA = 0;
    TMouseHitInfo HitInfo;
    TRect CursorRect;
};

struct TJmpItem {
    int64_t JmpAddr = 0;
    int32_t SelLength = 0;
    int64_t JmpFrom = 0;
    TSelectPoint SelStart;
    TSelectPoint SelEnd;
};

// Events are optional callables; reference parameters carry the handler's answer back.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TQueryStringEvent = std::function<void(TObject* Sender, int64_t AddrVA, TColumnType AColumn, std::u16string& AComment)>;
using TDrawColumnBackgroundEvent =
    std::function<void(TObject* Sender, TCanvas& ACanvas, const TDrawParam& ARowParam, const TRect& ARect, bool& Handled)>;
using TDrawTokenEvent = std::function<void(TObject* Sender, TCanvas& ACanvas, const TDrawParam& ATokenParam,
                                           const TRect& ARect, const char16_t* AToken, int32_t& ATokenLen)>;
using TEditEvent = std::function<void(TObject* Sender, const TDrawParam& ACursor, const TEditParam& AData, bool& Handled)>;
using TJmpToEvent = std::function<void(TObject* Sender, int64_t AJmpAddr, TJmpState AJmpState, bool& Handled)>;
using TGetHintEvent = std::function<void(TObject* Sender, const THintParam& Param, std::u16string& Hint)>;
using THexViewActionExecuteTargetEvent = std::function<void(TObject* Sender, TObject* Target)>;
using THexViewActionHandlesTargetEvent = std::function<void(TObject* Sender, TObject* Target, bool& AHandled)>;
using THexViewActionUpdateTargetEvent =
    std::function<void(TObject* Sender, TObject* Target, bool& AEnabled, bool& AChecked)>;

// ---- Value formatting ------------------------------------------------------------------------

// The shape of one value of a mode: bytes it takes and characters its text gets.
TValueMetric DefaultValueMetric(TByteViewMode AMode);

// How the editor lays out a file, which quillon-dump follows too: the bytes in a row for a mode,
// and the narrowest address width that holds every offset of a file of AFileSize bytes.
int32_t DefaultBytesInRow(TByteViewMode AMode);
TAddressMode AddressModeForSize(int64_t AFileSize);

// The opcode text of ACount bytes: value texts without separators, each left-filled to
// AMetric.CharCount when AFill is set; with AFill a float text longer than its cells is rounded
// to fewer significant digits so that every value keeps exactly CharCount characters.
// Never raises, whatever the bytes.
std::u16string BytesToViewText(const uint8_t* ABytes, int32_t ACount, const TValueMetric& AMetric,
                               TByteViewMode AMode, bool AFill = true);

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char16_t c);

// Two upper-case hex digits per byte, without separators; AInverted lists the bytes in reverse.
std::u16string BytesToHexText(const uint8_t* ABytes, int32_t ACount, bool AInverted = false);

// The one darkness test shared by the colour map, the view and the painters (explicit RGB only).
bool IsColorDark(TColor AColor);

// The decimal separator of float texts; starts as the process locale's (LC_NUMERIC), read on
// first use. Setting 0 goes back to the locale's.
char16_t DecimalSeparator();
void SetDecimalSeparator(char16_t ASeparator);

// The names of the byte view modes as the status bar and menus show them ("Hex Byte (8-bit)", ...).
extern const std::array<const char16_t*, 17> ByteViewModeNames;
