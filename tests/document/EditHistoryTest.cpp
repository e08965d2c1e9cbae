// The edit history against an in-memory file: what the overlay shows, what saving writes, and
// that both stay equal to a simple replay model through any mix of edits, undo, redo and saves.
#include "document/TEditHistory.h"
#include "document/uDataStream.h"
#include "tests/support/MemoryStream.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

TUndoRec Rec(int64_t AAddr, std::vector<uint8_t> ANew)
{
    TUndoRec r;
    r.AddrVA = AAddr;
    r.Buff = std::move(ANew);
    return r;
}

// A file whose writes fail once a budget of written bytes is spent.
class FailingStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    int32_t Write(const void* ABuffer, int32_t ACount) override
    {
        if (Budget <= 0)
            return 0;
        int32_t n = std::min(ACount, Budget);
        Budget -= n;
        return MemoryStream::Write(ABuffer, n);
    }
    int32_t Budget = INT32_MAX;
};

class EditHistoryTest : public ::testing::Test
{
protected:
    // What a window of ALen bytes at AStart shows: the file's bytes with the pending part laid over.
    std::vector<uint8_t> Shown(int64_t AStart = 0, int64_t ALen = -1)
    {
        if (ALen < 0)
            ALen = int64_t(File.Data.size()) - AStart;
        std::vector<uint8_t> w(File.Data.begin() + AStart, File.Data.begin() + AStart + ALen);
        History.BufferUpdate(AStart, int32_t(w.size()), w.data());
        return w;
    }
    // Records an edit of the shown bytes at AAddr, as the page does.
    void Edit(int64_t AAddr, std::vector<uint8_t> ANew) { History.PushUndo(Rec(AAddr, std::move(ANew))); }
    void Save()
    {
        History.WritePending(File);
        History.MarkSaved();
    }

    FailingStream File { PatternBytes(64) };
    TEditHistory History;
};

TEST_F(EditHistoryTest, UndoShowsStoredByteAndRedoShowsNewOneWithoutWriting)
{
    Edit(5, { 0xAA });
    EXPECT_EQ(Shown()[5], 0xAA);
    ASSERT_NE(History.Undo(), nullptr);
    EXPECT_EQ(Shown()[5], 5);
    EXPECT_FALSE(History.Modified());
    ASSERT_NE(History.Redo(), nullptr);
    EXPECT_EQ(Shown()[5], 0xAA);
    EXPECT_EQ(File.Data, PatternBytes(64));
}

TEST_F(EditHistoryTest, UndoAndRedoAtTheEndsDoNothing)
{
    EXPECT_EQ(History.Undo(), nullptr);
    Edit(1, { 9 });
    EXPECT_EQ(History.Redo(), nullptr);
    EXPECT_EQ(History.TopIndex(), 1);
}

TEST_F(EditHistoryTest, UndoAfterSaveShowsOldByteAsModifiedAndSavingWritesItBack)
{
    Edit(7, { 0x11 });
    Save();
    EXPECT_EQ(File.Data[7], 0x11);
    EXPECT_FALSE(History.Modified());
    History.Undo();
    EXPECT_EQ(Shown()[7], 7);
    EXPECT_TRUE(History.Modified());
    Save();
    EXPECT_EQ(File.Data, PatternBytes(64));
    EXPECT_FALSE(History.Modified());
}

TEST_F(EditHistoryTest, TwoEditsOfOneByteShowTheLaterAndUndoShowsTheEarlier)
{
    Edit(3, { 0x21 });
    Edit(3, { 0x22 });
    EXPECT_EQ(Shown()[3], 0x22);
    History.Undo();
    EXPECT_EQ(Shown()[3], 0x21);
    History.Undo();
    EXPECT_EQ(Shown()[3], 3);
}

TEST_F(EditHistoryTest, EditingAByteBackToItsOldValueStaysModified)
{
    Edit(4, { 0x44 });
    Edit(4, { 4 });
    EXPECT_EQ(Shown(), PatternBytes(64));
    EXPECT_TRUE(History.Modified());
}

