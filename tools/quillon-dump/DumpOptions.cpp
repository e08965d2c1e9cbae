// Parsing of quillon-dump's options: modes, encodings, numbers in decimal or 0x hex.
#include "DumpOptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

// Turns the argument vector into a filled TDumpOptions, or throws EUsageError with a message that
// says what was wrong. ParseDumpOptions walks the arguments once and passes values on to the
// number, mode and encoding parsers. Checks and defaults that depend on several options wait until
// the walk is over, because options may come in any order. User text quoted in a message goes
// through Printable, so it cannot break the line or control the terminal. The usage text repeats
// defaults and limits that the code applies, so both have to change together.
const char* const DumpUsage
    = "Usage: quillon-dump [options] FILE\n"
      "Prints FILE as rows: address | values | characters, as the Quillon editor shows them.\n"
      "A FILE of - (a dash) reads standard input; name a file called - as ./-. A FIFO with no\n"
      "writer yet is waited for, as cat does. Files that report a size of 0 but have content\n"
      "(as in /proc and /sys) are read to their end, like a pipe.\n"
      "\n"
      "  --mode MODE            hex8 (default), hex16, hex32, hex64, int8, int16, int32, int64,\n"
      "                         uint8, uint16, uint32, uint64, float32, float64, float80, text\n"
      "  --encoding ENC         ansi (default), ascii, utf16le, utf16be, utf7, utf8,\n"
      "                         cp:N (a code page number), name:NAME (an iconv encoding name)\n"
      "  --bytes-per-row N      bytes in one row, 1 to 1048576 (default: 8 for int8/uint8,\n"
      "                         20 for float80, 64 for text, 16 otherwise)\n"
      "  --offset N             first byte to dump\n"
      "  --length N             number of bytes to dump (default: to the end of the file)\n"
      "  --address-width BITS   8, 16, 32 or 64 (default: by the file size; 32 for pipes)\n"
      "  --help                 print this text\n"
      "Numbers are decimal or hexadecimal with a 0x prefix, up to 0xFFFFFFFFFFFFFFFF;\n"
      "--offset plus --length may not pass that either.\n"
      "\n"
      "Exit status: 0 when everything was dumped; 1 when reading or writing failed, or the\n"
      "file ended before the size it had when the dump began (what was read is printed);\n"
      "2 for a bad command line or a FILE that cannot be opened.\n";

namespace
{

// The size must equal the number of entries. A larger one would compile and add entries with an
// empty name, which an empty value as in --mode= would then match.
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

std::string Quoted(std::string_view AText)
{
    return "'" + Printable(AText) + "'";
}

// Accepts digits only, with no sign, blank or suffix, and throws on an empty text or a value above
// 2^64 - 1. AOption serves only to start the message.
uint64_t ParseNumber(std::string_view AOption, std::string_view AText)
{
    int base = 10;
    std::string_view digits = AText;
    // A bare 0x is not taken as a prefix and fails below at its x. A leading zero alone has no
    // meaning, so 010 is ten.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty())
        throw EUsageError(std::string(AOption) + ": not a number: " + Quoted(AText));
    uint64_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9'             ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (d < 0)
            throw EUsageError(std::string(AOption) + ": not a number: " + Quoted(AText));
        // Both builtins return true when the result does not fit. For 18446744073709551616 the
        // multiplication still gives 18446744073709551610, and adding the 6 overflows.
        if (__builtin_mul_overflow(value, uint64_t(base), &value) || __builtin_add_overflow(value, uint64_t(d), &value))
            throw EUsageError(std::string(AOption) + ": number too large: " + Quoted(AText));
    }
    return value;
}

TByteViewMode ParseMode(std::string_view AText)
{
    // The match is exact, including case.
    for (const auto& [name, mode] : ModeNames) {
        if (name == AText)
            return mode;
    }
    throw EUsageError("--mode: unknown mode " + Quoted(AText));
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
    // With nothing after the colon the text falls through to the unknown encoding error. The
    // number may be hexadecimal too: cp:0x4E3 is page 1251.
    if (AText.starts_with("cp:") && AText.size() > 3) {
        const uint64_t page = ParseNumber("--encoding", AText.substr(3));
        // Checked before the cast, since the page is stored in 32 signed bits.
        if (page > INT32_MAX)
            throw EUsageError("--encoding: not a code page number: " + Quoted(AText.substr(3)));
        AOptions.EncodeType = T::cetCodePage;
        AOptions.CodePage = int32_t(page);
    } else if (AText.starts_with("name:") && AText.size() > 5) {
        // The name is stored as given; nothing is looked up here.
        AOptions.EncodeType = T::cetEncodingName;
        AOptions.EncodingName = AText.substr(5);
    } else {
        throw EUsageError("--encoding: unknown encoding " + Quoted(AText));
    }
}

} // namespace

