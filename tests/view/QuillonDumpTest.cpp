// quillon-dump run as a user runs it: its numbers agree with od value for value, its lines carry
// the address, values and characters, and bad command lines end with one error line and status 2.
#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/KvHexView.Actions.h"
#include "view/KvTypes.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

struct TRun {
    std::string Out;
    std::string Err;
    int Status = -1;
};

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

std::string ReadAll(const std::string& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a command line under the C locale; stdout and stderr are kept apart.
TRun Shell(const std::string& ACommand)
{
    const std::string errPath = ::testing::TempDir() + std::to_string(::getpid()) + "_quillon_dump_stderr.txt";
    TRun run;
    FILE* pipe = ::popen(("LC_ALL=C " + ACommand + " 2>" + Quote(errPath)).c_str(), "r");
    if (!pipe)
        return run;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.Out.append(buffer, n);
    int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Err = ReadAll(errPath);
    ::unlink(errPath.c_str());
    return run;
}

TRun Dump(const std::string& AArgs)
{
    return Shell(Quote(QUILLON_DUMP_PATH) + " " + AArgs);
}

std::vector<std::string> Lines(const std::string& AText)
{
    std::vector<std::string> lines;
    std::istringstream in(AText);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& AText)
{
    std::vector<std::string> words;
    std::istringstream in(AText);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

struct TLine {
    std::string Address, Values, Chars;
};

// Address and values never hold " | "; the characters may.
TLine Split(const std::string& ALine)
{
    size_t first = ALine.find(" | ");
    size_t second = ALine.find(" | ", first + 3);
    if (first == std::string::npos || second == std::string::npos)
        return { ALine, "", "" };
    return { ALine.substr(0, first), ALine.substr(first + 3, second - first - 3), ALine.substr(second + 3) };
}

std::vector<std::string> DumpedValues(const std::string& AArgs)
{
    TRun run = Dump(AArgs);
    EXPECT_EQ(run.Status, 0) << AArgs << ": " << run.Err;
    std::vector<std::string> values;
    for (const std::string& line : Lines(run.Out)) {
        for (std::string& w : Words(Split(line).Values))
            values.push_back(std::move(w));
    }
    return values;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class QuillonDumpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Random bytes of an odd length, so that the last value of every width is cut short.
        std::mt19937 random(20261214);
        std::string bytes(1007, '\0');
        for (char& c : bytes)
            c = char(random());
        Write(RandomFile(), bytes);

        std::vector<double> doubles = { 0.0, -0.0, 1.5, -2.25e-300, 1e300, 3.141592653589793, 5e-324, 1e-310,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), 123456789012345678.0, 0.1 };
        for (int i = 0; i < 200; ++i)
            doubles.push_back(std::ldexp(double(random()) / 4294967296.0 - 0.5, int(random() % 2000) - 1000));
        std::string doubleBytes(reinterpret_cast<const char*>(doubles.data()), doubles.size() * sizeof(double));
        Write(DoubleFile(), doubleBytes);

        std::vector<float> floats = { 0.0f, -0.0f, 0.1f, 1e-45f, 3.4e38f, -1.17549435e-38f,
            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() };
        for (int i = 0; i < 200; ++i)
            floats.push_back(std::ldexp(float(random()) / 4294967296.0f - 0.5f, int(random() % 250) - 125));
        Write(FloatFile(), std::string(reinterpret_cast<const char*>(floats.data()), floats.size() * sizeof(float)));
    }

    static void TearDownTestSuite()
    {
        for (const std::string& path : { RandomFile(), DoubleFile(), FloatFile(), Temp("quillon_dump_hello.bin") })
            ::unlink(path.c_str());
    }

    static void Write(const std::string& APath, const std::string& ABytes)
    {
        std::ofstream(APath, std::ios::binary | std::ios::trunc) << ABytes;
    }
    // ctest runs every test in a process of its own, side by side: each keeps its own files.
    static std::string Temp(const char* AName)
    {
        return ::testing::TempDir() + std::to_string(::getpid()) + "_" + AName;
    }
    static std::string RandomFile() { return Temp("quillon_dump_random.bin"); }
    static std::string DoubleFile() { return Temp("quillon_dump_doubles.bin"); }
    static std::string FloatFile() { return Temp("quillon_dump_floats.bin"); }
};

} // namespace

