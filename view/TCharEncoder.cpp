// The character encoder on iconv: code page table, locale-based ANSI code page, cached
// conversion descriptors, the one-character-per-byte walk and the encoder's setters.
#include "view/TCharEncoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>

namespace
{

struct TCodePageInfo {
    int32_t CodePage;
    const char* IconvName;
    const char* Description;
    // Longest byte sequence of one character the display walk tries; 1 marks a single-byte page.
    int32_t MaxCharSize;
};

// The one table of code pages with their descriptions, ordered by number.
constexpr TCodePageInfo CodePages[] = {
    { 37, "IBM037", "IBM EBCDIC - U.S./Canada", 1 },
    { 437, "CP437", "OEM - United States", 1 },
    { 500, "IBM500", "IBM EBCDIC - International", 1 },
    { 737, "CP737", "OEM - Greek 437G", 1 },
    { 775, "CP775", "OEM - Baltic", 1 },
    { 850, "CP850", "OEM - Multilingual Latin I", 1 },
    { 852, "CP852", "OEM - Latin II", 1 },
    { 855, "CP855", "OEM - Cyrillic", 1 },
    { 857, "CP857", "OEM - Turkish", 1 },
    { 858, "CP858", "OEM - Multilingual Latin I + Euro", 1 },
    { 860, "CP860", "OEM - Portuguese", 1 },
    { 861, "CP861", "OEM - Icelandic", 1 },
    { 862, "CP862", "OEM - Hebrew", 1 },
    { 863, "CP863", "OEM - Canadian French", 1 },
    { 864, "CP864", "OEM - Arabic", 1 },
    { 865, "CP865", "OEM - Nordic", 1 },
    { 866, "CP866", "OEM - Russian", 1 },
    { 869, "CP869", "OEM - Modern Greek", 1 },
    { 874, "CP874", "ANSI/OEM - Thai", 1 },
    { 875, "IBM875", "IBM EBCDIC - Modern Greek", 1 },
    { 932, "CP932", "ANSI/OEM - Japanese Shift-JIS", 2 },
    { 936, "CP936", "ANSI/OEM - Simplified Chinese GBK", 2 },
    { 949, "CP949", "ANSI/OEM - Korean", 2 },
    { 950, "CP950", "ANSI/OEM - Traditional Chinese Big5", 2 },
    { 1026, "IBM1026", "IBM EBCDIC - Turkish (Latin-5)", 1 },
    { 1047, "IBM1047", "IBM EBCDIC - Latin-1/Open System", 1 },
    { 1200, "UTF-16LE", "Unicode", 2 },
    { 1201, "UTF-16BE", "Unicode - Big-Endian", 2 },
    { 1250, "CP1250", "ANSI - Central European", 1 },
    { 1251, "CP1251", "ANSI - Cyrillic", 1 },
    { 1252, "CP1252", "ANSI - Latin I", 1 },
    { 1253, "CP1253", "ANSI - Greek", 1 },
    { 1254, "CP1254", "ANSI - Turkish", 1 },
    { 1255, "CP1255", "ANSI - Hebrew", 1 },
    { 1256, "CP1256", "ANSI - Arabic", 1 },
    { 1257, "CP1257", "ANSI - Baltic", 1 },
    { 1258, "CP1258", "ANSI/OEM - Viet Nam", 1 },
    { 1361, "JOHAB", "Korean - Johab", 2 },
    { 10000, "MACINTOSH", "MAC - Roman", 1 },
    { 10007, "MAC-CYRILLIC", "MAC - Cyrillic", 1 },
    { 12000, "UTF-32LE", "Unicode UTF-32, little endian", 4 },
    { 12001, "UTF-32BE", "Unicode UTF-32, big endian", 4 },
    { 20127, "ASCII", "US-ASCII", 1 },
    { 20866, "KOI8-R", "Russian - KOI8-R", 1 },
    { 20932, "EUC-JP", "JIS X 0208-1990 & 0212-1990", 3 },
    { 20936, "GB2312", "Simplified Chinese GB2312", 2 },
    { 21866, "KOI8-U", "Ukrainian - KOI8-U", 1 },
    { 28591, "ISO-8859-1", "ISO 8859-1 Latin I", 1 },
    { 28592, "ISO-8859-2", "ISO 8859-2 Central Europe", 1 },
    { 28593, "ISO-8859-3", "ISO 8859-3 Latin 3", 1 },
    { 28594, "ISO-8859-4", "ISO 8859-4 Baltic", 1 },
    { 28595, "ISO-8859-5", "ISO 8859-5 Cyrillic", 1 },
    { 28596, "ISO-8859-6", "ISO 8859-6 Arabic", 1 },
    { 28597, "ISO-8859-7", "ISO 8859-7 Greek", 1 },
    { 28598, "ISO-8859-8", "ISO 8859-8 Hebrew", 1 },
    { 28599, "ISO-8859-9", "ISO 8859-9 Turkish", 1 },
    { 28603, "ISO-8859-13", "ISO 8859-13 Estonian", 1 },
    { 28605, "ISO-8859-15", "ISO 8859-15 Latin 9", 1 },
    { 28606, "ISO-8859-16", "ISO 8859-16 Romanian", 1 },
    // Shift sequences switch character sets for everything after them: listed because the
    // converter has them, refused because no cell can show them on their own.
    { 50220, "ISO-2022-JP", "ISO 2022 Japanese", 8 },
    { 50221, "ISO-2022-JP-1", "ISO 2022 Japanese with halfwidth Katakana", 8 },
    { 50222, "ISO-2022-JP-2", "ISO 2022 Japanese JIS X 0201-1989", 8 },
    { 50225, "ISO-2022-KR", "ISO 2022 Korean", 8 },
    { 50227, "ISO-2022-CN", "ISO 2022 Simplified Chinese", 8 },
    { 51932, "EUC-JP", "EUC - Japanese", 3 },
    { 51936, "EUC-CN", "EUC - Simplified Chinese", 2 },
    { 51949, "EUC-KR", "EUC - Korean", 2 },
    { 54936, "GB18030", "GB18030 Simplified Chinese (4 byte)", 4 },
    { 65000, "UTF-7", "UTF-7", 2 },
    { 65001, "UTF-8", "UTF-8", 3 },
};

const TCodePageInfo* FindCodePage(int32_t ACodePage)
{
    for (const TCodePageInfo& info : CodePages) {
        if (info.CodePage == ACodePage)
            return &info;
    }
    return nullptr;
}

// Upper case without blanks, hyphens and underscores: "utf-8" and "UTF8" compare equal.
std::string NormalizeName(std::string_view AName)
{
    std::string out;
    for (char c : AName) {
        if (c != '-' && c != '_' && c != ' ')
            out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool ParseNumber(std::string_view AText, int32_t& AValue)
{
    if (AText.empty() || AText.size() > 6)
        return false;
    int32_t value = 0;
    for (char c : AText) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    AValue = value;
    return true;
}

// The code page an encoding name stands for, 0 when it names none of ours.
int32_t CodePageOfName(std::string_view AName)
{
    static const std::map<std::string, int32_t> Aliases = {
        { "UTF16", 1200 },
        { "UNICODE", 1200 },
        { "UNICODEFFFE", 1201 },
        { "UTF32", 12000 },
        { "USASCII", 20127 },
        { "LATIN1", 28591 },
        { "SHIFTJIS", 932 },
        { "SJIS", 932 },
        { "MSKANJI", 932 },
        { "GBK", 936 },
        { "GB2312", 936 },
        { "BIG5", 950 },
        { "KSC56011987", 949 },
        { "UHC", 949 },
    };
    std::string name = NormalizeName(AName);
    if (auto it = Aliases.find(name); it != Aliases.end())
        return it->second;
    for (const TCodePageInfo& info : CodePages) {
        if (NormalizeName(info.IconvName) == name)
            return info.CodePage;
    }
    int32_t number = 0;
    for (std::string_view prefix : { "WINDOWS", "CP", "IBM", "MS" }) {
        if (name.starts_with(prefix) && ParseNumber(std::string_view(name).substr(prefix.size()), number))
            return number;
    }
    return 0;
}

std::u16string Ascii16(std::string_view AText)
{
    return std::u16string(AText.begin(), AText.end());
}

// The number padded with blanks to five characters, a blank, the description in parentheses.
std::u16string DisplayNameOf(int32_t ACodePage, std::string_view ADescription)
{
    std::u16string name = Ascii16(std::to_string(ACodePage));
    if (name.size() < 5)
        name.append(5 - name.size(), u' ');
    return name + u" (" + Ascii16(ADescription) + u")";
}

// Whether a character may stand in a cell of its own: not a control, not one of the private
// and special characters at the top of the plane, and not half of a surrogate pair.
inline bool IsShownChar(char16_t c)
{
    return c >= 0x20 && c < 0xF000 && (c < 0xD800 || c > 0xDFFF);
}

const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);

// Runs one complete conversion from the initial shift state, flushing what the converter
// still holds (stateful encodings end a run there). False on any invalid or cut input.
bool Convert(iconv_t ACd, const uint8_t* AIn, size_t AInLen, uint8_t* AOut, size_t AOutCap, size_t& AOutLen)
{
    iconv(ACd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(AIn));
    char* out = reinterpret_cast<char*>(AOut);
    size_t inLeft = AInLen;
    size_t outLeft = AOutCap;
    bool ok = iconv(ACd, &in, &inLeft, &out, &outLeft) != size_t(-1) && inLeft == 0
        && iconv(ACd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
    AOutLen = AOutCap - outLeft;
    return ok;
}

} // namespace

// One text encoding: bytes to UTF-16 and back through two cached iconv descriptors, with the
// characters of single bytes computed once.
class TEncoding
{
public:
    static std::unique_ptr<TEncoding> FromCodePage(int32_t ACodePage);
    static std::unique_ptr<TEncoding> FromName(std::string_view AName);
    ~TEncoding();
    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;

    bool IsSingleByte() const { return FMaxCharSize == 1; }
    TCodePageLayout Layout() const;
    const std::u16string& DisplayName() const { return FDisplayName; }
    const std::u16string& Description() const { return FDescription; }
    void Decode(const uint8_t* ABuff, size_t ACount, char16_t* AOut) const;
    // AChar is one character: one UTF-16 unit, or the two of a surrogate pair.
    std::vector<uint8_t> Encode(std::u16string_view AChar) const;

private:
    // Fixed-width Unicode forms are read unit by unit, without the converter.
    enum class TUnits : uint8_t { Iconv, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
    TEncoding(iconv_t AToUnicode, iconv_t AFromUnicode)
        : FToUnicode(AToUnicode)
        , FFromUnicode(AFromUnicode)
    {
    }
    static std::unique_ptr<TEncoding> Open(const char* AIconvName);
    void Describe(int32_t ACodePage, std::string_view ADescription);
    void BuildByteTables();
    int32_t ProbeMaxCharSize() const;
    bool ProbeStateful() const;
    size_t UnitSize() const;
    bool DecodeFirst(const uint8_t* ABytes, size_t ACount, char16_t& AChar) const;
    bool EncodeUnits(std::u16string_view AChar, std::vector<uint8_t>& ABytes) const;

    iconv_t FToUnicode;
    iconv_t FFromUnicode;
    TUnits FUnits = TUnits::Iconv;
    int32_t FMaxCharSize = 1;
    bool FStateful = false;
    std::u16string FDisplayName;
    std::u16string FDescription;
    // The character one byte makes on its own (-1: none), and what a single-byte page shows for it.
    std::array<int32_t, 256> FByteChar {};
    std::array<char16_t, 256> FByteShown {};
};

TEncoding::~TEncoding()
{
    iconv_close(FToUnicode);
    iconv_close(FFromUnicode);
}

std::unique_ptr<TEncoding> TEncoding::Open(const char* AIconvName)
{
    iconv_t to = iconv_open("UTF-16LE", AIconvName);
    if (to == NoIconv)
        return nullptr;
    iconv_t from = iconv_open(AIconvName, "UTF-16LE");
    if (from == NoIconv) {
        iconv_close(to);
        return nullptr;
    }
    return std::unique_ptr<TEncoding>(new TEncoding(to, from));
}

std::unique_ptr<TEncoding> TEncoding::FromCodePage(int32_t ACodePage)
{
    if (ACodePage == 0)
        ACodePage = SystemAnsiCodePage();
    if (ACodePage <= 0)
        return nullptr;
    const TCodePageInfo* info = FindCodePage(ACodePage);
    std::string iconvName;
    std::unique_ptr<TEncoding> encoding;
    if (info) {
        iconvName = info->IconvName;
        encoding = Open(info->IconvName);
    } else {
        for (const char* prefix : { "CP", "IBM", "WINDOWS-" }) {
            iconvName = prefix + std::to_string(ACodePage);
            if ((encoding = Open(iconvName.c_str())))
                break;
        }
    }
    if (!encoding)
        return nullptr;
    static constexpr std::pair<int32_t, TUnits> UnitPages[] = {
        { 1200, TUnits::Utf16LE },
        { 1201, TUnits::Utf16BE },
        { 12000, TUnits::Utf32LE },
        { 12001, TUnits::Utf32BE },
    };
    for (const auto& [codePage, units] : UnitPages) {
        if (codePage == ACodePage)
            encoding->FUnits = units;
    }
    encoding->FMaxCharSize = info ? info->MaxCharSize : encoding->ProbeMaxCharSize();
    encoding->Describe(ACodePage, info ? std::string_view(info->Description) : iconvName);
    return encoding;
}

std::unique_ptr<TEncoding> TEncoding::FromName(std::string_view AName)
{
    // An empty name would make iconv pick the locale's charset; that is not a name.
    if (AName.empty() || AName.size() > 64)
        return nullptr;
    for (char c : AName) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return nullptr;
    }
    if (int32_t codePage = CodePageOfName(AName)) {
        if (auto encoding = FromCodePage(codePage))
            return encoding;
    }
    std::unique_ptr<TEncoding> encoding = Open(std::string(AName).c_str());
    if (!encoding)
        return nullptr;
    encoding->FMaxCharSize = encoding->ProbeMaxCharSize();
    encoding->Describe(0, AName);
    return encoding;
}

// Code page 0 stands for an encoding known by name only: the name is all there is to show.
void TEncoding::Describe(int32_t ACodePage, std::string_view ADescription)
{
    FDescription = Ascii16(ADescription);
    FDisplayName = ACodePage ? DisplayNameOf(ACodePage, ADescription) : FDescription;
    FStateful = FUnits == TUnits::Iconv && ProbeStateful();
    BuildByteTables();
}

// An encoding with shift states writes a run of characters differently from the same
// characters one by one (each one opens and closes its own shift, or repeats a byte order mark).
// A cell shows the bytes of one character on their own, so such an encoding cannot be laid out.
bool TEncoding::ProbeStateful() const
{
    static constexpr char16_t Pairs[][2] = { { 0x4E2D, 0x6587 }, { 0x3042, 0x30A2 }, { 0xAC00, 0xAC01 },
        { 0x0416, 0x0417 }, { u'A', u'B' }, { 0x00E9, u'A' }, { 0x05D0, 0x05D1 }, { 0x20AC, u'+' } };
    for (const auto& pair : Pairs) {
        std::vector<uint8_t> first, second;
        if (!EncodeUnits(std::u16string_view(&pair[0], 1), first)
            || !EncodeUnits(std::u16string_view(&pair[1], 1), second))
            continue;
        const uint8_t in[4]
            = { uint8_t(pair[0] & 0xFF), uint8_t(pair[0] >> 8), uint8_t(pair[1] & 0xFF), uint8_t(pair[1] >> 8) };
        uint8_t out[64];
        size_t outLen = 0;
        first.insert(first.end(), second.begin(), second.end());
        if (!Convert(FFromUnicode, in, sizeof in, out, sizeof out, outLen)
            || !std::equal(first.begin(), first.end(), out, out + outLen))
            return true;
    }
    return false;
}

TCodePageLayout TEncoding::Layout() const
{
    switch (FUnits) {
    case TUnits::Utf16LE:
    case TUnits::Utf16BE:
        return TCodePageLayout::cplUtf16;
    case TUnits::Utf32LE:
    case TUnits::Utf32BE:
        return TCodePageLayout::cplUtf32;
    case TUnits::Iconv:
        break;
    }
    if (FStateful)
        return TCodePageLayout::cplStateful;
    return IsSingleByte() ? TCodePageLayout::cplSingleByte : TCodePageLayout::cplMultiByte;
}

size_t TEncoding::UnitSize() const
{
    switch (FUnits) {
    case TUnits::Utf16LE:
    case TUnits::Utf16BE:
        return 2;
    case TUnits::Utf32LE:
    case TUnits::Utf32BE:
        return 4;
    case TUnits::Iconv:
        break;
    }
    return 0;
}

// Encodings we have no table entry for: the longest sequence among characters of many scripts.
int32_t TEncoding::ProbeMaxCharSize() const
{
    static constexpr char16_t Samples[] = { u'A', 0x00E9, 0x0100, 0x03A9, 0x0416, 0x05D0, 0x0627, 0x0E01, 0x1EA0,
        0x20AC, 0x2116, 0x3042, 0x4E2D, 0xAC00, 0xFF71 };
    size_t longest = 1;
    for (char16_t c : Samples) {
        std::vector<uint8_t> bytes;
        if (EncodeUnits(std::u16string_view(&c, 1), bytes))
            longest = std::max(longest, bytes.size());
    }
    return int32_t(std::min<size_t>(longest, 8));
}

void TEncoding::BuildByteTables()
{
    for (int b = 0; b < 256; ++b) {
        uint8_t byte = uint8_t(b);
        char16_t c = 0;
        bool decoded = FUnits == TUnits::Iconv && DecodeFirst(&byte, 1, c);
        FByteChar[size_t(b)] = decoded ? int32_t(c) : -1;
        FByteShown[size_t(b)] = decoded && IsShownChar(c) ? c : u'.';
    }
}

// Whether exactly these bytes convert cleanly into at least one character; AChar is the first.
bool TEncoding::DecodeFirst(const uint8_t* ABytes, size_t ACount, char16_t& AChar) const
{
    if (FUnits != TUnits::Iconv) {
        // Every unit of bytes is one unit of text, whatever its value: a lone surrogate half or
        // a value past the Unicode range is a unit too, shown as a full stop, so the walk keeps
        // to the units' offsets. A character beyond the 16-bit plane cannot sit in one cell.
        if (ACount != UnitSize())
            return false;
        uint32_t value = 0;
        const bool little = FUnits == TUnits::Utf16LE || FUnits == TUnits::Utf32LE;
        for (size_t i = 0; i < ACount; ++i)
            value = value << 8 | ABytes[little ? ACount - 1 - i : i];
        AChar = value <= 0xFFFF ? char16_t(value) : u'.';
        return true;
    }
    uint8_t out[64];
    size_t outLen = 0;
    if (!Convert(FToUnicode, ABytes, ACount, out, sizeof out, outLen) || outLen < 2)
        return false;
    AChar = char16_t(out[0] | (out[1] << 8));
    return true;
}

void TEncoding::Decode(const uint8_t* ABuff, size_t ACount, char16_t* AOut) const
{
    if (IsSingleByte()) {
        for (size_t i = 0; i < ACount; ++i)
            AOut[i] = FByteShown[ABuff[i]];
        return;
    }
    std::fill(AOut, AOut + ACount, u'.');
    const size_t maxSize = size_t(FMaxCharSize);
    size_t a = 0;
    while (a < ACount) {
        size_t n = 1;
        for (;;) {
            char16_t c = 0;
            bool decoded = n == 1 ? FByteChar[ABuff[a]] >= 0 : DecodeFirst(ABuff + a, n, c);
            if (decoded) {
                if (n == 1)
                    c = char16_t(FByteChar[ABuff[a]]);
                if (IsShownChar(c))
                    AOut[a] = c;
                a += n;
                break;
            }
            // A longer sequence is not possible here: this byte keeps its full stop and the
            // walk goes on with the next one. Stopping the whole walk at the end of the row
            // would hide characters that follow a broken byte there.
            if (n + 1 > maxSize || a + n + 1 > ACount) {
                ++a;
                break;
            }
            ++n;
        }
    }
}

bool TEncoding::EncodeUnits(std::u16string_view AChar, std::vector<uint8_t>& ABytes) const
{
    uint8_t in[4] = {};
    for (size_t i = 0; i < AChar.size() && i < 2; ++i) {
        in[2 * i] = uint8_t(AChar[i] & 0xFF);
        in[2 * i + 1] = uint8_t(AChar[i] >> 8);
    }
    uint8_t out[32];
    size_t outLen = 0;
    if (!Convert(FFromUnicode, in, 2 * std::min<size_t>(AChar.size(), 2), out, sizeof out, outLen))
        return false;
    ABytes.assign(out, out + outLen);
    return true;
}

// A character the encoding cannot hold becomes its replacement character, or "?" where even
// that is missing, as desktop conversions do.
std::vector<uint8_t> TEncoding::Encode(std::u16string_view AChar) const
{
    std::vector<uint8_t> bytes;
    if (EncodeUnits(AChar, bytes) || EncodeUnits(u"\uFFFD", bytes) || EncodeUnits(u"?", bytes))
        return bytes;
    return {};
}

namespace
{

// The process-wide encodings of fixed code pages, created on first use and kept.
const TEncoding* SharedEncoding(int32_t ACodePage)
{
    static std::map<int32_t, std::unique_ptr<TEncoding>> Cache;
    auto it = Cache.find(ACodePage);
    if (it == Cache.end())
        it = Cache.emplace(ACodePage, TEncoding::FromCodePage(ACodePage)).first;
    return it->second.get();
}

int32_t GAnsiOverride = 0;

} // namespace

// ---- ANSI code page and names --------------------------------------------------------------

int32_t AnsiCodePageForLocale(std::string_view ALocale)
{
    std::string_view lang = ALocale.substr(0, ALocale.find_first_of("_.@"));
    std::string_view territory;
    if (size_t us = ALocale.find('_'); us != std::string_view::npos && us == lang.size())
        territory = ALocale.substr(us + 1, 2);
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), lang) != names.end();
    };
    if (is({ "ru", "uk", "be", "bg", "sr", "mk" }))
        return 1251;
    if (is({ "pl", "cs", "sk", "hu", "hr", "sl", "ro" }))
        return 1250;
    if (is({ "et", "lv", "lt" }))
        return 1257;
    if (is({ "zh" }))
        return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
    static constexpr std::pair<std::string_view, int32_t> Single[] = {
        { "el", 1253 },
        { "tr", 1254 },
        { "he", 1255 },
        { "ar", 1256 },
        { "vi", 1258 },
        { "th", 874 },
        { "ja", 932 },
        { "ko", 949 },
    };
    for (const auto& [name, codePage] : Single) {
        if (lang == name)
            return codePage;
    }
    return 1252;
}

