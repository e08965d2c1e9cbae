// The search from the caret in both directions, its wrap round the data, case-insensitive
// search bytes, Find All and replacing, over plain streams and through a small read window.
#include "document/TDataSearch.h"
#include "document/uDataStream.h"
#include "tests/document/FakeSearchHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// Data of ASize bytes 'x' with "NEEDLE" at each of APlaces.
std::vector<uint8_t> WithNeedles(size_t ASize, const std::vector<size_t>& APlaces)
{
    std::vector<uint8_t> bytes(ASize, 'x');
    for (size_t at : APlaces)
        std::memcpy(bytes.data() + at, "NEEDLE", 6);
    return bytes;
}

// One engine over AData, read directly or through a read window of AWindow bytes (0: none).
struct TSearchRig {
    MemoryStream Data;
    std::unique_ptr<TBufferedStream> Window;
    FakeSearchHost Host;
    TDataSearch Engine { Host };

    TSearchRig(std::vector<uint8_t> AData, int32_t AWindow = 0)
        : Data(std::move(AData))
    {
        if (AWindow > 0)
            Window = std::make_unique<TBufferedStream>(&Data, AWindow);
        Host.Stream = Window ? static_cast<TStream*>(Window.get()) : &Data;
        Host.Data = &Data;
        Host.High = int64_t(Data.Data.size());
    }
};

// Matches around 4,096-byte chunk borders and the borders of a 10,000-byte window, both ends.
const std::vector<size_t> BorderPlaces = { 0, 4093, 8186, 9997, 19996, 30000 - 6 };

TEST(SearchDirectionTest, EveryMatchIsVisitedInOrderForwardsAndBackwards)
{
    for (int32_t window : { 0, 10000, 1 << 20 }) {
        SCOPED_TRACE(window);
        TSearchRig forward(WithNeedles(30000, BorderPlaces), window);
        forward.Host.Answers = { Bytes("NEEDLE") };
        forward.Engine.Search(TSearchStyle::ssNew);
        for (size_t i = 1; i < BorderPlaces.size(); ++i)
            forward.Engine.Search(TSearchStyle::ssContinue);
        EXPECT_EQ(forward.Host.Focused, std::vector<int64_t>(BorderPlaces.begin(), BorderPlaces.end()));
        EXPECT_TRUE(forward.Host.Statuses.empty());

        // With no caret, Find Previous starts from the end of the data.
        TSearchRig backward(WithNeedles(30000, BorderPlaces), window);
        backward.Host.Answers = { Bytes("NEEDLE") };
        backward.Engine.Search(TSearchStyle::ssPrevious);
        for (size_t i = 1; i < BorderPlaces.size(); ++i)
            backward.Engine.Search(TSearchStyle::ssPrevious);
        EXPECT_EQ(backward.Host.Focused, std::vector<int64_t>(BorderPlaces.rbegin(), BorderPlaces.rend()));
        EXPECT_TRUE(backward.Host.Statuses.empty());
    }
}

// Backwards through a window that reads pages on demand, each page is read once and searched
// where it lies: only a chunk that reaches across a page border is copied out of the window.
TEST(SearchDirectionTest, BackwardScanSearchesPagesWhereTheyLie)
{
    struct TCountingStream : MemoryStream {
        using MemoryStream::MemoryStream;
        int32_t Read(void* ABuffer, int32_t ACount) override
        {
            const int32_t got = MemoryStream::Read(ABuffer, ACount);
            BytesRead += got;
            return got;
        }
        int64_t BytesRead = 0;
    };
    struct TCountingWindow : TBufferedStream {
        using TBufferedStream::TBufferedStream;
        int32_t Read(void* ABuffer, int32_t ACount) override
        {
            ++Copies;
            return TBufferedStream::Read(ABuffer, ACount);
        }
        int Copies = 0;
    };
    constexpr int32_t Size = 1 << 20, Page = 16 * 1024;
    TCountingStream data(std::vector<uint8_t>(Size, 'x'));
    TCountingWindow window(&data, 256 * 1024, Page);
    FakeSearchHost host;
    host.Stream = &window;
    host.Data = &data;
    host.High = Size;
    host.Answers = { Bytes("NEEDLE") };
    TDataSearch engine { host };
    engine.Search(TSearchStyle::ssPrevious);
    EXPECT_TRUE(host.Focused.empty());
    EXPECT_LE(data.BytesRead, Size + Page);
    EXPECT_LE(window.Copies, Size / Page + 1);
}

