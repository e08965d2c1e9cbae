// Fills with a repeated pattern: the pattern starts at the fill's first byte whatever window
// reads it, undo and redo show both states, saves write it exactly, and a fill of tens of
// gigabytes is its range and pattern only.
#include "document/TDocumentFile.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;

const TBytes ABC = { 0x41, 0x42, 0x43 };

// The file's bytes: every byte differs from its neighbours and from the patterns used.
TBytes Stored(size_t ACount)
{
    TBytes bytes(ACount);
    for (size_t i = 0; i < ACount; ++i)
        bytes[i] = uint8_t(0x80 + i * 7 % 61);
    return bytes;
}

// AContent with APattern repeated over ALen bytes from AStart.
TBytes Filled(TBytes AContent, int64_t AStart, int64_t ALen, const TBytes& APattern)
{
    for (int64_t i = 0; i < ALen; ++i)
        AContent[size_t(AStart + i)] = APattern[size_t(i) % APattern.size()];
    return AContent;
}

// AFile's bytes with AHistory laid over them, read through windows of AWindow bytes, each
// starting at a multiple of its size.
TBytes ShownThroughWindows(MemoryStream& AFile, TEditHistory& AHistory, int32_t AWindow)
{
    TBufferedStream shown(&AFile, AWindow, AWindow);
    shown.SetOnFill([&](int64_t a, int32_t n, uint8_t* p) { AHistory.BufferUpdate(a, n, p); });
    TBytes got(AFile.Data.size());
    shown.ReadBuffer(got.data(), int64_t(got.size()));
    return got;
}

class PatternFillTest : public ::testing::Test
{
protected:
    void Open(const std::string& APath) { Shown = Doc.Attach(Doc.OpenStream(APath), APath); }
    TBytes ShownBytes(int64_t AAddr, int64_t ALen)
    {
        TBytes out(size_t(ALen), 0);
        Shown->SetPosition(AAddr);
        Shown->ReadBuffer(out.data(), ALen);
        return out;
    }
    void Fill(int64_t AAddr, int64_t ALen, TBytes APattern)
    {
        Doc.History().PushUndo(TUndoRec::Fill(AAddr, ALen, std::move(APattern)));
        Doc.Refresh();
    }
    void Step(bool AUndo)
    {
        AUndo ? Doc.History().Undo() : Doc.History().Redo();
        Doc.Refresh();
    }

    ScratchDir Dir;
    TDocumentFile Doc;
    std::unique_ptr<TBufferedStream> Shown;
};

// A byte and a 3-byte pattern over ranges that start and end anywhere in the pattern, read back
// through read windows of several sizes (each starting where its size divides the address) and
// through the reads a save makes, from every address: each shows the pattern in phase with the
// fill's first byte. Undo and redo switch it off and on.
TEST(PatternFillWindowTest, ReadsFromAnyAddressShowThePatternInPhaseWithTheFillsFirstByte)
{
    struct Case {
        int64_t Start, Len;
        TBytes Pattern;
    };
    const Case cases[] = {
        { 10, 100, { 0xEE } },
        { 0, 300, ABC },
        { 7, 1, ABC }, // shorter than the pattern
        { 7, 2, ABC },
        { 11, 31, ABC }, // ends after the pattern's first byte
        { 11, 32, ABC }, // ... after its second
        { 12, 33, ABC }, // ... after whole patterns
        { 250, 50, ABC }, // to the end of the data
        { 3, 200, { 1, 2, 3, 4, 5, 6, 7 } },
    };
    const TBytes stored = Stored(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill at " << c.Start << " of " << c.Len << " by " << c.Pattern.size());
        MemoryStream file(stored);
        TEditHistory history;
        history.PushUndo(TUndoRec::Fill(c.Start, c.Len, c.Pattern));
        const auto check = [&](const TBytes& AExpected) {
            for (int32_t window : { 1, 2, 5, 64, 300 })
                ASSERT_EQ(ShownThroughWindows(file, history, window), AExpected) << "windows of " << window;
            for (int32_t size : { 1, 2, 5, 7 })
                for (int64_t at = 0; at + size <= 300; ++at) {
                    TBytes got(size_t(size), 0);
                    history.ShownBytes(file, at, size, got.data());
                    ASSERT_TRUE(std::equal(got.begin(), got.end(), AExpected.begin() + at)) << size << " at " << at;
                }
        };
        check(Filled(stored, c.Start, c.Len, c.Pattern));
        history.Undo();
        check(stored);
        history.Redo();
        check(Filled(stored, c.Start, c.Len, c.Pattern));
    }
}

