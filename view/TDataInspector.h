// TDataInspector: the bytes at the caret read as every common type (integers, floats, characters,
// dates, a GUID) in either byte order, and typed values turned back into bytes for writing.
#pragma once

#include "view/KvHexView.Common.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCharEncoder;

enum class TInspectorField : uint8_t {
    ifInt8,
    ifUInt8,
    ifInt16,
    ifUInt16,
    ifInt32,
    ifUInt32,
    ifInt64,
    ifUInt64,
    ifFloat16,
    ifFloat32,
    ifFloat64,
    ifFloat80,
    ifBinary,
    ifChar,
    ifUtf8,
    ifUtf16,
    ifUnixTime32,
    ifUnixTime64,
    ifFileTime,
    ifDosDateTime,
    ifGuid
};

constexpr int32_t InspectorFieldCount = int32_t(TInspectorField::ifGuid) + 1;

// Raised when typed text cannot become the field's bytes; the message says why in words.
class EInspectorInput : public Exception
{
public:
    using Exception::Exception;
};

class TDataInspector
{
public:
    // What a value shows when its bytes would run past the end of the data.
    static constexpr const char16_t* NoValueText = u"\u2014";
    // The most bytes any field reads.
    static constexpr int32_t MaxFieldBytes = 16;

    // The field's name as the panel lists it ("Int16", "Float64", "Unix time (32-bit)", ...).
    static const char16_t* FieldName(TInspectorField AField);
    // Bytes the field reads; for UTF-8 and UTF-16 the least a code point takes.
    static int32_t FieldSize(TInspectorField AField);
    // True when typed text can be turned into the field's bytes.
    static bool FieldEditable(TInspectorField AField);

    // The bytes from the caret on: up to MaxFieldBytes, fewer near the end of the data.
    void SetData(const uint8_t* ABytes, int32_t ACount);
    const std::vector<uint8_t>& Data() const { return FData; }
    bool BigEndian() const { return FBigEndian; }
    void SetBigEndian(bool AValue) { FBigEndian = AValue; }
    // The encoding of the character field; without one that field reads as a plain byte.
    void SetEncoder(const TCharEncoder* AEncoder) { FEncoder = AEncoder; }

    // The value's text; NoValueText when too few bytes are there. Never raises.
    std::u16string Text(TInspectorField AField) const;
    // The bytes that make AText the field's value, in the chosen byte order, exactly FieldSize
    // of them. Raises EInspectorInput on text that is not a value of the field or out of its range.
    std::vector<uint8_t> Parse(TInspectorField AField, const std::u16string& AText) const;

private:
    // The AWidth bytes at the caret as an unsigned number in the chosen byte order.
    uint64_t Load(int32_t AWidth) const;
    // The AWidth bytes at the caret in little-endian order whatever the byte order (floats).
    std::array<uint8_t, MaxFieldBytes> LittleEndianBytes(int32_t AWidth) const;
    std::u16string FloatText(TInspectorField AField) const;
    std::u16string Utf8Text() const;
    std::u16string Utf16Text() const;
    std::u16string CharText() const;
    std::u16string GuidText() const;
    std::vector<uint8_t> Store(uint64_t AValue, int32_t AWidth) const;

    std::vector<uint8_t> FData;
    bool FBigEndian = false;
    const TCharEncoder* FEncoder = nullptr;
};

// ---- conversions the inspector is built from, shared with its tests --------------------------

// IEEE half precision to single and back (round to nearest even; overflow gives infinity).
float HalfToFloat(uint16_t AHalf);
uint16_t FloatToHalf(float AValue);

// "YYYY-MM-DD hh:mm:ss" in UTC of ASeconds since 1970-01-01, with ANanos100 (0..9999999) shown as a
// seven-digit fraction when non-zero. Years outside 1..9999 are written with as many digits as
// they need and a sign when negative.
std::u16string FormatUtcTime(int64_t ASeconds, int32_t ANanos100 = 0);
