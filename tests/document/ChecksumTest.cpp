// Checksums of known vectors, of 1 MiB of zeros against the command-line tools and bitwise
// references, and of a document range with an unsaved edit inside, read through its own window.
#include "document/TChecksum.h"
#include "document/TShownReader.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace
{

using enum TChecksumKind;
using TBytes = std::vector<uint8_t>;
using TValues = std::map<TChecksumKind, std::string>;

// Runs every kind in AllChecksumKinds over the range in one call and keys the digests by kind, so
// the tests do not depend on the order of the results. Exceptions from the computation pass
// through to the caller.
TValues Compute(TStream& AStream, int64_t AStart, int64_t ACount, const TProgressFunc& AProgress = {})
{
    TValues values;
    for (const TChecksumValue& v : ComputeChecksums(AStream, AStart, ACount, AllChecksumKinds, AProgress))
        values[v.Kind] = v.Hex;
    return values;
}

// The first word a tool such as sha256sum prints for APath.
std::string ToolDigest(const std::string& ATool, const std::string& APath)
{
    std::string out;
    // The single quotes keep a path with spaces in one argument. If the tool cannot be run or
    // prints nothing, the digest stays empty and the later comparison fails instead of being
    // skipped.
    if (FILE* pipe = popen((ATool + " '" + APath + "'").c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe))
            out = line;
        pclose(pipe);
    }
    // The tools print the digest, spaces and then the file name. Without a space, find gives npos
    // and the whole line is kept.
    return out.substr(0, out.find(' '));
}

// Bitwise references, independent of the libraries under test.
std::string ReferenceCrc32(const TBytes& ABytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : ABytes) {
        crc ^= b;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only when a 1 is shifted out. With no input the loops do not run and
        // ~0xFFFFFFFF gives 00000000.
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return Format("%08x", ~crc);
}

std::string ReferenceAdler32(const TBytes& ABytes)
{
    uint32_t a = 1, b = 0;
    for (uint8_t c : ABytes) {
        // Reducing at each step keeps both sums below 65536, so they fit side by side in the
        // result. For "abc", a goes 98, 196, 295 and b goes 98, 294, 589, which gives 024d0127.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return Format("%08x", (b << 16) | a);
}

// What the tools print for ABytes, written to a file of the scratch folder.
TValues References(const ScratchDir& ADir, const TBytes& ABytes)
{
    const std::string path = ADir.Write("reference.bin", ABytes);
    // ckXxHash64 has no entry here, so comparisons against these references leave it unchecked;
    // only the known vectors cover it.
    return { { ckCrc32, ReferenceCrc32(ABytes) }, { ckAdler32, ReferenceAdler32(ABytes) },
        { ckMd5, ToolDigest("md5sum", path) }, { ckSha1, ToolDigest("sha1sum", path) },
        { ckSha256, ToolDigest("sha256sum", path) }, { ckSha512, ToolDigest("sha512sum", path) } };
}

// Checks just the kinds present in AExpected. A kind missing from AActual makes at() throw, which
// fails the test.
void ExpectMatches(const TValues& AActual, const TValues& AExpected)
{
    for (const auto& [kind, hex] : AExpected)
        EXPECT_EQ(AActual.at(kind), hex) << TChecksum::Name(kind);
}

} // namespace

