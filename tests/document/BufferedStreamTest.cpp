// The buffered read window: where it moves, when OnUpdate fires, which pages are read and when,
// the memory they hold, reads at the end of the data, seeking, switching the underlying stream
// and the errors it raises.
#include "document/uDataStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

struct UpdateCall {
    int64_t AddrVA;
    int32_t Size;
    friend bool operator==(const UpdateCall&, const UpdateCall&) = default;
};

std::ostream& operator<<(std::ostream& os, const UpdateCall& c)
{
    return os << "{" << c.AddrVA << ", " << c.Size << "}";
}

// A 100-byte pattern read through a 16-byte window (pages of 16 bytes), recording every OnUpdate.
class TBufferedStreamTest : public ::testing::Test
{
protected:
    TBufferedStreamTest()
    {
        Buffered.SetOnUpdate([this](int64_t AddrVA, int32_t ASize) { Updates.push_back({ AddrVA, ASize }); });
    }

    std::vector<uint8_t> ReadAt(int64_t APos, int32_t ACount)
    {
        std::vector<uint8_t> out(size_t(ACount) + 1, 0xEE);
        Buffered.Seek(APos, TSeekOrigin::soBeginning);
        out.resize(size_t(Buffered.Read(out.data(), ACount)));
        return out;
    }

    static std::vector<uint8_t> Expected(int64_t APos, size_t ACount)
    {
        std::vector<uint8_t> out(ACount);
        for (size_t i = 0; i < ACount; ++i)
            out[i] = uint8_t(APos + int64_t(i));
        return out;
    }

    MemoryStream Source { PatternBytes(100) };
    TBufferedStream Buffered { &Source, 16 };
    std::vector<UpdateCall> Updates;
};

TEST_F(TBufferedStreamTest, ReadOfZeroBytesFillsNoWindow)
{
    uint8_t b = 0;
    EXPECT_EQ(Buffered.Read(&b, 0), 0);
    EXPECT_EQ(Source.ReadCalls, 0);
    EXPECT_TRUE(Updates.empty());
}

TEST_F(TBufferedStreamTest, ReadPastWindowRefillsAtFirstUncopiedByte)
{
    EXPECT_EQ(ReadAt(10, 4), Expected(10, 4)); // window 10..25
    EXPECT_EQ(Buffered.Position(), 14);
    EXPECT_EQ(ReadAt(14, 20), Expected(14, 20)); // rest of the window, then a window at 26
    EXPECT_EQ(Updates, (std::vector<UpdateCall> { { 10, 16 }, { 26, 16 } }));
    EXPECT_EQ(Source.ReadCalls, 2) << "the page at 0, then the run of two pages at 16";
    EXPECT_EQ(Buffered.Position(), 34);
}

TEST_F(TBufferedStreamTest, ReadsInsideTheWindowDoNotRefill)
{
    ReadAt(20, 1);
    ReadAt(35, 1); // last byte of the window 20..35
    ReadAt(20, 16);
    Buffered.Seek(-3, TSeekOrigin::soCurrent);
    uint8_t b = 0;
    Buffered.Read(&b, 1);
    EXPECT_EQ(b, 33);
    EXPECT_EQ(Updates, (std::vector<UpdateCall> { { 20, 16 } }));
    EXPECT_EQ(Source.ReadCalls, 2) << "the window 20..35 touches two pages, each read once";
}

TEST_F(TBufferedStreamTest, SeekOutsideTheWindowRefillsOnceAtTheNewPosition)
{
    ReadAt(0, 4);
    Buffered.Seek(50, TSeekOrigin::soBeginning);
    EXPECT_EQ(Source.ReadCalls, 1) << "seeking never reads";
    EXPECT_EQ(ReadAt(50, 3), Expected(50, 3));
    EXPECT_EQ(ReadAt(53, 3), Expected(53, 3));
    EXPECT_EQ(Updates, (std::vector<UpdateCall> { { 0, 16 }, { 50, 16 } }));
}

