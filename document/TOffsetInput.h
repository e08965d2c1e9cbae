// What the user types for the go-to offset and what a paste brings as hexadecimal text: the
// parsers that turn them into an address or bytes, with a message in words when they cannot.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>
#include <string>
#include <vector>

// How digits without a prefix or suffix are read: hexadecimal when a letter A-F appears, or
// always hexadecimal, or always decimal. "0x1F00" and "1F00h" are hexadecimal in every mode.
enum class TOffsetBase : uint8_t { obAuto, obHex, obDecimal };
// What a number counts from: the start of the data, the caret, or the end of the data (where
// "1" is the last byte). A leading + or - always counts from the caret, or from the end when
// the end is chosen.
enum class TOffsetOrigin : uint8_t { ooStart, ooCaret, ooEnd };

struct TOffsetRequest {
    std::u16string Text;
    TOffsetBase Base = TOffsetBase::obAuto;
    TOffsetOrigin Origin = TOffsetOrigin::ooStart;
    int64_t Caret = 0;
    // Bytes of data: the address must lie in 0 .. DataSize - 1.
    int64_t DataSize = 0;
};

struct TOffsetResult {
    bool Ok = false;
    int64_t Address = -1;
    // Why the text gives no address, in words the dialog shows; empty when Ok.
    std::u16string Error;
};

TOffsetResult ParseOffset(const TOffsetRequest& ARequest);

// True, with the bytes, when AText is nothing but hexadecimal bytes: pairs of digits, each group
// optionally prefixed with 0x, apart by blanks, commas or line breaks ("DE AD,0xBE\nEF",
// "DEADBEEF"). False for anything else, and for text with no digit at all.
bool ParseHexPaste(const std::u16string& AText, std::vector<uint8_t>& ABytes);
