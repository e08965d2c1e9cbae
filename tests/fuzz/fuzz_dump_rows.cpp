// Fuzzes quillon-dump's row writer: any view mode, any encoding of the encoder's set, 1 byte to
// 1 MiB per row, any first address. The lines must not depend on how the bytes arrive (one piece,
// pieces of any size, separate dumps of whole rows) nor on the size of the output buffer, and
// each line must hold its address, values padded to the full row's width and one character per
// byte, as valid UTF-8.
#include "tests/fuzz/FuzzEncodings.h"
#include "tools/quillon-dump/DumpWriter.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace
{

constexpr int ModeCount = int(TByteViewMode::bvmText) + 1;
constexpr size_t MaxBytesPerRow = size_t(1) << 20;
// Enough for a few of the longest rows, few enough to keep the fuzzer quick.
constexpr size_t MaxDataSize = size_t(5) << 18;

struct TSetup {
    TByteViewMode Mode;
    size_t Encoding;
    int32_t AddressBits;
    size_t BytesPerRow;
    uint64_t FirstAddress;
    uint32_t Seed; // of the piece sizes and the buffer sizes
    std::string Data;
};

uint64_t Load(const uint8_t* ABytes, size_t ACount)
{
    uint64_t v = 0;
    for (size_t i = 0; i < ACount; ++i)
        v |= uint64_t(ABytes[i]) << (8 * i);
    return v;
}

// Header of 16 bytes: mode, encoding, widths, row length (3 bytes), first address (8), repeat
// count, seed; the rest is a pattern repeated to the data's length, so that a short input still
// makes long rows. The widths byte: bits 0-1 the address width, 2-3 the row length's range (with
// 6-7 also set: up to 1 MiB), 4-5 the repeat count's range.
constexpr size_t HeaderSize = 16;

// Mostly a few rows, which keeps the fuzzer quick, for the piece and buffer sizes are small as
// well; up to megabytes when the widths byte asks for them and the count is 0xF0 or more.
size_t Repeats(uint8_t AWidths, uint8_t ACount)
{
    if ((AWidths & 0x30) == 0x30 && ACount >= 0xF0)
        return 1 + size_t(ACount - 0xEF) * 4096;
    return 1 + (ACount & ((AWidths & 0x10) ? 255 : 15));
}

TSetup ReadSetup(const uint8_t* AData, size_t ASize)
{
    TSetup s;
    s.Mode = TByteViewMode(AData[0] % ModeCount);
    s.Encoding = AData[1] % FuzzEncodingCount;
    const uint8_t widths = AData[2];
    s.AddressBits = 8 << (widths & 3);
    // Short rows mostly, where most lines and most flushes happen; now and then up to 1 MiB, whose
    // megabytes of padding are slow to check.
    static constexpr size_t RowLimits[] = { 32, 300, 5000, 70000 };
    const size_t rowLimit = (widths & 0xCC) == 0xCC ? MaxBytesPerRow : RowLimits[(widths >> 2) & 3];
    s.BytesPerRow = 1 + size_t(Load(AData + 3, 3) % rowLimit);
    s.FirstAddress = Load(AData + 6, 8);
    const size_t repeats = Repeats(widths, AData[14]);
    s.Seed = AData[15] | (uint32_t(widths) << 8);
    const std::string_view pattern(reinterpret_cast<const char*>(AData + HeaderSize), ASize - HeaderSize);
    for (size_t i = 0; i < repeats && s.Data.size() < MaxDataSize; ++i)
        s.Data.append(pattern);
    s.Data.resize(std::min(s.Data.size(), MaxDataSize));
    // The dump's offsets end at 0xFFFFFFFFFFFFFFFF: the range always fits below it.
    s.FirstAddress = std::min<uint64_t>(s.FirstAddress, UINT64_MAX - s.Data.size());
    return s;
}

const uint8_t* Bytes(const std::string& AData, size_t AOffset = 0)
{
    return reinterpret_cast<const uint8_t*>(AData.data()) + AOffset;
}

// Each dump returns its own output, kept from run to run so that its pages stay mapped: fresh
// megabytes on every run would cost more than the dump.

// The bytes in one piece through one writer, with a buffer of ACapacity.
const std::string& DumpWhole(const TSetup& S, size_t ACapacity)
{
    static std::string out;
    out.clear();
    TDumpOutput output([&](const char* p, size_t n) { out.append(p, n); }, ACapacity);
    TRowFormatter rows(S.Mode, S.BytesPerRow, S.AddressBits, FuzzEncoder(S.Encoding));
    TDumpWriter writer(rows, output, S.FirstAddress);
    writer.Write(Bytes(S.Data), S.Data.size());
    writer.Finish();
    FUZZ_CHECK(writer.Position() == S.FirstAddress + S.Data.size(), "the writer ends at the wrong address");
    return out;
}

// The same bytes in pieces of random sizes, as reads from a pipe bring them, into a small buffer.
const std::string& DumpInPieces(const TSetup& S)
{
    std::mt19937 random(S.Seed);
    static std::string out;
    out.clear();
    TDumpOutput output([&](const char* p, size_t n) { out.append(p, n); }, 1 + random() % 4096);
    TRowFormatter rows(S.Mode, S.BytesPerRow, S.AddressBits, FuzzEncoder(S.Encoding));
    TDumpWriter writer(rows, output, S.FirstAddress);
    const size_t largest = 1 + std::min<size_t>(S.Data.size(), 2 * S.BytesPerRow + random() % 70000);
    for (size_t at = 0; at < S.Data.size();) {
        const size_t n = std::min<size_t>(S.Data.size() - at, random() % largest);
        writer.Write(Bytes(S.Data, at), n); // empty pieces too
        at += n;
    }
    writer.Finish();
    return out;
}

// Separate dumps of runs of whole rows, each starting at its own address, one after the other:
// what a script gets by dumping a file with --offset and --length piece by piece.
const std::string& DumpRowRuns(const TSetup& S)
{
    std::mt19937 random(S.Seed + 1);
    static std::string out;
    out.clear();
    for (size_t at = 0; at < S.Data.size();) {
        const size_t rowsInRun = 1 + random() % std::max<size_t>(1, S.Data.size() / S.BytesPerRow / 4 + 1);
        const size_t n = std::min(S.Data.size() - at, rowsInRun * S.BytesPerRow);
        TDumpOutput output([&](const char* p, size_t count) { out.append(p, count); }, 1 + random() % 65536);
        TRowFormatter rows(S.Mode, S.BytesPerRow, S.AddressBits, FuzzEncoder(S.Encoding));
        TDumpWriter writer(rows, output, S.FirstAddress + at);
        writer.Write(Bytes(S.Data, at), n);
        writer.Finish();
        at += n;
    }
    return out;
}

// The number of code points of valid UTF-8, or SIZE_MAX when it is not.
size_t CodePoints(std::string_view AText)
{
    size_t count = 0;
    for (size_t i = 0; i < AText.size(); ++count) {
        const uint8_t lead = uint8_t(AText[i]);
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > AText.size())
            return SIZE_MAX;
        for (size_t k = 1; k < length; ++k) {
            if ((uint8_t(AText[i + k]) & 0xC0) != 0x80)
                return SIZE_MAX;
        }
        i += length;
    }
    return count;
}

