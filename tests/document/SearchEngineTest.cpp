// The byte search over a stream: matches in order and without overlap, the current and kept
// marks, the end messages, chunk borders, long search bytes, and stopping half-way.
#include "document/TDataSearch.h"
#include "document/uDataStream.h"
#include "tests/document/FakeSearchHost.h"
#include "files/TFileStream.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

class SearchEngineTest : public ::testing::Test
{
protected:
    void Open(std::vector<uint8_t> AData)
    {
        Data.Data = std::move(AData);
        Host.Stream = &Data;
        Host.Data = &Data;
        Host.High = int64_t(Data.Data.size());
    }

    MemoryStream Data;
    FakeSearchHost Host;
    TDataSearch Engine { Host };
};

TEST_F(SearchEngineTest, AbabFromTheStartReportsAllFoundWithTheSecondMatchThenAsksAgain)
{
    Open(Bytes("ABAB"));
    Host.Answers = { Bytes("AB") };

    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 0, 1 } }));
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(Engine.SearchNextAvailable());

    // Behind the match at 2 no AB can begin: the round is over with this match.
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 2, 3 } }));
    EXPECT_EQ(Host.Messages, (std::vector<std::u16string> { u"All data found" }));
    EXPECT_TRUE(Host.Statuses.empty());
    EXPECT_FALSE(Engine.SearchNextAvailable());

    // So the next Find Next asks for new search bytes (the user cancels) and finds nothing.
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.DialogCalls, 2);
    EXPECT_EQ(Host.Focused, (std::vector<int64_t> { 0, 2 }));
    EXPECT_EQ(Host.Messages.size(), 1u);
}

TEST_F(SearchEngineTest, SequenceEqualToTheWholeDataIsMarkedAndReportedAtOnce)
{
    Open(Bytes("whole file"));
    Host.Answers = { Bytes("whole file") };
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 0, 9 } }));
    EXPECT_EQ(Host.Messages, (std::vector<std::u16string> { u"All data found" }));
    EXPECT_FALSE(Engine.SearchNextAvailable());
}

TEST_F(SearchEngineTest, NothingFoundReportsNoDataAndMarksNothing)
{
    // Also search bytes longer than the data: there is no start position at all.
    for (const std::string& needle : { std::string("XYZ"), std::string("0123456789ABCDEF") }) {
        SCOPED_TRACE(needle);
        FakeSearchHost host;
        TDataSearch engine(host);
        MemoryStream data(Bytes("0123456789"));
        host.Stream = &data;
        host.High = 10;
        host.Answers = { Bytes(needle) };
        engine.Search(TSearchStyle::ssNew);
        EXPECT_TRUE(host.Selections.empty());
        EXPECT_TRUE(host.Focused.empty());
        EXPECT_EQ(host.Messages, (std::vector<std::u16string> { u"No data available" }));
        EXPECT_FALSE(engine.SearchNextAvailable());
    }
}

TEST_F(SearchEngineTest, MatchesDoNotOverlap)
{
    Open(Bytes("AAAAA"));
    Host.Answers = { Bytes("AA") };
    Engine.Search(TSearchStyle::ssNew);
    Engine.Search(TSearchStyle::ssContinue);
    Engine.Search(TSearchStyle::ssContinue);
    // Not 0, 1, 2, 3: each step starts behind the previous match. Behind the match at 2 only
    // one byte is left, so that match ends the round and the third command asks for new bytes.
    EXPECT_EQ(Host.Focused, (std::vector<int64_t> { 0, 2 }));
    EXPECT_EQ(Host.Messages, (std::vector<std::u16string> { u"All data found" }));
    EXPECT_EQ(Host.DialogCalls, 2);
}

TEST_F(SearchEngineTest, MatchIsFoundWhereverItLiesAroundChunkBorders)
{
    // Positions around the first and second 4,096-byte borders, and the very last one.
    const size_t size = 3 * 4096 + 17;
    const std::string needle = "NEEDLE";
    for (size_t at : { size_t(0), size_t(4090), size_t(4091), size_t(4093), size_t(4095), size_t(4096), size_t(8186),
             size_t(8189), size_t(size - 6) }) {
        SCOPED_TRACE(at);
        FakeSearchHost host;
        TDataSearch engine(host);
        std::vector<uint8_t> bytes(size, 'x');
        std::memcpy(bytes.data() + at, needle.data(), needle.size());
        MemoryStream data(bytes);
        host.Stream = &data;
        host.High = int64_t(size);
        host.Answers = { Bytes(needle) };
        engine.Search(TSearchStyle::ssNew);
        EXPECT_EQ(host.Ranges(SearchCurrentTag), (Ranges { { int64_t(at), int64_t(at + 5) } }));
    }
}