TEST(ChecksumTest, KnownVectors)
{
    struct Case {
        std::string Input;
        TValues Expected;
    };
    const Case cases[] = {
        { "",
            { { ckCrc32, "00000000" }, { ckAdler32, "00000001" }, { ckMd5, "d41d8cd98f00b204e9800998ecf8427e" },
                { ckSha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
                { ckSha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
                { ckSha512,
                    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63"
                    "b9"
                    "31bd47417a81a538327af927da3e" },
                { ckXxHash64, "ef46db3751d8e999" } } },
        { "abc",
            { { ckCrc32, "352441c2" }, { ckAdler32, "024d0127" }, { ckMd5, "900150983cd24fb0d6963f7d28e17f72" },
                { ckSha1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
                { ckSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
                { ckSha512,
                    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd45"
                    "4d4423643ce80e2a9ac94fa54ca49f" },
                { ckXxHash64, "44bc2cf5ad770999" } } },
    };
    for (const Case& c : cases) {
        MemoryStream stream(TBytes(c.Input.begin(), c.Input.end()));
        const TValues values = Compute(stream, 0, stream.Size());
        // ExpectMatches ignores kinds it has no expectation for, so the count is checked
        // separately.
        ASSERT_EQ(values.size(), AllChecksumKinds.size());
        ExpectMatches(values, c.Expected);
    }
}

TEST(ChecksumTest, MegabyteOfZerosMatchesTheToolsWhetherReadInPlaceOrCopied)
{
    ScratchDir dir;
    const TBytes zeros(1 << 20, 0);
    const TValues expected = References(dir, zeros);
    MemoryStream copied(zeros);
    ExpectMatches(Compute(copied, 0, copied.Size()), expected);
    // A window smaller than the range makes the computation cross refills.
    MemoryStream source(zeros);
    // The 1,048,576 bytes need at least eleven windows of this size.
    TBufferedStream windowed(&source, 100000);
    ExpectMatches(Compute(windowed, 0, windowed.Size()), expected);
}

TEST(ChecksumTest, RangeWithAnUnsavedEditMatchesTheShownBytes)
{
    ScratchDir dir;
    TBytes bytes = PatternBytes(300000);
    const std::string path = dir.Write("doc.bin", bytes);
    TDocumentFile doc;
    auto shown = doc.Attach(doc.OpenStream(path), path);
    TUndoRec edit;
    edit.AddrVA = 150000;
    edit.Buff = { 0xDE, 0xAD, 0xBE, 0xEF };
    doc.History().PushUndo(edit);
    doc.Refresh();
    // The file on disk keeps its old bytes; only this copy gets the edit, so a reader that missed
    // the edit would give different digests.
    std::copy(edit.Buff.begin(), edit.Buff.end(), bytes.begin() + 150000);

    // The range covers 100001 to 220000, with the edit at 150000 to 150003 inside it, and is
    // longer than the 64 KiB window.
    const int64_t start = 100001, count = 120000;
    const TValues expected = References(dir, TBytes(bytes.begin() + start, bytes.begin() + start + count));
    auto reader = OpenShownReader(doc, 64 * 1024);
    ExpectMatches(Compute(*reader, start, count), expected);
    // Someone else reading the same reader between two blocks does not disturb the computation.
    auto interfering = [&](int64_t, int64_t) {
        uint8_t b;
        // Leaves the shared reader at position 1, so a computation that relied on the position
        // staying put between blocks would hash the wrong bytes.
        reader->SetPosition(0);
        reader->ReadBuffer(&b, 1);
        return true;
    };
    ExpectMatches(Compute(*reader, start, count, interfering), expected);
}

TEST(ChecksumTest, ProgressReachesTheTotalAndCancelStops)
{
    ZeroStream stream(10 << 20);
    std::vector<int64_t> seen;
    Compute(stream, 0, stream.Size(), [&](int64_t ADone, int64_t ATotal) {
        EXPECT_EQ(ATotal, 10 << 20);
        seen.push_back(ADone);
        return true;
    });
    // At least one report must fall between the first at 0 and the last at the total.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 10 << 20);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // The handler accepts the report at 0 and refuses the first one after it, so the cancel comes
    // once work is under way.
    EXPECT_THROW(
        Compute(stream, 0, stream.Size(), [](int64_t ADone, int64_t) { return ADone == 0; }), EOperationCancelled);
}

TEST(ChecksumTest, RangePastTheEndIsAReadError)
{
    // Only 5 of the 10 bytes asked for exist after position 5; the result must be an error, not
    // the digest of a shorter range.
    MemoryStream stream(TBytes(10, 1));
    EXPECT_EQ(MessageOf<EReadError>([&] { Compute(stream, 5, 10); }), "Stream read error");
}
