// quillon-dump run as a user runs it: its numbers agree with od value for value, its lines carry
// the address, values and characters, and bad command lines end with one error line and status 2.
#include "tests/support/FakeHost.h"
#include "tests/support/MemoryStream.h"
#include "view/KvHexView.Actions.h"
#include "view/KvTypes.h"
#include "view/TCharEncoder.h"
#include "view/TKvHexView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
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
        "--encoding cp:99999 " + file,
        "--encoding name:NO-SUCH " + file,
        "--encoding latin " + file,
        "--address-width 12 " + file,
        "--frobnicate " + file,
        "--mode",
        "",
        file + " " + file,
        Quote(Temp("does_not_exist.bin")),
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

        TRun run = Dump(std::string("--address-width 32 --encoding cp:1252 --bytes-per-row ") + std::to_string(c.BytesPerRow)
            + " --mode " + c.Mode + " " + Quote(file));
        ASSERT_EQ(run.Status, 0) << c.Mode << ": " << run.Err;
        std::string expected = ToUtf8(copied);
        for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
            expected.erase(at, 1);
        EXPECT_EQ(run.Out, expected) << c.Mode;
    }
    ::unlink(file.c_str());
}
