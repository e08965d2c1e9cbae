// Command line of quillon-dump: what to dump, how to show values and characters.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A bad command line; the message is printed as the one line of the error.
class EUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TDumpOptions {
    std::string FileName;
    TByteViewMode Mode = TByteViewMode::bvmHex8;
    // From --encoding: a named encoding, "cp:N" (a code page) or "name:NAME" (an iconv name).
    TCharEncoderType EncodeType = TCharEncoderType::cetAnsi;
    int32_t CodePage = 0;
    std::string EncodingName;
    size_t BytesPerRow = 0; // 0: the editor's row length for the mode
    // Offset + Length never passes 0xFFFFFFFFFFFFFFFF, so every address of the dump fits 64 bits.
    uint64_t Offset = 0;
    std::optional<uint64_t> Length;
    int32_t AddressBits = 0; // 0: chosen from the file size as the editor does
    bool Help = false;
};

constexpr size_t MaxBytesPerRow = size_t(1) << 20;
// The FILE that stands for standard input.
constexpr const char* StandardInputName = "-";

// Raises EUsageError for anything it does not understand.
TDumpOptions ParseDumpOptions(int argc, const char* const* argv);

// AText as it may go into a message line: control characters and bytes that are not UTF-8 as
// escapes ("\n", "\xE9"), a backslash doubled; printable UTF-8 as it is.
std::string Printable(std::string_view AText);

extern const char* const DumpUsage;
