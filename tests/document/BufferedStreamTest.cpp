// The buffered read window: where refills start, when OnUpdate fires, reads at the end of the
// data, seeking, switching the underlying stream and the errors it raises.
#include "document/uDataStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"

#include <gtest/gtest.h>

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

// A 100-byte pattern read through a 16-byte window, recording every OnUpdate.
class TBufferedStreamTest : public ::testing::Test
{
protected:
    TBufferedStreamTest()
    {
        Buffered.SetOnUpdate([this](int64_t AddrVA, int32_t ASize, uint8_t*) { Updates.push_back({ AddrVA, ASize }); });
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
    EXPECT_EQ(Source.ReadCalls, 2) << "one underlying read per refill";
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
    EXPECT_EQ(Source.ReadCalls, 1);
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
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { Buffered.Seek(1, static_cast<TSeekOrigin>(7)); }),
        "Unknown TSeekOrigin");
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
    Buffered.SetOnUpdate([](int64_t AddrVA, int32_t ASize, uint8_t* pBuff) {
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
    Buffered.SetOnUpdate([&fail](int64_t, int32_t, uint8_t* pBuff) {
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

TEST(TBufferedStreamWindows, DefaultWindowIsOneReadOfSixtyFourMebibytes)
{
    MemoryStream source { PatternBytes(1000) };
    TBufferedStream buffered { &source };
    EXPECT_EQ(buffered.BuffSize(), 67108864);
    std::vector<uint8_t> out(1000);
    buffered.ReadBuffer(out.data(), 1000);
    EXPECT_EQ(out, PatternBytes(1000));
    EXPECT_EQ(source.ReadCalls, 1);
    EXPECT_EQ(source.LastReadCount, 67108864);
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

} // namespace