namespace
{

int32_t LocaleAnsiCodePage()
{
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        // The program may not have adopted the user's locale; the environment still names it.
        locale = nullptr;
        for (const char* var : { "LC_ALL", "LC_CTYPE", "LANG" }) {
            const char* value = std::getenv(var);
            if (value && *value) {
                locale = value;
                break;
            }
        }
    }
    return AnsiCodePageForLocale(locale ? locale : "C");
}

} // namespace

// Asked for on every paint of the text column: the locale is looked at once, like a desktop's
// system locale that holds for the whole session.
std::u16string CodePageDescription(int32_t ACodePage)
{
    const TCodePageInfo* info = FindCodePage(ACodePage);
    return info ? Ascii16(info->Description) : std::u16string();
}

TCodePageProbe ProbeCodePage(int32_t ACodePage)
{
    if (ACodePage <= 0)
        return {};
    const std::unique_ptr<TEncoding> encoding = TEncoding::FromCodePage(ACodePage);
    if (!encoding)
        return {};
    return { encoding->Layout(), encoding->Description(), encoding->DisplayName() };
}

int32_t SystemAnsiCodePage()
{
    if (GAnsiOverride > 0)
        return GAnsiOverride;
    static const int32_t FromLocale = LocaleAnsiCodePage();
    return FromLocale;
}