TEST_F(EditHistoryTest, NewEditAfterUndoDropsTheRedoTail)
{
    Edit(1, { 0xA1 });
    Edit(2, { 0xA2 });
    History.Undo();
    EXPECT_TRUE(History.RedoPresent());
    Edit(9, { 0xA9 });
    EXPECT_FALSE(History.RedoPresent());
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(Shown()[2], 2);
}

// Windows that start and end at every position around a 10-byte record at 20..29.
TEST_F(EditHistoryTest, OverlayCopiesTheShareOfARecordThatOverlapsTheWindow)
{
    std::vector<uint8_t> zeros(10, 0);
    Edit(20, zeros);
    struct Case {
        int64_t start, len;
    } cases[] = { { 0, 20 }, { 0, 21 }, { 25, 10 }, { 29, 5 }, { 30, 5 }, { 15, 15 }, { 22, 3 }, { 0, 64 } };
    for (const Case& c : cases) {
        auto w = Shown(c.start, c.len);
        for (int64_t i = 0; i < c.len; ++i) {
            int64_t a = c.start + i;
            uint8_t want = (a >= 20 && a < 30) ? 0 : uint8_t(a);
            ASSERT_EQ(w[size_t(i)], want) << "window " << c.start << "+" << c.len << " at " << a;
        }
    }
}

// Whether a span meets a pending change decides whether the view compares its bytes at all: a
// span that misses by one byte at either side must say no, one that touches a single byte yes.
TEST_F(EditHistoryTest, PendingInFindsSpansThatMeetAChange)
{
    History.PushUndo(TUndoRec::Replace({ 3, 10, 12, 60 }, { 0xAA, 0xBB }));
    struct Case {
        int64_t start, len;
        bool pending;
    } cases[] = { { 0, 3, false }, { 0, 4, true }, { 4, 1, true }, { 5, 5, false }, { 5, 6, true }, { 13, 1, true },
        { 14, 46, false }, { 14, 47, true }, { 61, 10, true }, { 62, 10, false }, { 0, 0, false }, { 3, 0, false },
        { 0, 100, true } };
    for (const Case& c : cases)
        EXPECT_EQ(History.PendingIn(c.start, c.len), c.pending) << c.start << "+" << c.len;
    Save();
    EXPECT_FALSE(History.PendingIn(0, 100));
    ASSERT_NE(History.Undo(), nullptr);
    EXPECT_TRUE(History.PendingIn(11, 1)) << "an undo past the save differs from the file again";
}

