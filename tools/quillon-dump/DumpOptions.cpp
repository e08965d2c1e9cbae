// Parsing of quillon-dump's options: modes, encodings, numbers in decimal or 0x hex.
#include "DumpOptions.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

const char* const DumpUsage
    = "Usage: quillon-dump [options] FILE\n"
      "Prints FILE as rows: address | values | characters, as the Quillon editor shows them.\n"
      "\n"
      "  --mode MODE            hex8 (default), hex16, hex32, hex64, int8, int16, int32, int64,\n"
      "                         uint8, uint16, uint32, uint64, float32, float64, float80, text\n"
      "  --encoding ENC         ansi (default), ascii, utf16le, utf16be, utf7, utf8,\n"
      "                         cp:N (a code page number), name:NAME (an iconv encoding name)\n"
      "  --bytes-per-row N      bytes in one row (default: 8 for int8/uint8, 20 for float80,\n"
      "                         64 for text, 16 otherwise)\n"
      "  --offset N             first byte to dump\n"
      "  --length N             number of bytes to dump (default: to the end of the file)\n"
      "  --address-width BITS   8, 16, 32 or 64 (default: by the file size)\n"
      "  --help                 print this text\n"
      "Numbers are decimal or hexadecimal with a 0x prefix.\n";

namespace
{

constexpr std::array<std::pair<std::string_view, TByteViewMode>, 16> ModeNames = { {
    { "hex8", TByteViewMode::bvmHex8 },
    { "hex16", TByteViewMode::bvmHex16 },
    { "hex32", TByteViewMode::bvmHex32 },
    { "hex64", TByteViewMode::bvmHex64 },
    { "int8", TByteViewMode::bvmInt8 },
    { "int16", TByteViewMode::bvmInt16 },
    { "int32", TByteViewMode::bvmInt32 },
    { "int64", TByteViewMode::bvmInt64 },
    { "uint8", TByteViewMode::bvmUInt8 },
    { "uint16", TByteViewMode::bvmUInt16 },
    { "uint32", TByteViewMode::bvmUInt32 },
    { "uint64", TByteViewMode::bvmUInt64 },
    { "float32", TByteViewMode::bvmFloat32 },
    { "float64", TByteViewMode::bvmFloat64 },
    { "float80", TByteViewMode::bvmFloat80 },
    { "text", TByteViewMode::bvmText },
} };

int64_t ParseNumber(std::string_view AOption, std::string_view AText)
{
    int base = 10;
    std::string_view digits = AText;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty())
        throw EUsageError(std::string(AOption) + ": not a number: '" + std::string(AText) + "'");
    uint64_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9'             ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (d < 0)
            throw EUsageError(std::string(AOption) + ": not a number: '" + std::string(AText) + "'");
        if (value > (uint64_t(INT64_MAX) - uint64_t(d)) / uint64_t(base))
            throw EUsageError(std::string(AOption) + ": number too large: '" + std::string(AText) + "'");
        value = value * uint64_t(base) + uint64_t(d);
    }
    return int64_t(value);
}

TByteViewMode ParseMode(std::string_view AText)
{
    for (const auto& [name, mode] : ModeNames) {
        if (name == AText)
            return mode;
    }
    throw EUsageError("--mode: unknown mode '" + std::string(AText) + "'");
}

// --encoding's value into the options: one of the named encodings, cp:N or name:NAME.
void ParseEncoding(std::string_view AText, TDumpOptions& AOptions)
{
    using T = TCharEncoderType;
    static constexpr std::pair<std::string_view, T> Named[] = {
        { "ansi", T::cetAnsi },
        { "ascii", T::cetAscii },
        { "utf16le", T::cetUnicode },
        { "utf16be", T::cetBigEndianUnicode },
        { "utf7", T::cetUTF7 },
        { "utf8", T::cetUTF8 },
    };
    for (const auto& [name, type] : Named) {
        if (AText == name) {
            AOptions.EncodeType = type;
            return;
        }
    }
    if (AText.starts_with("cp:") && AText.size() > 3) {
        const int64_t page = ParseNumber("--encoding", AText.substr(3));
        if (page > INT32_MAX)
            throw EUsageError("--encoding: not a code page number: '" + std::string(AText.substr(3)) + "'");
        AOptions.EncodeType = T::cetCodePage;
        AOptions.CodePage = int32_t(page);
    } else if (AText.starts_with("name:") && AText.size() > 5) {
        AOptions.EncodeType = T::cetEncodingName;
        AOptions.EncodingName = AText.substr(5);
    } else {
        throw EUsageError("--encoding: unknown encoding '" + std::string(AText) + "'");
    }
}

} // namespace

TDumpOptions ParseDumpOptions(int argc, const char* const* argv)
{
    TDumpOptions options;
    bool bytesPerRowGiven = false;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (onlyFiles || !arg.starts_with("-") || arg == "-") {
            if (!options.FileName.empty())
                throw EUsageError("more than one FILE given: '" + std::string(arg) + "'");
            options.FileName = arg;
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() {
            if (!hasValue) {
                if (i + 1 >= argc)
                    throw EUsageError(std::string(name) + ": missing value");
                value = argv[++i];
            }
        };
        if (name == "--mode") {
            takeValue();
            options.Mode = ParseMode(value);
        } else if (name == "--encoding") {
            takeValue();
            ParseEncoding(value, options);
        } else if (name == "--bytes-per-row") {
            takeValue();
            options.BytesPerRow = ParseNumber(name, value);
            if (options.BytesPerRow < 1 || options.BytesPerRow > MaxBytesPerRow)
                throw EUsageError("--bytes-per-row: must be 1 to " + std::to_string(MaxBytesPerRow));
            bytesPerRowGiven = true;
        } else if (name == "--offset") {
            takeValue();
            options.Offset = ParseNumber(name, value);
        } else if (name == "--length") {
            takeValue();
            options.Length = ParseNumber(name, value);
        } else if (name == "--address-width") {
            takeValue();
            int64_t bits = ParseNumber(name, value);
            if (bits != 8 && bits != 16 && bits != 32 && bits != 64)
                throw EUsageError("--address-width: must be 8, 16, 32 or 64");
            options.AddressBits = int32_t(bits);
        } else {
            throw EUsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.Help)
        return options;
    if (options.FileName.empty())
        throw EUsageError("no FILE given (try --help)");
    if (!bytesPerRowGiven)
        options.BytesPerRow = DefaultBytesInRow(options.Mode);
    return options;
}