TEST_F(SearchEngineTest, FirstByteEverywhereStillFindsTheFirstMatch)
{
    // Every byte starts a candidate: zeros searched for 00 00 01, near and across a border.
    for (size_t at : { size_t(5), size_t(4094), size_t(9000) }) {
        SCOPED_TRACE(at);
        FakeSearchHost host;
        TDataSearch engine(host);
        std::vector<uint8_t> bytes(12000, 0);
        bytes[at + 2] = 1;
        MemoryStream data(bytes);
        host.Stream = &data;
        host.High = 12000;
        host.Answers = { { 0, 0, 1 } };
        engine.Search(TSearchStyle::ssNew);
        EXPECT_EQ(host.Ranges(SearchCurrentTag), (Ranges { { int64_t(at), int64_t(at + 2) } }));
    }
}

TEST_F(SearchEngineTest, ReadsChunksOfAtMost4096BytesForShortSearchBytes)
{
    Open(std::vector<uint8_t>(20000, 0));
    Host.Answers = { Bytes("nope") };
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Data.LastReadCount, 20000 - (4096 - 3) * 4);
    EXPECT_EQ(Data.ReadCalls, 5);
    EXPECT_EQ(TDataSearch::ChunkSize(4), 4096);
}

TEST_F(SearchEngineTest, SearchBytesOf4096OrMoreAreFoundInOrderAndTheScanEnds)
{
    const size_t L = 5000;
    std::vector<uint8_t> needle(L);
    for (size_t i = 0; i < L; ++i)
        needle[i] = uint8_t(i * 31 + 7);
    std::vector<uint8_t> bytes(40000, 0);
    std::copy(needle.begin(), needle.end(), bytes.begin() + 7001);
    std::copy(needle.begin(), needle.end(), bytes.begin() + 30000);
    Open(bytes);
    Host.Answers = { needle };

    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 7001, 7001 + 4999 } }));
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 30000, 34999 } }));
    EXPECT_TRUE(Host.Messages.empty());
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.Messages, (std::vector<std::u16string> { u"All data found" }));
    EXPECT_GE(TDataSearch::ChunkSize(L), int32_t(2 * L));

    // Exactly 4,096 bytes, absent: the scan must still come to an end.
    FakeSearchHost host;
    TDataSearch engine(host);
    MemoryStream data(std::vector<uint8_t>(50000, 1));
    host.Stream = &data;
    host.High = 50000;
    host.Answers = { std::vector<uint8_t>(4096, 2) };
    engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(host.Messages, (std::vector<std::u16string> { u"No data available" }));
}

TEST_F(SearchEngineTest, SelectAndFindNextKeepsTheCurrentMatch)
{
    Open(Bytes("..ab..ab..ab.."));
    Host.Answers = { Bytes("ab") };
    Engine.Search(TSearchStyle::ssNew);
    Engine.Search(TSearchStyle::ssSelAndContinue);
    EXPECT_EQ(Host.Ranges(SearchKeptTag), (Ranges { { 2, 3 } }));
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 6, 7 } }));
    Engine.Search(TSearchStyle::ssSelAndContinue);
    EXPECT_EQ(Host.Ranges(SearchKeptTag), (Ranges { { 2, 3 }, { 6, 7 } }));
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 10, 11 } }));
    for (const TSelection& s : Host.Selections)
        EXPECT_EQ(s.Color, GetSearchColor(s.Tag == SearchCurrentTag, false));
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(SearchEngineTest, SelectAndFindNextWithoutASearchStartsANewOne)
{
    Open(Bytes("xxab"));
    Host.Answers = { Bytes("ab") };
    Engine.Search(TSearchStyle::ssSelAndContinue);
    EXPECT_EQ(Host.DialogCalls, 1);
    EXPECT_TRUE(Host.Ranges(SearchKeptTag).empty());
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 2, 3 } }));
}

TEST_F(SearchEngineTest, CancelledDialogLeavesThePreviousSearchGoingOn)
{
    Open(Bytes("ab-ab-ab"));
    Host.Answers = { Bytes("ab"), {} };
    Engine.Search(TSearchStyle::ssNew);
    Engine.Search(TSearchStyle::ssNew); // the user cancels the dialog
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Engine.SearchPos(), 2);
    EXPECT_EQ(Engine.SearchBuff(), Bytes("ab"));
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.Focused, (std::vector<int64_t> { 0, 3 }));
}

TEST_F(SearchEngineTest, NewSearchStartsFromTheBeginningAgain)
{
    Open(Bytes("ab-ab-cd"));
    Host.Answers = { Bytes("ab"), Bytes("ab") };
    Engine.Search(TSearchStyle::ssNew);
    Engine.Search(TSearchStyle::ssContinue);
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Focused, (std::vector<int64_t> { 0, 3, 0 }));
}

TEST(SearchColorTest, CurrentAndKeptMatchesInLightAndDarkViews)
{
    EXPECT_EQ(GetSearchColor(true, false), RGB(255, 204, 0));
    EXPECT_EQ(GetSearchColor(true, true), RGB(178, 143, 0));
    EXPECT_EQ(GetSearchColor(false, false), RGB(152, 251, 152));
    EXPECT_EQ(GetSearchColor(false, true), RGB(81, 123, 160));
}