TEST_F(TBufferedStreamTest, ReadsNearTheEndReturnWhatIsLeft)
{
    struct Case {
        int64_t Pos;
        int32_t Count;
        size_t Got;
        bool Refills;
    };
    for (const Case& c : { Case { 95, 10, 5, true }, Case { 100, 10, 0, false }, Case { 150, 1, 0, false },
             Case { 99, 1, 1, true }, Case { 84, 16, 16, true } }) {
        SCOPED_TRACE(c.Pos);
        Buffered.Invalidate();
        Updates.clear();
        EXPECT_EQ(ReadAt(c.Pos, c.Count), Expected(c.Pos, c.Got));
        EXPECT_EQ(Buffered.Position(), c.Pos + int64_t(c.Got));
        EXPECT_EQ(Updates.size(), c.Refills ? 1u : 0u);
        if (c.Refills) {
            EXPECT_EQ(Updates[0], (UpdateCall { c.Pos, int32_t(std::min<int64_t>(16, 100 - c.Pos)) }));
        }
    }
}

TEST_F(TBufferedStreamTest, ReadBufferPastTheEndRaisesReadError)
{
    std::vector<uint8_t> buf(10);
    Buffered.Seek(95, TSeekOrigin::soBeginning);
    EXPECT_EQ(MessageOf<EReadError>([&] { Buffered.ReadBuffer(buf.data(), 10); }), "Stream read error");
}

TEST_F(TBufferedStreamTest, SeekOriginsMoveOnlyThisStreamsPosition)
{
    EXPECT_EQ(Buffered.Seek(0, TSeekOrigin::soEnd), 100);
    EXPECT_EQ(Buffered.Seek(-10, TSeekOrigin::soEnd), 90);
    EXPECT_EQ(Buffered.Seek(5, TSeekOrigin::soCurrent), 95);
    EXPECT_EQ(Buffered.Seek(7, TSeekOrigin::soBeginning), 7);
    EXPECT_EQ(Buffered.Size(), 100);
    EXPECT_EQ(Source.Pos, 0) << "the underlying stream is positioned only by refills";
}

TEST_F(TBufferedStreamTest, UnknownOriginRaisesAndKeepsThePosition)
{
    Buffered.Seek(12, TSeekOrigin::soBeginning);
    EXPECT_EQ(
        MessageOf<EAssertionFailed>([&] { Buffered.Seek(1, static_cast<TSeekOrigin>(7)); }), "Unknown TSeekOrigin");
    EXPECT_EQ(Buffered.Position(), 12);
}

TEST_F(TBufferedStreamTest, WriteIsRefusedAndWritesNothing)
{
    const uint8_t b = 0xFF;
    EXPECT_EQ(MessageOf<EStreamError>([&] { Buffered.Write(&b, 1); }), "Stream is read-only");
    EXPECT_EQ(Source.Data, PatternBytes(100));
    EXPECT_EQ(Buffered.Position(), 0);
}

TEST_F(TBufferedStreamTest, ReplacingTheStreamEmptiesTheWindow)
{
    ReadAt(0, 4);
    MemoryStream other { std::vector<uint8_t>(40, 0xAB) };
    Buffered.SetStream(&other);
    EXPECT_EQ(Buffered.Stream(), &other);
    EXPECT_EQ(ReadAt(2, 2), (std::vector<uint8_t> { 0xAB, 0xAB }));
    EXPECT_EQ(Buffered.Size(), 40);
    EXPECT_EQ(Updates.back(), (UpdateCall { 2, 16 }));
}

TEST_F(TBufferedStreamTest, InvalidateMakesTheNextReadSeeTheUnderlyingBytesAgain)
{
    ReadAt(0, 4);
    Source.Data[5] = 0x55;
    EXPECT_EQ(ReadAt(5, 1)[0], 5) << "the window still holds the old byte";
    Buffered.Invalidate();
    EXPECT_EQ(ReadAt(5, 1)[0], 0x55);
    EXPECT_EQ(Updates, (std::vector<UpdateCall> { { 0, 16 }, { 5, 16 } }));
}

TEST_F(TBufferedStreamTest, HandlerChangesAreWhatReadersGet)
{
    Buffered.SetOnFill([](int64_t AddrVA, int32_t ASize, uint8_t* pBuff) {
        for (int64_t a = 40; a < 42; ++a)
            if (a >= AddrVA && a < AddrVA + ASize)
                pBuff[a - AddrVA] = 0xCC;
    });
    EXPECT_EQ(ReadAt(38, 6), (std::vector<uint8_t> { 38, 39, 0xCC, 0xCC, 42, 43 }));
    EXPECT_EQ(ReadAt(30, 12), (std::vector<uint8_t> { 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 0xCC, 0xCC }));
}