TEST_F(QuillonDumpTest, IntegerAndHexValuesMatchOdValueForValue)
{
    struct Case {
        const char* Mode;
        const char* OdType;
    };
    const Case cases[] = {
        { "int8", "d1" },
        { "int16", "d2" },
        { "int32", "d4" },
        { "int64", "d8" },
        { "uint8", "u1" },
        { "uint16", "u2" },
        { "uint32", "u4" },
        { "uint64", "u8" },
        { "hex8", "x1" },
        { "hex16", "x2" },
        { "hex32", "x4" },
        { "hex64", "x8" },
    };
    for (const Case& c : cases) {
        std::vector<std::string> ours = DumpedValues(std::string("--mode ") + c.Mode + " " + Quote(RandomFile()));
        std::vector<std::string> od
            = Words(Shell(std::string("od -An -v -t ") + c.OdType + " " + Quote(RandomFile())).Out);
        for (std::string& w : od)
            w = Upper(w);
        ASSERT_FALSE(od.empty());
        EXPECT_EQ(ours, od) << c.Mode;
    }
}

TEST_F(QuillonDumpTest, FloatValuesMatchOdValueForValue)
{
    struct Case {
        const char* Mode;
        const char* OdType;
        std::string File;
    };
    const Case cases[] = { { "float32", "f4", FloatFile() }, { "float64", "f8", DoubleFile() } };
    for (const Case& c : cases) {
        std::vector<std::string> ours = DumpedValues(std::string("--mode ") + c.Mode + " " + Quote(c.File));
        std::vector<std::string> od = Words(Shell(std::string("od -An -v -t ") + c.OdType + " " + Quote(c.File)).Out);
        ASSERT_EQ(ours.size(), od.size()) << c.Mode;
        for (size_t i = 0; i < od.size(); ++i) {
            // od prints the shortest text that reads back as the value; ours has 15 digits.
            const double mine = std::strtod(ours[i].c_str(), nullptr);
            const double exact = std::strtod(od[i].c_str(), nullptr);
            const std::string where
                = std::string(c.Mode) + " value " + std::to_string(i) + ": " + ours[i] + " vs " + od[i];
            if (std::isnan(exact)) {
                EXPECT_TRUE(std::isnan(mine)) << where;
            } else if (std::isinf(exact) || exact == 0) {
                EXPECT_EQ(mine, exact) << where; // both zeros show as 0
            } else if (c.OdType[1] == '4') {
                EXPECT_EQ(float(mine), float(exact)) << where;
            } else {
                EXPECT_LE(std::fabs(mine - exact), 1e-14 * std::fabs(exact) + 1e-323) << where;
            }
        }
    }
}

TEST_F(QuillonDumpTest, LinesHoldAddressValuesAndCharacters)
{
    const std::string file = Temp("quillon_dump_hello.bin");
    Write(file, std::string("Hello\0\x01World, and more\xE9", 23));
    TRun run = Dump("--bytes-per-row 8 --encoding cp:1252 " + Quote(file));
    EXPECT_EQ(run.Out,
        "00 | 48 65 6C 6C 6F 00 01 57 | Hello..W\n"
        "08 | 6F 72 6C 64 2C 20 61 6E | orld, an\n"
        "10 | 64 20 6D 6F 72 65 E9    | d more\xC3\xA9\n");

    // Code page numbers are numbers like the others: hexadecimal with 0x too.
    EXPECT_EQ(Dump("--bytes-per-row 8 --encoding cp:0x4E4 " + Quote(file)).Out, run.Out);

    run = Dump("--offset 0x10 --length 3 --bytes-per-row 3 --address-width 32 --mode text " + Quote(file));
    EXPECT_EQ(run.Out, "00000010 | d m   | d m\n"); // room for the blanks between characters
    run = Dump("--mode hex16 --length 3 --encoding utf16le " + Quote(file));
    // A short row is padded so that its characters stand under those of full rows.
    EXPECT_EQ(run.Out, "00 | 6548 006C" + std::string(30, ' ') + " | \u6548..\n");
    run = Dump("--offset 100 " + Quote(file));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
}

