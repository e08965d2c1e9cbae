// TCharEncoder: turns row bytes into one display character per byte and typed characters into
// bytes, in the system ANSI code page, a fixed Unicode form, any code page number or any
// encoding name the C library's iconv knows. Also the process-wide ANSI code page choice.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TEncoding;

// How the view lays out the characters of an encoding, one cell per byte: a character stands
// under its first byte and the other bytes of its sequence show the filler.
enum class TCodePageLayout : uint8_t {
    cplUnavailable, // the converter does not open it
    cplSingleByte,
    cplMultiByte, // sequences of varying length (Shift-JIS, GBK, Big5, UTF-8, ...)
    cplUtf16, // two-byte units
    cplUtf32, // four-byte units
    cplStateful, // shift states change the meaning of later bytes: no cell can be read alone
};

// Whether the view can show an encoding of this layout; the others are refused.
constexpr bool CanLayOut(TCodePageLayout ALayout)
{
    return ALayout != TCodePageLayout::cplUnavailable && ALayout != TCodePageLayout::cplStateful;
}

// The object that owns an encoder hears about every change of its settings.
class ICharEncoderOwner
{
public:
    virtual void EncoderChanged() = 0;

protected:
    ~ICharEncoderOwner() = default;
};

class TCharEncoder : public TObject
{
public:
    // AOwner may be nullptr: the encoder then notifies nobody.
    explicit TCharEncoder(ICharEncoderOwner* AOwner);
    ~TCharEncoder() override;
    TCharEncoder(const TCharEncoder&) = delete;
    TCharEncoder& operator=(const TCharEncoder&) = delete;

    // Exactly one character per byte: printable characters under their first byte, "." elsewhere.
    std::u16string EncodeBuff(const uint8_t* ABuff, size_t ACount) const;
    std::u16string EncodeBuff(const std::vector<uint8_t>& ABuff) const;
    // The same into AOut, which must have room for ACount characters (no allocation).
    void EncodeBuffTo(const uint8_t* ABuff, size_t ACount, char16_t* AOut) const;
    // The bytes of one character in the current encoding; empty when there is none.
    std::vector<uint8_t> EncodeChar(char16_t AChar) const;
    // The bytes of a whole text, character by character; a character the encoding lacks becomes
    // its replacement character (or "?").
    std::vector<uint8_t> EncodeText(std::u16string_view AText) const;

    TCharEncoderType EncodeType() const { return FEncodeType; }
    void SetEncodeType(TCharEncoderType AValue);
    int32_t CodePage() const { return FCodePage; }
    // Code pages and names the converter does not open or the view cannot lay out (see
    // CanLayOut) change nothing.
    void SetCodePage(int32_t AValue);
    const std::u16string& EncodingName() const { return FEncodingName; }
    void SetEncodingName(const std::u16string& AValue);
    const std::u16string& DisplayName() const { return FEncodingDisplayName; }

    // True when the current encoding maps every byte on its own (no multi-byte walk).
    bool IsSingleByte() const;

private:
    const TEncoding* CurrentEncoding() const;
    void Changed();

    ICharEncoderOwner* FOwner;
    TCharEncoderType FEncodeType = TCharEncoderType::cetDefault;
    int32_t FCodePage = 0;
    std::u16string FEncodingName;
    std::u16string FEncodingDisplayName;
    std::unique_ptr<TEncoding> FCPEncoding;
    std::unique_ptr<TEncoding> FNameEncoding;
};

// The system ANSI code page: the override when one is set, else the one the locale's language
// (LC_ALL, LC_CTYPE, LANG) implies, as a desktop chooses it from its system locale.
int32_t SystemAnsiCodePage();
// Fixes the ANSI code page (tests, tools); 0 goes back to the locale's choice.
void SetSystemAnsiCodePage(int32_t ACodePage);
// The ANSI code page of a locale name such as "ru_RU.UTF-8" or "zh_TW" (1252 for C, POSIX, en, ...).
int32_t AnsiCodePageForLocale(std::string_view ALocale);
// The description of a code page of our table ("ANSI - Cyrillic" for 1251), empty for others.
std::u16string CodePageDescription(int32_t ACodePage);

struct TCodePageProbe {
    TCodePageLayout Layout = TCodePageLayout::cplUnavailable;
    // Our table's description, else the name the converter opened it under ("CP273").
    std::u16string Description;
    // The number and the description, as DisplayName() names the encoding in use.
    std::u16string DisplayName;
};
// Opens code page ACodePage (not 0, which stands for the ANSI code page) to see how it lays out.
TCodePageProbe ProbeCodePage(int32_t ACodePage);