TEST_F(TBufferedStreamTest, FailingHandlerLeavesNoHalfPatchedWindow)
{
    bool fail = true;
    Buffered.SetOnFill([&fail](int64_t, int32_t, uint8_t* pBuff) {
        pBuff[0] = 0xCC;
        if (fail)
            throw Exception("overlay failed");
        pBuff[0] = 0xDD;
    });
    EXPECT_THROW(ReadAt(0, 1), Exception);
    fail = false;
    EXPECT_EQ(ReadAt(0, 1)[0], 0xDD);
}

// An underlying stream whose reads fail, as a file on a failing disk.
class FailingStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    int32_t Read(void*, int32_t) override { throw EReadError("disk on fire"); }
};

TEST(TBufferedStreamErrors, UnderlyingReadErrorsPropagateUnchanged)
{
    FailingStream source { PatternBytes(10) };
    TBufferedStream buffered { &source, 4 };
    uint8_t b[2];
    EXPECT_EQ(MessageOf<EReadError>([&] { buffered.Read(b, 2); }), "disk on fire");
    EXPECT_EQ(buffered.Position(), 0);
}

TEST(TBufferedStreamWindows, TwoWindowsShareOneUnderlyingStream)
{
    MemoryStream source { PatternBytes(300) };
    TBufferedStream a { &source, 8 };
    TBufferedStream b { &source, 8 };
    uint8_t x[3], y[3];
    a.Seek(100, TSeekOrigin::soBeginning);
    b.Seek(200, TSeekOrigin::soBeginning);
    for (int i = 0; i < 5; ++i) {
        a.ReadBuffer(x, 3);
        b.ReadBuffer(y, 3);
        EXPECT_EQ(x[0], uint8_t(100 + 3 * i));
        EXPECT_EQ(y[2], uint8_t(200 + 3 * i + 2));
    }
}

TEST(TBufferedStreamWindows, DefaultWindowReadsOnePageOfItsSixtyFourMebibytes)
{
    constexpr int32_t page = TBufferedStream::DefaultPageSize;
    MemoryStream source { PatternBytes(3 << 20) };
    TBufferedStream buffered { &source };
    EXPECT_EQ(buffered.BuffSize(), 67108864);
    std::vector<uint8_t> out(1000);
    const int64_t at = 5 * page + page / 2;
    buffered.Seek(at, TSeekOrigin::soBeginning);
    buffered.ReadBuffer(out.data(), 1000);
    EXPECT_EQ(out[0], uint8_t(at));
    EXPECT_EQ(source.ReadCalls, 1);
    EXPECT_EQ(source.LastReadCount, page);
    EXPECT_EQ(source.Pos, 6 * page) << "the aligned page that holds the bytes";
    EXPECT_LE(buffered.ResidentBytes(), 2 << 20) << "one page, in one huge page of memory at most";
}

// Large windows hand their memory on to the next windows: a reused block must never serve what
// the earlier window held, and two live windows must never share one.
TEST(TBufferedStreamWindows, WindowsMadeAfterOthersCloseReadTheirOwnBytes)
{
    constexpr int32_t window = 4 << 20;
    MemoryStream first { std::vector<uint8_t>(window, 0x11) };
    MemoryStream second { std::vector<uint8_t>(window, 0x22) };
    MemoryStream third { std::vector<uint8_t>(window / 2, 0x33) };
    auto Last = [](TBufferedStream& AStream, int64_t APos) {
        uint8_t b = 0;
        AStream.Seek(APos, TSeekOrigin::soBeginning);
        AStream.ReadBuffer(&b, 1);
        return b;
    };
    for (int round = 0; round < 2; ++round) {
        {
            TBufferedStream a { &first, window };
            TBufferedStream b { &first, window };
            EXPECT_EQ(Last(a, window - 1), 0x11);
            EXPECT_EQ(Last(b, window - 1), 0x11);
        }
        TBufferedStream c { &second, window };
        TBufferedStream d { &third, window };
        EXPECT_EQ(Last(c, window - 1), 0x22);
        EXPECT_EQ(Last(d, window / 2 - 1), 0x33);
        // The shorter source leaves the rest of its window unfilled: nothing may be read there.
        uint8_t past = 0;
        d.Seek(window / 2, TSeekOrigin::soBeginning);
        EXPECT_EQ(d.Read(&past, 1), 0);
        EXPECT_EQ(Last(c, 0), 0x22);
        TBufferedStream::ReleaseSpareWindows();
    }
}