// A replacement of many matches is one record: every window shows its bytes at each place and
// the file's bytes in the gaps, one undo takes them all back, and a save writes only the places.
TEST_F(EditHistoryTest, ScatteredRecordShowsItsPlacesAndUndoesAndSavesAsOne)
{
    const std::vector<int64_t> places = { 3, 10, 12, 60 };
    History.PushUndo(TUndoRec::Replace(places, { 0xAA, 0xBB }));
    std::vector<uint8_t> expected = PatternBytes(64);
    for (int64_t at : places) {
        expected[size_t(at)] = 0xAA;
        expected[size_t(at) + 1] = 0xBB;
    }
    struct Case {
        int64_t start, len;
    } cases[] = { { 0, 64 }, { 4, 7 }, { 11, 1 }, { 13, 40 }, { 61, 3 }, { 0, 3 }, { 5, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(
            Shown(c.start, c.len), std::vector<uint8_t>(expected.begin() + c.start, expected.begin() + c.start + c.len))
            << c.start << "+" << c.len;
    EXPECT_EQ(History.PendingRanges(), (TEditHistory::TRanges { { 3, 2 }, { 10, 4 }, { 60, 2 } }));

    Save();
    EXPECT_EQ(File.Data, expected);
    ASSERT_NE(History.Undo(), nullptr);
    EXPECT_FALSE(History.UndoPresent());
    EXPECT_EQ(Shown(), PatternBytes(64));
    Save();
    EXPECT_EQ(File.Data, PatternBytes(64));
}

// The record does not hold the byte it replaced: after the save overwrote it, undo finds it in
// the undo store, and the next save writes it back.
TEST_F(EditHistoryTest, UndoPastASaveWritesTheOverwrittenByteBack)
{
    History.PushUndo(Rec(10, { 0xEE }));
    Save();
    History.Undo();
    Save();
    EXPECT_EQ(File.Data, PatternBytes(64));
}

// Edit, save, undo past the save, edit elsewhere: the discarded saved record must not stay in
// the file nor vanish from the screen while the file still holds it.
TEST_F(EditHistoryTest, NewEditAfterUndoingPastTheSaveKeepsFileAndScreenConsistent)
{
    Edit(10, { 0xAA });
    Save();
    History.Undo();
    Edit(20, { 0xBB });
    auto expected = PatternBytes(64);
    expected[20] = 0xBB;
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(History.Modified());
    Save();
    EXPECT_EQ(File.Data, expected);
    History.Undo();
    expected[20] = 20;
    EXPECT_EQ(Shown(), expected);
    Save();
    EXPECT_EQ(File.Data, expected);
}

TEST_F(EditHistoryTest, FailedWriteLeavesTheHistoryAndALaterSaveWritesEverything)
{
    Edit(1, { 0xA1, 0xA2, 0xA3 });
    Edit(30, { 0xB0 });
    auto expected = Shown();
    File.Budget = 2;
    EXPECT_THROW(History.WritePending(File), EWriteError);
    EXPECT_EQ(History.SavedIndex(), 0);
    EXPECT_EQ(History.TopIndex(), 2);
    EXPECT_EQ(Shown(), expected);
    File.Budget = INT32_MAX;
    Save();
    EXPECT_EQ(File.Data, expected);
}

TEST_F(EditHistoryTest, ClearEmptiesTheHistory)
{
    Edit(1, { 1 });
    Save();
    History.Undo();
    Edit(2, { 2 });
    History.Clear();
    EXPECT_FALSE(History.UndoPresent());
    EXPECT_FALSE(History.Modified());
    EXPECT_EQ(History.Count(), 0);
}

// Random edits, undo, redo and saves against a model that replays the applied records over
// the original bytes: the screen always shows the model and every save leaves it in the file.
TEST_F(EditHistoryTest, RandomSessionsKeepScreenAndFileEqualToTheReplayedHistory)
{
    std::mt19937 rng(12345);
    for (int session = 0; session < 40; ++session) {
        File.Data = PatternBytes(64);
        History.Clear();
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> records;
        for (int step = 0; step < 60; ++step) {
            int op = int(rng() % 4);
            if (op == 0) {
                int64_t addr = rng() % 60;
                std::vector<uint8_t> bytes(1 + rng() % 4, uint8_t(rng()));
                Edit(addr, bytes);
                records.resize(size_t(History.TopIndex() - 1));
                records.push_back({ addr, bytes });
            } else if (op == 1) {
                History.Undo();
            } else if (op == 2) {
                History.Redo();
            } else {
                Save();
            }
            auto model = PatternBytes(64);
            for (int32_t i = 0; i < History.TopIndex(); ++i)
                std::copy(records[size_t(i)].second.begin(), records[size_t(i)].second.end(),
                    model.begin() + records[size_t(i)].first);
            ASSERT_EQ(Shown(), model) << "session " << session << " step " << step;
            int64_t cut = rng() % 64;
            auto tail = Shown(cut);
            ASSERT_TRUE(std::equal(tail.begin(), tail.end(), model.begin() + cut));
            if (op == 3) {
                ASSERT_EQ(File.Data, model) << "session " << session << " step " << step;
            }
        }
    }
}

// ---- Change flags ----------------------------------------------------------------------------

TEST(RowChangeFlagsTest, FlagsEachValueWhoseBytesDiffer)
{
    MemoryStream stored(PatternBytes(40));
    MemoryStream shown(PatternBytes(40));
    shown.Data[17] = 0xFF; // second byte of the first 16-bit value of row 16..31
    shown.Data[22] = 0xFF;
    TRowChangeFlags flags;
    ASSERT_TRUE(flags.CalcRowHighlight(shown, stored, 16, 16, 2));
    ASSERT_EQ(flags.Len(), 8);
    std::vector<bool> got;
    for (int i = 0; i < flags.Len(); ++i)
        got.push_back(flags.Flag(i));
    EXPECT_EQ(got, (std::vector<bool> { true, false, false, true, false, false, false, false }));
    EXPECT_FALSE(flags.CalcRowHighlight(shown, stored, 0, 16, 2));
    EXPECT_EQ(flags.Len(), 0);
}

TEST(RowChangeFlagsTest, LastRowCutShortComparesTheBytesPresent)
{
    MemoryStream stored(PatternBytes(35));
    MemoryStream shown(PatternBytes(35));
    shown.Data[34] = 0;
    TRowChangeFlags flags;
    ASSERT_TRUE(flags.CalcRowHighlight(shown, stored, 32, 16, 4));
    EXPECT_EQ(flags.Len(), 1);
    EXPECT_TRUE(flags.Flag(0));
}

TEST(RowChangeFlagsTest, StreamShorterThanExpectedGivesNoMarksInsteadOfFailing)
{
    MemoryStream stored(PatternBytes(20));
    MemoryStream shown(PatternBytes(8));
    TRowChangeFlags flags;
    EXPECT_FALSE(flags.CalcRowHighlight(shown, stored, 0, 16, 1));
    EXPECT_FALSE(flags.CalcRowHighlight(shown, stored, 100, 16, 1));
}

TEST(RowChangeFlagsTest, TokenRunCoversEquallyFlaggedValues)
{
    MemoryStream stored(PatternBytes(16));
    MemoryStream shown(PatternBytes(16));
    shown.Data[2] = shown.Data[3] = shown.Data[5] = 0xEE;
    TRowChangeFlags flags;
    ASSERT_TRUE(flags.CalcRowHighlight(shown, stored, 0, 16, 1));
    struct Case {
        int32_t offset, step, len;
        bool changed;
    } cases[] = { { 0, 2, 4, false }, { 2, 2, 4, true }, { 4, 2, 2, false }, { 5, 1, 1, true }, { 6, 1, 10, false } };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(flags.TokenRun(c.offset, 1, c.step, changed), c.len) << c.offset;
        EXPECT_EQ(changed, c.changed) << c.offset;
    }
}

} // namespace

// ---- Through a real read window ------------------------------------------------------------------

namespace
{

// A fill by zeros running to the end of the data, read back through small windows whose start
// falls inside the filled span: every filled byte shows 0, every other byte its stored value.
TEST(EditHistoryWindowTest, FillToTheEndShowsZerosInWindowsStartingInsideIt)
{
    MemoryStream file(PatternBytes(1000));
    TEditHistory history;
    TBufferedStream shown(&file, 64);
    shown.SetOnFill([&](int64_t a, int32_t n, uint8_t* p) { history.BufferUpdate(a, n, p); });
    history.PushUndo(TUndoRec::Fill(900, 100, 0));
    for (int64_t start : { 0, 880, 899, 900, 950, 999 }) {
        shown.Invalidate();
        shown.SetPosition(start);
        std::vector<uint8_t> got(size_t(1000 - start));
        shown.ReadBuffer(got.data(), int64_t(got.size()));
        for (size_t i = 0; i < got.size(); ++i) {
            int64_t a = start + int64_t(i);
            ASSERT_EQ(got[i], a >= 900 ? 0 : uint8_t(a)) << "window from " << start << " at " << a;
        }
    }
}

} // namespace