void SetSystemAnsiCodePage(int32_t ACodePage)
{
    GAnsiOverride = ACodePage > 0 ? ACodePage : 0;
}

// ---- TCharEncoder --------------------------------------------------------------------------

TCharEncoder::TCharEncoder(ICharEncoderOwner* AOwner)
    : FOwner(AOwner)
{
    const TEncoding* encoding = CurrentEncoding();
    FEncodingDisplayName = encoding ? encoding->DisplayName() : std::u16string();
}

TCharEncoder::~TCharEncoder() = default;

const TEncoding* TCharEncoder::CurrentEncoding() const
{
    switch (FEncodeType) {
    case TCharEncoderType::cetDefault:
    case TCharEncoderType::cetAnsi:
        return SharedEncoding(SystemAnsiCodePage());
    case TCharEncoderType::cetAscii:
        return SharedEncoding(20127);
    case TCharEncoderType::cetUnicode:
        return SharedEncoding(1200);
    case TCharEncoderType::cetBigEndianUnicode:
        return SharedEncoding(1201);
    case TCharEncoderType::cetUTF7:
        return SharedEncoding(65000);
    case TCharEncoderType::cetUTF8:
        return SharedEncoding(65001);
    case TCharEncoderType::cetCodePage:
        return FCPEncoding.get();
    case TCharEncoderType::cetEncodingName:
        return FNameEncoding.get();
    }
    return nullptr;
}