TEST_F(QuillonDumpTest, AddressWidthFollowsTheFileSize)
{
    const std::string file = Temp("quillon_dump_sparse.bin");
    const std::pair<int64_t, std::string> cases[]
        = { { 255, "F0" }, { 256, "00F0" }, { 65536, "000000F0" }, { 3LL << 30, "00000000000000F0" } };
    for (const auto& [size, address] : cases) {
        Write(file, "");
        ASSERT_EQ(::truncate(file.c_str(), size), 0); // sparse: takes no room on disk
        TRun run = Dump("--offset 0xF0 --length 1 " + Quote(file));
        EXPECT_EQ(Split(run.Out).Address, address) << size;
    }
    ::unlink(file.c_str());
}

TEST_F(QuillonDumpTest, BadCommandLinesEndWithOneErrorLineAndStatusTwo)
{
    const std::string file = Quote(RandomFile());
    const std::string args[] = {
        "--mode bogus " + file,
        "--bytes-per-row 0 " + file,
        "--bytes-per-row 0x2000000 " + file,
        "--length -1 " + file,
        "--offset 12x " + file,
        "--offset 99999999999999999999 " + file,
        "--offset 0x10000000000000000 " + file,
        // Offsets are unsigned 64-bit numbers, and so is the end of the range they make.
        "--offset 0xFFFFFFFFFFFFFFF0 --length 0x10 /dev/zero",
        "--offset 1 --length 0xFFFFFFFFFFFFFFFF /dev/zero",
        "--encoding cp:99999 " + file,
        "--encoding cp:50220 " + file,
        "--encoding name:NO-SUCH " + file,
        "--encoding latin " + file,
        "--address-width 12 " + file,
        "--frobnicate " + file,
        "--mode",
        "",
        file + " " + file,
        Quote(Temp("does_not_exist.bin")),
        Quote(Temp("no\nsuch\xE9.bin")), // a name's newline must not break the one line
        Quote(::testing::TempDir()),
    };
    for (const std::string& a : args) {
        TRun run = Dump(a);
        EXPECT_EQ(run.Status, 2) << a;
        EXPECT_EQ(run.Out, "") << a;
        EXPECT_EQ(Lines(run.Err).size(), 1u) << a << ": " << run.Err;
        EXPECT_EQ(run.Err.rfind("quillon-dump: ", 0), 0u) << run.Err;
    }
}

TEST_F(QuillonDumpTest, HelpPrintsTheUsage)
{
    TRun run = Dump("--help");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.rfind("Usage: quillon-dump [options] FILE", 0), 0u);
    // What a script needs to know: standard input, waiting FIFOs and what the statuses mean.
    for (const char* topic : { "standard input", "FIFO", "Exit status" })
        EXPECT_NE(run.Out.find(topic), std::string::npos) << topic;
}