TEST(SearchDirectionTest, SearchStartsAtTheCaretAndWrapsOnceWithANote)
{
    struct Case {
        int64_t Caret;
        TSearchStyle Style;
        int64_t Expected;
        bool Wraps;
    };
    const Case cases[] = {
        { 5000, TSearchStyle::ssNew, 8186, false },
        { 8186, TSearchStyle::ssNew, 8186, false }, // a match under the caret is found
        { 20000, TSearchStyle::ssNew, 29994, false },
        { 29995, TSearchStyle::ssNew, 0, true }, // nothing after the caret: round the end
        { 5000, TSearchStyle::ssPrevious, 4093, false },
        { 8186, TSearchStyle::ssPrevious, 4093, false }, // a match must start before the caret
        { 0, TSearchStyle::ssPrevious, 29994, true }, // nothing before: round the start
    };
    for (int32_t window : { 0, 10000 })
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << window << " caret " << c.Caret);
            TSearchRig rig(WithNeedles(30000, BorderPlaces), window);
            rig.Host.Caret = c.Caret;
            rig.Host.Answers = { Bytes("NEEDLE") };
            rig.Engine.Search(c.Style);
            EXPECT_EQ(rig.Host.Focused, std::vector<int64_t> { c.Expected });
            EXPECT_EQ(rig.Host.Statuses.size(), c.Wraps ? 1u : 0u);
            EXPECT_TRUE(rig.Host.Messages.empty());
        }
}

TEST(SearchDirectionTest, FindNextGoesOnFromACaretMovedAwayFromTheMatch)
{
    TSearchRig rig(WithNeedles(30000, BorderPlaces), 10000);
    rig.Host.Answers = { Bytes("NEEDLE") };
    rig.Engine.Search(TSearchStyle::ssNew);
    rig.Host.Caret = 0; // the view put the caret on the match: the next one follows it
    rig.Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(rig.Host.Focused.back(), 4093);
    rig.Host.Caret = 15000; // the user clicked elsewhere
    rig.Engine.Search(TSearchStyle::ssContinue);
    EXPECT_EQ(rig.Host.Focused.back(), 19996);
    rig.Host.Caret = 19996;
    rig.Engine.Search(TSearchStyle::ssPrevious);
    EXPECT_EQ(rig.Host.Focused.back(), 9997);
}

// One round of commands: each step's match (-1: none), whether it went round the end of the
// data, and the message it ended with.
struct TRoundStep {
    int64_t Focus;
    bool Wraps;
    const char16_t* Message;
};

struct TRoundCase {
    const char* Name;
    const char* Data;
    int64_t Caret;
    TSearchStyle Style;
    std::vector<TRoundStep> Steps;
};

// A round covers each start position once, from where it began round to there again: the match
// that leaves no start position ends it with "All data found", a command that finds nothing left
// ends it with that (or "No data available" when the round found nothing), and the command after
// the end asks for new search bytes.
TEST(SearchDirectionTest, RoundCoversTheDataOnceFromWhereItBeganAndThenEnds)
{
    const TRoundCase cases[] = {
        { "ABAB from the start", "ABAB", 0, TSearchStyle::ssContinue,
            { { 0, false, nullptr }, { 2, false, u"All data found" } } },
        { "from the caret mid-data, round the end back to it", "ABxABxABxx", 4, TSearchStyle::ssContinue,
            { { 6, false, nullptr }, { 0, true, nullptr }, { 3, false, u"All data found" } } },
        { "a last command that finds nothing more", "ABxxxxABxx", 5, TSearchStyle::ssContinue,
            { { 6, false, nullptr }, { 0, true, nullptr }, { -1, false, u"All data found" } } },
        { "backwards from the caret, round the start back to it", "ABxABxABxx", 4, TSearchStyle::ssPrevious,
            { { 3, false, nullptr }, { 0, false, nullptr }, { 6, true, nullptr }, { -1, false, u"All data found" } } },
        { "backwards from the end", "ABAB", -1, TSearchStyle::ssPrevious,
            { { 2, false, nullptr }, { 0, false, u"All data found" } } },
        { "the only match, under the caret", "xxABxx", 2, TSearchStyle::ssContinue,
            { { 2, false, nullptr }, { -1, false, u"All data found" } } },
        { "nothing anywhere", "xxxxxx", 3, TSearchStyle::ssPrevious, { { -1, false, u"No data available" } } },
    };
    for (int32_t window : { 0, 4096 })
        for (const TRoundCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << ", window " << window);
            TSearchRig rig(Bytes(c.Data), window);
            rig.Host.Caret = c.Caret;
            rig.Host.Answers = { Bytes("AB") };
            size_t marks = 0, wraps = 0;
            for (size_t i = 0; i < c.Steps.size(); ++i) {
                SCOPED_TRACE(i);
                const TRoundStep& step = c.Steps[i];
                // The first command opens the dialog, as every search begins.
                rig.Engine.Search(i == 0 && c.Style == TSearchStyle::ssContinue ? TSearchStyle::ssNew : c.Style);
                marks += step.Focus >= 0;
                wraps += step.Wraps;
                ASSERT_EQ(rig.Host.Focused.size(), marks);
                if (step.Focus >= 0) {
                    EXPECT_EQ(rig.Host.Focused.back(), step.Focus);
                    rig.Host.Caret = step.Focus; // the view puts the caret on the match it shows
                }
                EXPECT_EQ(rig.Host.Statuses.size(), wraps);
                const std::vector<std::u16string> said
                    = step.Message ? std::vector<std::u16string> { step.Message } : std::vector<std::u16string> {};
                EXPECT_EQ(rig.Host.Messages, said);
                EXPECT_EQ(rig.Engine.SearchNextAvailable(), step.Message == nullptr);
            }
            rig.Engine.Search(c.Style);
            EXPECT_EQ(rig.Host.DialogCalls, 2) << "the command after the end asks for new bytes";
        }
}