// A later fill over part of an earlier one shows its own phase there and the earlier one's
// around it.
TEST(PatternFillWindowTest, OverlappingFillsEachKeepTheirOwnPhase)
{
    const TBytes stored = Stored(200);
    MemoryStream file(stored);
    TEditHistory history;
    history.PushUndo(TUndoRec::Fill(5, 150, ABC));
    history.PushUndo(TUndoRec::Fill(50, 21, { 1, 2 }));
    EXPECT_EQ(ShownThroughWindows(file, history, 7), Filled(Filled(stored, 5, 150, ABC), 50, 21, { 1, 2 }));
    history.Undo();
    EXPECT_EQ(ShownThroughWindows(file, history, 7), Filled(stored, 5, 150, ABC));
}

// Saved in place or under another name, the file holds exactly the shown bytes; reopened, it
// shows them; undone after the save and saved again, the file is as it was.
TEST_F(PatternFillTest, SaveWritesThePatternExactlyAndUndoWritesTheOldBytesBack)
{
    const TBytes stored = Stored(5000);
    const std::string path = Dir.Write("doc.bin", stored);
    Open(path);
    Fill(1001, 2999, ABC);
    const TBytes expected = Filled(stored, 1001, 2999, ABC);
    Doc.Save(Dir.File("copy.bin"));
    EXPECT_EQ(ScratchDir::ReadAll(Dir.File("copy.bin")), expected);
    Doc.Close();

    Open(path);
    Fill(1001, 2999, ABC);
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(path), expected);
    EXPECT_FALSE(Doc.Modified());
    Step(true);
    EXPECT_EQ(ShownBytes(0, 5000), stored);
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(path), stored);
    Doc.Close();

    Open(path);
    EXPECT_EQ(ShownBytes(0, 5000), stored);
}

// 30 GiB of a sparse file filled with a 3-byte pattern from an address that is not a multiple
// of it: the one record holds the range and the pattern, nothing of the length; windows read
// anywhere show the right phase; undo and redo switch it off and on.
TEST_F(PatternFillTest, ThirtyGibibyteFillIsOneRecordOfItsRangeAndPattern)
{
    const std::string path = Dir.File("big.bin");
    const int64_t size = 30LL << 30;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "\x11\x22", 2, size - 2), 2);
        ::close(fd);
    }
    Open(path);
    const int64_t start = 5, len = size - 6;
    Fill(start, len, ABC);
    ASSERT_EQ(Doc.History().Count(), 1);
    const TUndoRec& rec = Doc.History().Item(0);
    EXPECT_TRUE(rec.IsFill());
    EXPECT_TRUE(rec.Buff.empty());
    EXPECT_EQ(rec.FillPattern, ABC);
    EXPECT_EQ(rec.Len(), len);
    EXPECT_EQ(Doc.History().PendingRanges(), (TEditHistory::TRanges { { start, len } }));
    const auto expectedAt = [&](int64_t AAddr) -> uint8_t {
        if (AAddr == size - 1)
            return 0x22;
        return AAddr < start ? 0 : ABC[size_t((AAddr - start) % 3)];
    };
    // Read windows start at multiples of 256 KiB: these start at each phase of the pattern.
    for (int64_t at : { int64_t(0), int64_t(17LL << 30) + 1, int64_t(17LL << 30) + (256 << 10) + 1,
             int64_t(17LL << 30) + (512 << 10) + 1, size - 9 }) {
        Doc.Refresh();
        const TBytes got = ShownBytes(at, 9);
        for (int64_t i = 0; i < 9; ++i)
            ASSERT_EQ(got[size_t(i)], expectedAt(at + i)) << "at " << at + i;
    }
    Step(true);
    EXPECT_EQ(ShownBytes(size - 4, 4), (TBytes { 0, 0, 0x11, 0x22 }));
    Step(false);
    EXPECT_EQ(ShownBytes(size - 4, 4),
        (TBytes { expectedAt(size - 4), expectedAt(size - 3), expectedAt(size - 2), expectedAt(size - 1) }));
}

} // namespace