// The dump is how a user gets the editor's rows out of a file without the editor: a whole row
// copied as text must read exactly like the dump's line for it, in every view mode.
TEST_F(QuillonDumpTest, WholeRowsReadLikeTextCopiedFromTheEditor)
{
    struct Case {
        const char* Mode;
        TByteViewMode ViewMode;
        int32_t BytesPerRow;
    };
    const Case cases[] = {
        { "hex8", TByteViewMode::bvmHex8, 16 },
        { "hex16", TByteViewMode::bvmHex16, 16 },
        { "hex32", TByteViewMode::bvmHex32, 16 },
        { "hex64", TByteViewMode::bvmHex64, 16 },
        { "int8", TByteViewMode::bvmInt8, 8 },
        { "int16", TByteViewMode::bvmInt16, 16 },
        { "int32", TByteViewMode::bvmInt32, 16 },
        { "int64", TByteViewMode::bvmInt64, 16 },
        { "uint8", TByteViewMode::bvmUInt8, 8 },
        { "uint16", TByteViewMode::bvmUInt16, 16 },
        { "uint32", TByteViewMode::bvmUInt32, 16 },
        { "uint64", TByteViewMode::bvmUInt64, 16 },
        { "float32", TByteViewMode::bvmFloat32, 16 },
        { "float64", TByteViewMode::bvmFloat64, 16 },
        { "float80", TByteViewMode::bvmFloat80, 20 },
        { "text", TByteViewMode::bvmText, 64 },
    };
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(320);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    const std::string file = Temp("quillon_dump_copy.bin");
    Write(file, std::string(bytes.begin(), bytes.end()));

    FakeHost host { 640, 480 };
    TKvHexView view;
    host.Client = &view;
    view.SetHost(&host);
    view.Encoder().SetCodePage(1252);
    view.SetDataStream(new MemoryStream(bytes), 0, TStreamOwnership::soOwned);
    for (const Case& c : cases) {
        view.SetByteViewMode(c.ViewMode);
        view.SetBytesInRow(c.BytesPerRow);
        view.SelectAddressRange(0, int64_t(bytes.size()) - 1);
        std::u16string copied;
        ASSERT_TRUE(SelectionCopyText(view, TCopyStyle::csAsText, copied)) << c.Mode;

        TRun run = Dump(std::string("--address-width 32 --encoding cp:1252 --bytes-per-row ")
            + std::to_string(c.BytesPerRow) + " --mode " + c.Mode + " " + Quote(file));
        ASSERT_EQ(run.Status, 0) << c.Mode << ": " << run.Err;
        std::string expected = ToUtf8(copied);
        for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
            expected.erase(at, 1);
        EXPECT_EQ(run.Out, expected) << c.Mode;
    }
    ::unlink(file.c_str());
}

namespace
{

// Thai text in code page 874: every letter takes three bytes of UTF-8, the most a cell can take.
// Words and so rows vary in length, so some row comes to the end of the output buffer with a
// little less room than it needs: with this seed that happens at 64 and 100 bytes per row.
std::string ThaiText(size_t ASize)
{
    std::mt19937 random(29);
    std::string text;
    text.reserve(ASize);
    while (text.size() < ASize) {
        for (unsigned n = 1 + random() % 10; n > 0; --n)
            text += char(0xA1 + random() % (0xFB - 0xA1));
        text += random() % 16 == 0 ? '\n' : ' ';
    }
    text.resize(ASize);
    return text;
}

// Where two long outputs part: the first line that differs, as "line N".
std::string FirstDifference(const std::string& A, const std::string& B)
{
    const auto [a, b] = std::mismatch(A.begin(), A.end(), B.begin(), B.end());
    if (a == A.end() && b == B.end())
        return "none";
    return "line " + std::to_string(std::count(A.begin(), a, '\n') + 1);
}

struct TPiecesCase {
    const char* Name;
    bool Thai; // else all bytes 0x80, the euro sign of code page 1252
    uint64_t Size;
    const char* Args;
    uint64_t BytesPerRow;
};

void PrintTo(const TPiecesCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Args;
}

class QuillonDumpPiecesTest : public QuillonDumpTest, public ::testing::WithParamInterface<TPiecesCase>
{
};

} // namespace