// Keeping a match that Find All or an earlier round kept already adds nothing to the list.
TEST(SearchDirectionTest, KeptMatchesAreNeverKeptTwice)
{
    TSearchRig rig(Bytes("ABAB"), 0);
    rig.Host.Answers = { Bytes("AB"), Bytes("AB") };
    EXPECT_EQ(rig.Engine.FindAll(), 2);
    // Ctrl+F3 over both matches, past the end of the round and through a second round.
    for (int i = 0; i < 4; ++i) {
        rig.Engine.Search(TSearchStyle::ssSelAndContinue);
        rig.Host.Caret = rig.Host.Focused.back();
    }
    EXPECT_EQ(rig.Host.Focused, (std::vector<int64_t> { 0, 2, 2, 0 }));
    EXPECT_EQ(rig.Host.Ranges(SearchKeptTag), (std::vector<std::pair<int64_t, int64_t>> { { 0, 1 }, { 2, 3 } }));
    EXPECT_EQ(rig.Host.DialogCalls, 2) << "the round ended once and asked for bytes again";

    // Without Find All: rounds that come back to a kept match after a new search keep it once.
    TSearchRig again(Bytes("ABAB"), 0);
    again.Host.Answers = { Bytes("AB"), Bytes("AB"), Bytes("AB") };
    for (int i = 0; i < 6; ++i) {
        again.Engine.Search(TSearchStyle::ssSelAndContinue);
        again.Host.Caret = again.Host.Focused.back();
    }
    EXPECT_EQ(again.Host.Focused, (std::vector<int64_t> { 0, 2, 2, 0, 0, 2 }));
    EXPECT_EQ(again.Host.Ranges(SearchKeptTag), (std::vector<std::pair<int64_t, int64_t>> { { 0, 1 }, { 2, 3 } }));
}

TEST(SearchDirectionTest, StoppedBackwardScanChangesNothing)
{
    TSearchRig rig(WithNeedles(6 << 20, { 10 }), 1 << 20);
    rig.Host.Answers = { Bytes("NEEDLE") };
    rig.Host.OnProgress = [](int64_t) { return false; };
    rig.Engine.Search(TSearchStyle::ssPrevious);
    EXPECT_TRUE(rig.Host.Focused.empty());
    EXPECT_TRUE(rig.Host.Messages.empty());
    ASSERT_FALSE(rig.Host.ProgressCalls.empty());
    EXPECT_GT(rig.Host.ProgressCalls.front(), 4 << 20); // it went backwards from the end
}