// The last ACount code points of AText split off; false when there are fewer.
bool SplitLastCodePoints(std::string_view AText, size_t ACount, std::string_view& AHead, std::string_view& ATail)
{
    size_t at = AText.size();
    for (size_t n = 0; n < ACount; ++n) {
        if (at == 0)
            return false;
        do
            --at;
        while (at > 0 && (uint8_t(AText[at]) & 0xC0) == 0x80);
    }
    AHead = AText.substr(0, at);
    ATail = AText.substr(at);
    return true;
}

std::string HexAddress(uint64_t AAddress, int32_t ABits)
{
    std::string digits;
    for (int shift = 60; shift >= 0; shift -= 4)
        digits += "0123456789ABCDEF"[(AAddress >> shift) & 15];
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - size_t(ABits / 4));
    return digits.substr(first);
}

// Line by line: "ADDRESS | VALUES | CHARACTERS", values as wide as a full row's.
void CheckLines(const TSetup& S, const std::string& AOut)
{
    FUZZ_CHECK(CodePoints(AOut) != SIZE_MAX, "the output is not valid UTF-8");
    size_t valuesWidth = SIZE_MAX;
    size_t lineStart = 0;
    for (size_t at = 0; at < S.Data.size(); at += S.BytesPerRow) {
        const size_t end = AOut.find('\n', lineStart);
        FUZZ_CHECK(end != std::string::npos, "the line of offset %zu is missing", at);
        const std::string_view line(AOut.data() + lineStart, end - lineStart);
        lineStart = end + 1;

        const std::string address = HexAddress(S.FirstAddress + at, S.AddressBits);
        FUZZ_CHECK(line.starts_with(address + " | "), "line of offset %zu: wrong address for %s", at, address.c_str());
        const size_t count = std::min(S.BytesPerRow, S.Data.size() - at);
        std::string_view rest = line.substr(address.size() + 3), values, chars;
        FUZZ_CHECK(SplitLastCodePoints(rest, count, values, chars) && values.ends_with(" | "),
            "line of offset %zu: no %zu characters after the values", at, count);
        const size_t width = CodePoints(values.substr(0, values.size() - 3));
        if (valuesWidth == SIZE_MAX)
            valuesWidth = width;
        FUZZ_CHECK(
            width == valuesWidth, "line of offset %zu: values %zu characters wide, not %zu", at, width, valuesWidth);
        FUZZ_CHECK(chars.find('\n') == std::string_view::npos, "a character cell holds a line break");
    }
    FUZZ_CHECK(lineStart == AOut.size(), "%zu bytes after the last line", AOut.size() - lineStart);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Value texts follow the process's decimal separator: the same one every run.
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize <= HeaderSize)
        return 0;
    const TSetup setup = ReadSetup(AData, ASize);
    const std::string& whole = DumpWhole(setup, TDumpOutput::DefaultCapacity);
    CheckLines(setup, whole);
    FUZZ_CHECK(DumpInPieces(setup) == whole, "pieces of random sizes give other lines than one piece");
    FUZZ_CHECK(DumpRowRuns(setup) == whole, "separate dumps of whole rows give other lines than one dump");
    return 0;
}