// Rows whose characters all take three bytes of UTF-8, short and very long rows: the whole file in
// one run must read exactly like the same bytes dumped in pieces of 64 KiB (cut at row ends).
TEST_P(QuillonDumpPiecesTest, LongOutputEqualsTheDumpOfTheSameBytesInPieces)
{
    const TPiecesCase& c = GetParam();
    const std::string file = Temp(c.Thai ? "quillon_dump_thai.txt" : "quillon_dump_0x80.bin");
    Write(file, c.Thai ? ThaiText(c.Size) : std::string(c.Size, '\x80'));
    const std::string args = std::string(c.Args) + " " + Quote(file);

    TRun whole = Dump(args);
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    EXPECT_EQ(Lines(whole.Out).size(), (c.Size + c.BytesPerRow - 1) / c.BytesPerRow);

    // Over a hundred dumps: four at a time, each into a file of its own, joined in order. Leaks
    // are looked for in the whole dump above, which runs the same code.
    const uint64_t piece = std::max<uint64_t>(1, 65536 / c.BytesPerRow) * c.BytesPerRow;
    const std::string script = Temp("quillon_dump_piece.sh");
    const std::string prefix = Temp("quillon_dump_piece_");
    Write(script,
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" exec " + Quote(QUILLON_DUMP_PATH) + " --offset \"$1\" --length "
            + std::to_string(piece) + " " + args + " > " + Quote(prefix) + "\"$1\"\n");
    std::string offsets, pieceFiles;
    for (uint64_t at = 0; at < c.Size; at += piece) {
        offsets += std::to_string(at) + " ";
        pieceFiles += " " + Quote(prefix + std::to_string(at));
    }
    TRun pieces = Shell("echo " + offsets + "| xargs -n 1 -P 4 sh " + Quote(script) + " && cat" + pieceFiles);
    Shell("rm -f " + Quote(script) + pieceFiles);
    ASSERT_EQ(pieces.Status, 0) << pieces.Err;
    // Megabytes each: say where they part rather than print both.
    EXPECT_TRUE(whole.Out == pieces.Out) << "first difference: " << FirstDifference(whole.Out, pieces.Out);
    ::unlink(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, QuillonDumpPiecesTest,
    ::testing::Values(TPiecesCase { "Thai", true, 2'500'000, "--mode text --encoding cp:874", 64 },
        TPiecesCase { "ThaiRowsOf100", true, 2'500'000, "--mode text --encoding cp:874 --bytes-per-row 100", 100 },
        TPiecesCase {
            "ThaiRowsOf1MiB", true, 2'500'000, "--mode text --encoding cp:874 --bytes-per-row 1048576", 1048576 },
        TPiecesCase { "EuroSigns", false, uint64_t(8) << 20, "--mode text --encoding cp:1252 --bytes-per-row 42", 42 }),
    [](const ::testing::TestParamInfo<TPiecesCase>& AInfo) { return std::string(AInfo.param.Name); });

// A file cut while it is dumped: the rows read stay printed, the status says the dump is not
// whole, and the message names the file (escaped) and how far the dump got.
TEST_F(QuillonDumpTest, FileThatShrinksWhileReadEndsWithStatusOneAndTheOffsetReached)
{
    const std::string file = Temp("quillon_dump_cut\nshort\xE9.bin");
    const std::string errPath = Temp("quillon_dump_cut_stderr.txt");
    Write(file, "");
    ASSERT_EQ(::truncate(file.c_str(), 64 << 20), 0);
    // The dump reads 4 MiB before it prints a row and cannot read on before its output is taken:
    // once the first byte has come, the cut lands before the second read, every time.
    FILE* pipe = ::popen((Quote(QUILLON_DUMP_PATH) + " " + Quote(file) + " 2>" + Quote(errPath)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out(1, char(std::fgetc(pipe)));
    ASSERT_EQ(::truncate(file.c_str(), 1'000'000), 0);
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), size_t(4 << 20) / 16);
    EXPECT_EQ(Split(lines.back()).Address, "003FFFF0");
    const std::string escaped
        = ::testing::TempDir() + std::to_string(::getpid()) + "_quillon_dump_cut\\nshort\\xE9.bin";
    EXPECT_EQ(ReadAll(errPath),
        "quillon-dump: '" + escaped + "' ended at offset 0x400000 instead of 0x4000000: it shrank while it was read\n");

    // Asking for more than the file holds is not a cut.
    TRun run = Dump("--offset 999990 --length 100 " + Quote(file));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out).size(), 1u);
    ::unlink(file.c_str());
    ::unlink(errPath.c_str());
}