// A repeated option overrides the earlier one, but a second FILE is an error. A bad option throws
// even when --help is also given, because the walk always runs to its end or to the first error.
TDumpOptions ParseDumpOptions(int argc, const char* const* argv)
{
    TDumpOptions options;
    bool bytesPerRowGiven = false;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone dash counts as a FILE, and after -- so does everything else, even a name that
        // starts with a dash.
        if (onlyFiles || !arg.starts_with("-") || arg == "-") {
            if (!options.FileName.empty())
                throw EUsageError("more than one FILE given: " + Quoted(arg));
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
        // Only the first = separates, so --encoding=name:a=b keeps a=b in the value.
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Uses the part after = if there was one, even an empty one, and otherwise consumes the
        // next argument by moving i. That argument is taken even if it looks like an option, so
        // --offset --length fails as not a number.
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
            const uint64_t bytes = ParseNumber(name, value);
            if (bytes < 1 || bytes > MaxBytesPerRow)
                throw EUsageError("--bytes-per-row: must be 1 to " + std::to_string(MaxBytesPerRow));
            options.BytesPerRow = size_t(bytes);
            // Needed because --mode may follow: the default for the mode must not replace a given
            // number.
            bytesPerRowGiven = true;
        } else if (name == "--offset") {
            takeValue();
            options.Offset = ParseNumber(name, value);
        } else if (name == "--length") {
            takeValue();
            options.Length = ParseNumber(name, value);
        } else if (name == "--address-width") {
            takeValue();
            const uint64_t bits = ParseNumber(name, value);
            if (bits != 8 && bits != 16 && bits != 32 && bits != 64)
                throw EUsageError("--address-width: must be 8, 16, 32 or 64");
            options.AddressBits = int32_t(bits);
        } else {
            throw EUsageError("unknown option " + Quoted(arg));
        }
    }
    // Comes before the checks below, so that --help works without a FILE.
    if (options.Help)
        return options;
    if (options.FileName.empty())
        throw EUsageError("no FILE given (try --help)");
    uint64_t end = 0;
    // Without a length there is no end to check. Offset 0xFFFFFFFFFFFFFFFF with length 0 still
    // passes; with length 1 it throws.
    if (options.Length && __builtin_add_overflow(options.Offset, *options.Length, &end))
        throw EUsageError("--offset plus --length passes 0xFFFFFFFFFFFFFFFF");
    if (!bytesPerRowGiven)
        options.BytesPerRow = size_t(DefaultBytesInRow(options.Mode));
    return options;
}

namespace
{

// The length of the well-formed UTF-8 sequence at the start of AText and its code point; 0 when
// the first byte starts none (a stray continuation, an overlong form, a surrogate, a cut-off end).
size_t Utf8Sequence(std::string_view AText, char32_t& ACode)
{
    // The cast matters where char is signed: 0xC3 would otherwise be negative and fail every range
    // test.
    const auto byte = [&](size_t i) { return uint8_t(AText[i]); };
    // AText must not be empty.
    const uint8_t lead = byte(0);
    size_t length = 0;
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms, and
    // from 0xF5 on the code would pass 0x10FFFF. All of these leave the length at 0.
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xF0 && lead < 0xF5)
        length = 4;
    if (length == 0 || length > AText.size())
        return 0;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    ACode = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        ACode = (ACode << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length, so entry 0 is never used. E0 80 80 decodes to 0, which is below 0x800 and
    // therefore overlong.
    static constexpr char32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (ACode < Smallest[length] || ACode > 0x10FFFF || (ACode >= 0xD800 && ACode <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t ACode)
{
    // Besides the ASCII controls and DEL this covers 0x80 to 0x9F, which some terminals also obey.
    return ACode < 0x20 || (ACode >= 0x7F && ACode < 0xA0);
}

} // namespace

// Leaves readable text as it is and escapes the rest. The backslash is doubled, so a real line
// break and a typed \n look different in the result.
std::string Printable(std::string_view AText)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(AText.size());
    auto escapeByte = [&](uint8_t b) {
        switch (b) {
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += "\\x";
            result += Hex[b >> 4];
            result += Hex[b & 15];
        }
    };
    while (!AText.empty()) {
        char32_t code = 0;
        size_t length = Utf8Sequence(AText, code);
        if (length == 0 || IsControl(code)) {
            // A control character of two bytes is escaped byte by byte, U+0085 as \xC2\x85. Of a
            // malformed sequence only the first byte is escaped, and reading goes on with the next
            // one, so C3 41 gives \xC3 and then A.
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i)
                escapeByte(uint8_t(AText[i]));
            // At least one byte must be removed per round, or a malformed byte would keep the loop
            // running forever.
            length = std::max<size_t>(length, 1);
        } else if (code == '\\') {
            result += "\\\\";
        } else {
            result.append(AText.substr(0, length));
        }
        AText.remove_prefix(length);
    }
    return result;
}