TEST(TBufferedStreamWindows, NoUnderlyingStreamReadsNothing)
{
    TBufferedStream buffered { nullptr, 8 };
    uint8_t b = 0;
    EXPECT_EQ(buffered.Read(&b, 1), 0);
    EXPECT_EQ(buffered.Size(), 0);
}

// A memory stream that notes where each read started and how much it asked for.
class RecordingStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        Reads.push_back({ Pos, ACount });
        return MemoryStream::Read(ABuffer, ACount);
    }
    std::vector<UpdateCall> Reads; // position and count of each read
};

// A 1000-byte pattern in a 256-byte window of 16-byte pages.
class TBufferedStreamPages : public ::testing::Test
{
protected:
    uint8_t ByteAt(int64_t APos)
    {
        uint8_t b = 0;
        Buffered.Seek(APos, TSeekOrigin::soBeginning);
        EXPECT_EQ(Buffered.Read(&b, 1), 1);
        return b;
    }

    RecordingStream Source { PatternBytes(1000) };
    TBufferedStream Buffered { &Source, 256, 16 };
};

TEST_F(TBufferedStreamPages, AReadTouchingOnePageReadsThatAlignedPageOnly)
{
    struct Case {
        int64_t Pos;
        int32_t Count;
        std::vector<UpdateCall> Reads;
    };
    for (const Case& c : {
             Case { 5, 4, { { 0, 16 } } },
             Case { 30, 2, { { 16, 16 } } },
             Case { 30, 4, { { 16, 16 }, { 32, 32 } } }, // across a border: the next page starts a run
             Case { 995, 10, { { 992, 8 } } }, // the last page ends with the data
             Case { 600, 0, {} },
         }) {
        SCOPED_TRACE(c.Pos);
        Buffered.Invalidate();
        Source.Reads.clear();
        std::vector<uint8_t> out(size_t(c.Count) + 1);
        Buffered.Seek(c.Pos, TSeekOrigin::soBeginning);
        const int32_t got = Buffered.Read(out.data(), c.Count);
        EXPECT_EQ(got, std::min<int32_t>(c.Count, int32_t(1000 - c.Pos)));
        EXPECT_EQ(out[0], c.Count ? uint8_t(c.Pos) : 0);
        EXPECT_EQ(Source.Reads, c.Reads);
    }
}

TEST_F(TBufferedStreamPages, AScanReadsAheadInGrowingRunsAndGetsEveryByteRight)
{
    std::vector<uint8_t> all(1000);
    Buffered.Seek(0, TSeekOrigin::soBeginning);
    for (size_t at = 0; at < all.size(); at += 7)
        ASSERT_EQ(Buffered.Read(all.data() + at, int32_t(std::min<size_t>(7, all.size() - at))),
            int32_t(std::min<size_t>(7, all.size() - at)));
    EXPECT_EQ(all, PatternBytes(1000));
    ASSERT_GE(Source.Reads.size(), 5u);
    const std::vector<UpdateCall> first { { 0, 16 }, { 16, 32 }, { 48, 64 }, { 112, 128 }, { 240, 128 } };
    EXPECT_EQ(std::vector<UpdateCall>(Source.Reads.begin(), Source.Reads.begin() + 5), first);
    for (size_t i = 1; i < Source.Reads.size(); ++i)
        EXPECT_EQ(Source.Reads[i].AddrVA, Source.Reads[i - 1].AddrVA + Source.Reads[i - 1].Size)
            << "no byte is read twice";
}