bool TCharEncoder::IsSingleByte() const
{
    const TEncoding* encoding = CurrentEncoding();
    return encoding && encoding->IsSingleByte();
}

void TCharEncoder::EncodeBuffTo(const uint8_t* ABuff, size_t ACount, char16_t* AOut) const
{
    if (const TEncoding* encoding = CurrentEncoding())
        encoding->Decode(ABuff, ACount, AOut);
    else
        std::fill(AOut, AOut + ACount, u'.');
}

std::u16string TCharEncoder::EncodeBuff(const uint8_t* ABuff, size_t ACount) const
{
    std::u16string text(ACount, u'.');
    EncodeBuffTo(ABuff, ACount, text.data());
    return text;
}

std::u16string TCharEncoder::EncodeBuff(const std::vector<uint8_t>& ABuff) const
{
    return EncodeBuff(ABuff.data(), ABuff.size());
}

std::vector<uint8_t> TCharEncoder::EncodeChar(char16_t AChar) const
{
    const TEncoding* encoding = CurrentEncoding();
    return encoding ? encoding->Encode(std::u16string_view(&AChar, 1)) : std::vector<uint8_t>();
}

std::vector<uint8_t> TCharEncoder::EncodeText(std::u16string_view AText) const
{
    std::vector<uint8_t> bytes;
    const TEncoding* encoding = CurrentEncoding();
    if (!encoding)
        return bytes;
    for (size_t i = 0; i < AText.size();) {
        // A character outside the Basic Multilingual Plane is two units that convert together.
        const bool pair = i + 1 < AText.size() && (AText[i] & 0xFC00) == 0xD800 && (AText[i + 1] & 0xFC00) == 0xDC00;
        const size_t units = pair ? 2 : 1;
        const std::vector<uint8_t> one = encoding->Encode(AText.substr(i, units));
        bytes.insert(bytes.end(), one.begin(), one.end());
        i += units;
    }
    return bytes;
}