TEST_F(SearchEngineTest, DarkViewGetsTheDarkColours)
{
    Open(Bytes("abab"));
    Host.Dark = true;
    Host.Answers = { Bytes("ab") };
    Engine.Search(TSearchStyle::ssNew);
    Engine.Search(TSearchStyle::ssSelAndContinue);
    ASSERT_EQ(Host.Selections.size(), 2u);
    EXPECT_EQ(Host.Selections[0].Color, RGB(81, 123, 160));
    EXPECT_EQ(Host.Selections[1].Color, RGB(178, 143, 0));
}

TEST_F(SearchEngineTest, StoppedScanLeavesTheStateAsAfterTheLastMatch)
{
    const size_t size = 5 * size_t(TDataSearch::ProgressStep);
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data() + 10, "KEY", 3);
    std::memcpy(bytes.data() + size - 100, "KEY", 3);
    Open(bytes);
    Host.Answers = { Bytes("KEY") };
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_TRUE(Host.ProgressCalls.empty()); // the first match lies in the first step

    Host.OnProgress = [](int64_t APos) { return APos < 2 * TDataSearch::ProgressStep; };
    Engine.Search(TSearchStyle::ssContinue);
    ASSERT_FALSE(Host.ProgressCalls.empty());
    EXPECT_GE(Host.ProgressCalls.back(), 2 * TDataSearch::ProgressStep);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Engine.SearchPos(), 13);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 10, 12 } }));

    // Going on after the stop scans the same bytes again and finds the far match.
    Host.OnProgress = nullptr;
    Host.ProgressCalls.clear();
    Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { int64_t(size - 100), int64_t(size - 98) } }));
    // Reports rise through the file, one per step.
    for (size_t i = 1; i < Host.ProgressCalls.size(); ++i)
        EXPECT_GT(Host.ProgressCalls[i], Host.ProgressCalls[i - 1]);
}

TEST_F(SearchEngineTest, ShownBytesAreSearchedNotTheStoredOnes)
{
    // The page reads through a window that lays its unsaved edits over each refill.
    std::vector<uint8_t> stored(10000, 0);
    stored[6000] = 0x11;
    MemoryStream file(stored);
    TBufferedStream shown(&file, 4096 + 100);
    shown.SetOnFill([](int64_t AddrVA, int32_t ASize, uint8_t* pBuff) {
        if (6000 >= AddrVA && 6000 < AddrVA + ASize)
            pBuff[6000 - AddrVA] = 0x99;
    });
    Host.Stream = &shown;
    Host.High = 10000;
    Host.Answers = { { 0x00, 0x99, 0x00 }, { 0x11 } };

    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 5999, 6001 } }));
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Messages.back(), u"No data available");
    EXPECT_EQ(Host.Ranges(SearchCurrentTag), (Ranges { { 5999, 6001 } }));
}

// The window reads a scan's next runs ahead; once a search has found its match, or looked
// everywhere, what was read ahead is given back and only the window's own pages stay.
TEST_F(SearchEngineTest, AFinishedSearchLeavesNothingReadAheadBehind)
{
    constexpr int32_t page = 64 << 10;
    constexpr int64_t size = 8 << 20, at = 5 << 20;
    std::vector<uint8_t> data(size_t(size), 0);
    std::memcpy(data.data() + at, "Quillon!", 8);
    ScratchDir dir;
    TFileStream file(dir.Write("big.bin", data), TFileOpenMode::fmOpenRead);
    TBufferedStream window(&file, 1 << 20, page);
    Host.Stream = &window;
    Host.High = size;
    Host.Answers = { Bytes("Quillon!"), Bytes("absent") };
    for (const char* search : { "finds its match", "finds nothing" }) {
        SCOPED_TRACE(search);
        Engine.Search(TSearchStyle::ssNew);
        EXPECT_LE(window.ResidentBytes(), 2 * TBufferedStream::ReadAheadPages * page);
    }
    EXPECT_EQ(Host.Focused, (std::vector<int64_t> { at }));
    EXPECT_EQ(Host.Messages.back(), u"No data available");
}

TEST_F(SearchEngineTest, DataEndingBeforeTheHighAddressEndsTheScan)
{
    // The file was cut short by another program after it was opened.
    Open(Bytes("abcdef"));
    Host.High = 100000;
    Host.Answers = { Bytes("zz") };
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_EQ(Host.Messages, (std::vector<std::u16string> { u"No data available" }));
    EXPECT_EQ(Data.ReadCalls, 1);
}

TEST_F(SearchEngineTest, NoDocumentMeansNoSearch)
{
    Host.Answers = { Bytes("ab") };
    Engine.Search(TSearchStyle::ssNew);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(Host.Selections.empty());
}

} // namespace