TEST_F(TBufferedStreamPages, PagesOutliveAMoveOfTheWindowButNotInvalidate)
{
    std::vector<UpdateCall> moves;
    Buffered.SetOnUpdate([&](int64_t a, int32_t n) { moves.push_back({ a, n }); });
    EXPECT_EQ(ByteAt(20), 20); // window 20..275, page 16..31
    EXPECT_EQ(ByteAt(500), 500 % 256); // window moves to 500
    EXPECT_EQ(ByteAt(21), 21); // window moves back; its page is still held
    EXPECT_EQ(moves, (std::vector<UpdateCall> { { 20, 256 }, { 500, 256 }, { 21, 256 } }));
    EXPECT_EQ(Source.Reads, (std::vector<UpdateCall> { { 16, 16 }, { 496, 16 } }));
    Source.Data[21] = 0x77;
    Buffered.Invalidate();
    EXPECT_EQ(ByteAt(21), 0x77);
    EXPECT_EQ(Source.Reads.back(), (UpdateCall { 16, 16 }));
}

TEST_F(TBufferedStreamPages, TheFillHandlerSeesEachPageOnceAsItIsRead)
{
    std::vector<UpdateCall> fills;
    Buffered.SetOnFill([&](int64_t a, int32_t n, uint8_t* p) {
        fills.push_back({ a, n });
        p[0] = 0xF0; // the first byte of every page read
    });
    EXPECT_EQ(ByteAt(40), 40); // inside the page 32..47, not its first byte
    EXPECT_EQ(ByteAt(32), 0xF0);
    EXPECT_EQ(ByteAt(700), 700 % 256);
    EXPECT_EQ(ByteAt(41), 41);
    EXPECT_EQ(fills, (std::vector<UpdateCall> { { 32, 16 }, { 688, 16 } }));
}

TEST_F(TBufferedStreamPages, TheReadPatternIsReportedWhenAScanStartsAndEnds)
{
    std::vector<bool> patterns;
    Buffered.SetOnReadPattern([&](bool ASequential) { patterns.push_back(ASequential); });
    for (int64_t pos = 0; pos < 200; ++pos)
        ASSERT_EQ(ByteAt(pos), uint8_t(pos));
    EXPECT_EQ(ByteAt(600), uint8_t(600));
    EXPECT_EQ(ByteAt(900), uint8_t(900));
    EXPECT_EQ(patterns, (std::vector<bool> { false, true, false }));
}

// The search and the checksums read the bytes Peek hands out in place while they read on.
TEST(TBufferedStreamMemory, PeekedBytesStayUntilTheSecondPageReadAfter)
{
    MemoryStream source { PatternBytes(1 << 20) };
    TBufferedStream buffered { &source, 1 << 18, 4096 };
    const uint8_t* previous = nullptr;
    std::vector<uint8_t> previousCopy;
    for (int64_t pos = 0; pos < (1 << 20);) {
        buffered.Seek(pos, TSeekOrigin::soBeginning);
        int32_t available = 0;
        const uint8_t* bytes = buffered.Peek(available);
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(bytes[0], uint8_t(pos));
        if (previous) {
            ASSERT_TRUE(std::equal(previousCopy.begin(), previousCopy.end(), previous)) << "at " << pos;
        }
        previous = bytes;
        previousCopy.assign(bytes, bytes + available);
        pos += available;
    }
}

// A memory stream that other threads may read as well, as a file is: the reads they make are
// noted apart, and fail when AheadFails says so. Data changes only under Lock.
class SharedStream : public RecordingStream
{
public:
    using RecordingStream::RecordingStream;
    bool ReadsConcurrently() const override { return true; }
    bool ReadWholeConcurrently(int64_t AOffset, void* ABuffer, int32_t ACount) override
    {
        std::lock_guard<std::mutex> hold(Lock);
        Ahead.push_back({ AOffset, ACount });
        if (AheadFails || AOffset < 0 || AOffset + ACount > int64_t(Data.size()))
            return false;
        std::memcpy(ABuffer, Data.data() + AOffset, size_t(ACount));
        return true;
    }
    int32_t Read(void* ABuffer, int32_t ACount) override
    {
        std::lock_guard<std::mutex> hold(Lock);
        return RecordingStream::Read(ABuffer, ACount);
    }
    std::mutex Lock;
    std::vector<UpdateCall> Ahead; // position and count of each read on another thread
    bool AheadFails = false;
};