TEST_F(QuillonDumpTest, OutputThatCannotBeWrittenEndsWithStatusOne)
{
    TRun run = Shell(Quote(QUILLON_DUMP_PATH) + " " + Quote(RandomFile()) + " > /dev/full");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quillon-dump: cannot write the output: No space left on device\n");
}

// A position past off_t's reach that the file takes (/proc/PID/mem) is no failure to move there;
// the read that fails says its own reason.
TEST_F(QuillonDumpTest, FailedReadAtAHugeOffsetSaysTheRealReason)
{
    TRun run = Dump("--offset 0xFFFFFFFFFFFFF000 /proc/self/mem");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quillon-dump: cannot read '/proc/self/mem' at offset 0xFFFFFFFFFFFFF000: Input/output error\n");
}

// /proc files report a size of 0 and have content all the same.
TEST_F(QuillonDumpTest, FilesThatClaimToBeEmptyAreReadToTheirEnd)
{
    TRun run = Dump("--mode text /proc/self/status");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(Split(lines[0]).Chars.rfind("Name:.quillon-dump.", 0), 0u) << lines[0];

    run = Dump("--mode text --offset 6 --length 12 --bytes-per-row 12 /proc/self/status");
    EXPECT_EQ(run.Out, "00000006 | quillon-dump" + std::string(11, ' ') + " | quillon-dump\n");
}

TEST_F(QuillonDumpTest, AddressesRunPastTwoToTheSixtyThirdUnsigned)
{
    const std::string zeros = " | 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | ................\n";
    TRun run = Dump("--offset 0x7FFFFFFFFFFFFFF0 --length 0x20 /dev/zero");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "7FFFFFFFFFFFFFF0" + zeros + "8000000000000000" + zeros);
    // Without a length the dump stops where 64-bit offsets end.
    run = Dump("--offset 0xFFFFFFFFFFFFFFE0 /dev/zero");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
        "FFFFFFFFFFFFFFE0" + zeros
            + "FFFFFFFFFFFFFFF0 | 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    | ...............\n");
}

TEST_F(QuillonDumpTest, DashReadsStandardInputAndAFifoWaitsForItsWriter)
{
    const std::string expected = "00000002 | 6C 6C 6F 20 77 6F 72 6C 64" + std::string(21, ' ') + " | llo world\n";
    const std::string tool = Quote(QUILLON_DUMP_PATH);
    TRun run = Shell("printf 'hello world' | " + tool + " --offset 2 -");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);

    // A file on standard input is still a file: its size sets the address width, and it seeks.
    const std::string file = Temp("quillon_dump_stdin.bin");
    Write(file, "hello world");
    run = Shell(tool + " --offset 2 - < " + Quote(file));
    EXPECT_EQ(run.Out, "02 | 6C 6C 6F 20 77 6F 72 6C 64" + std::string(21, ' ') + " | llo world\n");
    EXPECT_EQ(run.Out, Dump("--offset 2 " + Quote(file)).Out);

    // The dump opens the FIFO first and waits; the writer comes afterwards.
    const std::string fifo = Temp("quillon_dump_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    run = Shell(tool + " --offset 2 " + Quote(fifo) + " & printf 'hello world' > " + Quote(fifo) + "; wait $!");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);
    ::unlink(fifo.c_str());
    ::unlink(file.c_str());
}