void TCharEncoder::SetEncodeType(TCharEncoderType AValue)
{
    if (AValue == FEncodeType)
        return;
    if (AValue == TCharEncoderType::cetCodePage) {
        auto encoding = TEncoding::FromCodePage(FCodePage);
        if (!encoding || !CanLayOut(encoding->Layout()))
            return;
        FCPEncoding = std::move(encoding);
    } else if (AValue == TCharEncoderType::cetEncodingName) {
        auto encoding = TEncoding::FromName(ToUtf8(FEncodingName));
        if (!encoding || !CanLayOut(encoding->Layout()))
            return;
        FNameEncoding = std::move(encoding);
    }
    FEncodeType = AValue;
    Changed();
}

void TCharEncoder::SetCodePage(int32_t AValue)
{
    if (AValue == FCodePage)
        return;
    auto encoding = TEncoding::FromCodePage(AValue);
    if (!encoding || !CanLayOut(encoding->Layout()))
        return;
    FCPEncoding = std::move(encoding);
    FCodePage = AValue;
    if (FEncodeType == TCharEncoderType::cetCodePage)
        Changed();
}

void TCharEncoder::SetEncodingName(const std::u16string& AValue)
{
    if (AValue == FEncodingName)
        return;
    auto encoding = TEncoding::FromName(ToUtf8(AValue));
    if (!encoding || !CanLayOut(encoding->Layout()))
        return;
    FNameEncoding = std::move(encoding);
    FEncodingName = AValue;
    if (FEncodeType == TCharEncoderType::cetEncodingName)
        Changed();
}

void TCharEncoder::Changed()
{
    const TEncoding* encoding = CurrentEncoding();
    FEncodingDisplayName = encoding ? encoding->DisplayName() : std::u16string();
    if (FOwner)
        FOwner->EncoderChanged();
}