// Reads all of AStream through ABuffered in pieces of APiece bytes, from the start to the end or,
// as the search goes backwards, from the end to the start.
std::vector<uint8_t> ScanAll(TBufferedStream& ABuffered, int64_t ASize, int32_t APiece, bool ABackward)
{
    std::vector<uint8_t> all(size_t(ASize), 0xEE);
    for (int64_t done = 0; done < ASize;) {
        const int32_t n = int32_t(std::min<int64_t>(APiece, ASize - done));
        const int64_t at = ABackward ? ASize - done - n : done;
        ABuffered.Seek(at, TSeekOrigin::soBeginning);
        if (ABuffered.Read(all.data() + at, n) != n)
            break;
        done += n;
    }
    return all;
}

// The pieces of the stream the reads took, in order of position: each byte once, none left out.
void ExpectEachByteReadOnce(std::vector<UpdateCall> AReads, int64_t ASize)
{
    std::sort(AReads.begin(), AReads.end(), [](const UpdateCall& A, const UpdateCall& B) { return A.AddrVA < B.AddrVA; });
    int64_t next = 0;
    for (const UpdateCall& r : AReads) {
        EXPECT_EQ(r.AddrVA, next) << "a read of " << r.Size << " bytes";
        next = r.AddrVA + r.Size;
    }
    EXPECT_EQ(next, ASize);
}

// A scan forwards or backwards has the runs after (before) the one it reads read on other
// threads; the fill handler still sees every run, and a run that could not be read so is read
// the usual way.
TEST(TBufferedStreamReadAhead, ScansInEitherDirectionGetEveryByteWithTheHandlersChanges)
{
    constexpr int64_t size = (1 << 20) + 1000;
    for (const bool backward : { false, true })
        for (const bool aheadFails : { false, true }) {
            SCOPED_TRACE(std::string(backward ? "backward" : "forward") + (aheadFails ? ", reads ahead fail" : ""));
            SharedStream source { PatternBytes(size_t(size)) };
            source.AheadFails = aheadFails;
            TBufferedStream buffered { &source, 1 << 18, 4096 };
            buffered.SetOnFill([](int64_t, int32_t n, uint8_t* p) {
                for (int32_t i = 0; i < n; ++i)
                    p[i] = uint8_t(~p[i]);
            });
            std::vector<uint8_t> expected = PatternBytes(size_t(size));
            for (uint8_t& b : expected)
                b = uint8_t(~b);
            EXPECT_EQ(ScanAll(buffered, size, 1000, backward), expected);
            buffered.Invalidate(); // nothing is read on another thread after this
            ASSERT_GT(source.Ahead.size(), 10u) << "the scan read ahead";
            if (!aheadFails) {
                std::vector<UpdateCall> reads = source.Reads;
                reads.insert(reads.end(), source.Ahead.begin(), source.Ahead.end());
                ExpectEachByteReadOnce(reads, size);
            }
        }
}

// Runs read ahead hold the bytes from before the window was invalidated (a save, a reload):
// they are never handed out after it, even to a scan that asks for exactly those runs.
TEST(TBufferedStreamReadAhead, RunsReadBeforeInvalidateAreNotUsedAfterIt)
{
    constexpr int64_t size = 1 << 20, half = size / 2;
    SharedStream source { PatternBytes(size_t(size)) };
    TBufferedStream buffered { &source, 1 << 18, 4096 };
    std::vector<uint8_t> piece(1000);
    buffered.Seek(0, TSeekOrigin::soBeginning);
    for (int64_t at = 0; at < half; at += int64_t(piece.size()))
        ASSERT_EQ(buffered.Read(piece.data(), int32_t(piece.size())), int32_t(piece.size()));
    {
        std::lock_guard<std::mutex> hold(source.Lock);
        std::fill(source.Data.begin() + half, source.Data.end(), uint8_t(0x5A));
    }
    buffered.Invalidate();
    // The runs of the scan above lie at 28 KiB + n * 32 KiB; one from the middle meets them, its
    // own runs growing 4, 8 and 16 KiB: the very runs that were under way are asked for.
    const size_t rest = size_t(size - half);
    std::vector<uint8_t> after(rest);
    buffered.Seek(half, TSeekOrigin::soBeginning);
    for (size_t at = 0; at < rest; at += piece.size())
        ASSERT_EQ(buffered.Read(after.data() + at, int32_t(std::min(piece.size(), rest - at))),
            int32_t(std::min(piece.size(), rest - at)));
    EXPECT_EQ(after, std::vector<uint8_t>(rest, 0x5A));
}