TEST(SearchDirectionTest, IgnoringCaseMatchesAsciiLettersOnly)
{
    TSearchRig rig(Bytes("..nEeDlE..N\xC3\xA9"
                         "EDLE..NEEDLE"),
        0);
    rig.Host.Answers = { Bytes("needle") };
    rig.Host.IgnoreCase = true;
    rig.Engine.Search(TSearchStyle::ssNew);
    rig.Engine.Search(TSearchStyle::ssContinue);
    // The UTF-8 é is no E whatever the case mode.
    EXPECT_EQ(rig.Host.Focused, (std::vector<int64_t> { 2, 19 }));
    EXPECT_TRUE(rig.Engine.IgnoreCase());
}

TEST(SearchDirectionTest, FindAllKeepsEveryMatchFromTheStart)
{
    TSearchRig rig(WithNeedles(30000, BorderPlaces), 10000);
    rig.Host.Caret = 20000; // Find All does not start at the caret
    rig.Host.Answers = { Bytes("NEEDLE") };
    EXPECT_EQ(rig.Engine.FindAll(), int64_t(BorderPlaces.size()));
    std::vector<std::pair<int64_t, int64_t>> expected;
    for (size_t at : BorderPlaces)
        expected.emplace_back(int64_t(at), int64_t(at) + 5);
    EXPECT_EQ(rig.Host.Ranges(SearchKeptTag), expected);
    EXPECT_EQ(rig.Engine.KeptCount(), int64_t(BorderPlaces.size()));
    EXPECT_EQ(rig.Host.Statuses, (std::vector<std::u16string> { u"6 matches found." }));

    // A second Find All replaces the list rather than adding to it.
    rig.Engine.FindAll();
    EXPECT_EQ(rig.Host.Ranges(SearchKeptTag).size(), BorderPlaces.size());
    EXPECT_EQ(rig.Host.DialogCalls, 1);
}

TEST(SearchDirectionTest, ReplaceAllWritesEveryMatchAsOneEdit)
{
    TSearchRig rig(Bytes("ABxxABABxAB"), 0);
    rig.Engine.SetSearchBuff(Bytes("AB"), false);
    EXPECT_EQ(rig.Engine.ReplaceAll(Bytes("CD")), 4);
    ASSERT_EQ(rig.Host.Replaced.size(), 1u);
    EXPECT_EQ(rig.Host.Replaced[0].first, (std::vector<int64_t> { 0, 4, 6, 9 }));
    EXPECT_EQ(rig.Data.Data, Bytes("CDxxCDCDxCD"));
    EXPECT_EQ(rig.Host.Statuses, (std::vector<std::u16string> { u"4 matches replaced." }));

    EXPECT_EQ(rig.Engine.ReplaceAll(Bytes("CD")), 0);
    EXPECT_EQ(rig.Host.Messages, (std::vector<std::u16string> { u"No data available" }));
}

TEST(SearchDirectionTest, ReplaceWritesTheMatchUnderTheCaretThenFindsTheNext)
{
    TSearchRig rig(Bytes("ABxxABxAB"), 0);
    rig.Engine.SetSearchBuff(Bytes("AB"), false);
    rig.Engine.Replace(Bytes("CD")); // no current match yet: only finds
    EXPECT_TRUE(rig.Host.Replaced.empty());
    EXPECT_EQ(rig.Host.Focused, (std::vector<int64_t> { 0 }));
    rig.Host.Caret = 0;
    rig.Engine.Replace(Bytes("CD"));
    EXPECT_EQ(rig.Data.Data, Bytes("CDxxABxAB"));
    EXPECT_EQ(rig.Host.Focused.back(), 4);

    // Bytes typed over the match since it was found are not replaced.
    rig.Host.Caret = 4;
    rig.Data.Data[5] = 'Z';
    rig.Engine.Replace(Bytes("CD"));
    EXPECT_EQ(rig.Data.Data, Bytes("CDxxAZxAB"));
    EXPECT_EQ(rig.Host.Focused.back(), 7);
}

TEST(SearchDirectionTest, StoppedReplaceAllWritesNothing)
{
    TSearchRig rig(WithNeedles(3 << 20, { 5, 3 << 19 }), 1 << 20);
    rig.Engine.SetSearchBuff(Bytes("NEEDLE"), false);
    rig.Host.OnProgress = [](int64_t) { return false; };
    EXPECT_EQ(rig.Engine.ReplaceAll(Bytes("needle")), -1);
    EXPECT_TRUE(rig.Host.Replaced.empty());
    EXPECT_EQ(rig.Engine.FindAll(), -1);
    EXPECT_TRUE(rig.Host.Ranges(SearchKeptTag).empty());
}

} // namespace
