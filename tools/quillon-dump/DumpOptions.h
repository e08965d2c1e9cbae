// Command line of quillon-dump: what to dump, how to show values and characters.
#pragma once

#include "view/KvHexView.Common.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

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
    int64_t BytesPerRow = 0; // 0: the editor's row length for the mode
    int64_t Offset = 0;
    std::optional<int64_t> Length;
    int32_t AddressBits = 0; // 0: chosen from the file size as the editor does
    bool Help = false;
};

constexpr int64_t MaxBytesPerRow = 1 << 20;

// Raises EUsageError for anything it does not understand.
TDumpOptions ParseDumpOptions(int argc, const char* const* argv);


extern const char* const DumpUsage;