// Scrolling page after page reads ahead as a search does; a read elsewhere ends that, and the
// memory read ahead goes back while the pages stay.
TEST(TBufferedStreamReadAhead, AReadElsewhereGivesBackWhatWasReadAhead)
{
    constexpr int32_t page = 4096;
    SharedStream source { PatternBytes(1 << 20) };
    TBufferedStream buffered { &source, 1 << 18, page };
    std::vector<uint8_t> piece(1000);
    buffered.Seek(0, TSeekOrigin::soBeginning);
    for (int64_t at = 0; at < (256 << 10); at += int64_t(piece.size()))
        ASSERT_EQ(buffered.Read(piece.data(), int32_t(piece.size())), int32_t(piece.size()));
    const int64_t run = TBufferedStream::ReadAheadPages * page;
    EXPECT_GT(buffered.ResidentBytes(), 2 * run) << "the scan read ahead";
    buffered.Seek(900 << 10, TSeekOrigin::soBeginning);
    ASSERT_EQ(buffered.Read(piece.data(), 10), 10);
    EXPECT_EQ(piece[0], uint8_t(900 << 10));
    EXPECT_LE(buffered.ResidentBytes(), 2 * run);
}

TEST(TBufferedStreamMemory, AScanKeepsFewRunsResidentAndTrimGivesThemBack)
{
    constexpr int32_t page = 64 << 10;
    constexpr int64_t run = TBufferedStream::ReadAheadPages * page;
    struct Case {
        bool ReadsAhead;
        int64_t Most; // resident at any time
    };
    for (const Case c : { Case { false, 2 * run }, Case { true, (2 + TBufferedStream::ReadAheadRuns) * run } }) {
        SCOPED_TRACE(c.ReadsAhead);
        std::unique_ptr<MemoryStream> source = c.ReadsAhead ? std::make_unique<SharedStream>(PatternBytes(8 << 20))
                                                            : std::make_unique<MemoryStream>(PatternBytes(8 << 20));
        TBufferedStream buffered { source.get(), 1 << 20, page };
        std::vector<uint8_t> block(5000);
        int64_t most = 0;
        buffered.Seek(0, TSeekOrigin::soBeginning);
        for (int64_t pos = 0; pos < (8 << 20); pos += int64_t(block.size())) {
            const int32_t got = buffered.Read(block.data(), int32_t(block.size()));
            ASSERT_GT(got, 0);
            ASSERT_EQ(block[0], uint8_t(pos));
            most = std::max(most, buffered.ResidentBytes());
        }
        EXPECT_LE(most, c.Most);
        EXPECT_GT(most, c.Most - run) << "memory the scan takes is counted";
        buffered.Trim();
        EXPECT_EQ(buffered.ResidentBytes(), 0);
        uint8_t b = 0;
        buffered.Seek(12345, TSeekOrigin::soBeginning);
        EXPECT_EQ(buffered.Read(&b, 1), 1);
        EXPECT_EQ(b, uint8_t(12345)) << "a trimmed window reads its pages again";
    }
}

// An underlying stream that delivers less than the size it reports, as a file cut short.
class ShortStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    int64_t GetSize() override { return int64_t(Data.size()) + 50; }
};

TEST(TBufferedStreamErrors, DataEndingBeforeTheReportedSizeEndsTheRead)
{
    ShortStream source { PatternBytes(40) };
    TBufferedStream buffered { &source, 64, 16 };
    std::vector<uint8_t> out(30);
    buffered.Seek(20, TSeekOrigin::soBeginning);
    EXPECT_EQ(buffered.Read(out.data(), 30), 20);
    int32_t available = 7;
    EXPECT_EQ(buffered.Peek(available), nullptr);
    EXPECT_EQ(available, 0);
}

} // namespace
