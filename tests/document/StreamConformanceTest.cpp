// The reading contract every stream of the program keeps, checked on each of them: the memory
// stream of the tests, the file stream, and the buffered window over either.
#include "document/uDataStream.h"
#include "files/TFileStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace
{

// Each source struct builds one stream over the bytes it is given and hands it out through Get as
// a plain TStream. The typed fixture owns one source, filled with the same 300 pattern bytes, so
// each test body runs once per source type and expects identical results. The tests reach the
// stream only through the base reference, with no special cases for a kind of stream.
struct MemorySource {
    explicit MemorySource(const std::vector<uint8_t>& ABytes)
        : Stream(ABytes)
    {
    }
    TStream& Get() { return Stream; }
    MemoryStream Stream;
};

struct FileSource {
    explicit FileSource(const std::vector<uint8_t>& ABytes)
        : Stream(Dir.Write("data.bin", ABytes), TFileOpenMode::fmOpenReadWriteOrRead)
    {
    }
    TStream& Get() { return Stream; }
    // Dir must stay declared before Stream: members are built in declaration order, and Stream's
    // initialiser already calls Dir.Write. Destruction runs backwards, so the stream goes before
    // its folder.
    ScratchDir Dir;
    TFileStream Stream;
};

// A window smaller than the data, so reads cross window ends.
template <class Source> struct BufferedSource {
    explicit BufferedSource(const std::vector<uint8_t>& ABytes)
        : Inner(ABytes)
        , Stream(&Inner.Get(), 64)
    {
    }
    TStream& Get() { return Stream; }
    // Inner comes first because the window keeps working on its stream; it is built earlier and
    // destroyed later than the window.
    Source Inner;
    TBufferedStream Stream;
};

constexpr size_t kSize = 300;

template <class Source> class StreamConformanceTest : public ::testing::Test
{
protected:
    std::vector<uint8_t> ReadAt(int64_t APos, int32_t ACount)
    {
        // The spare byte keeps data() pointing at real storage even for a count of 0. The final
        // resize cuts the buffer to what Read returned, so a short read shows up as a shorter
        // vector.
        std::vector<uint8_t> out(size_t(ACount) + 1, 0xEE);
        EXPECT_EQ(S.Seek(APos, TSeekOrigin::soBeginning), APos);
        out.resize(size_t(S.Read(out.data(), ACount)));
        return out;
    }
    static std::vector<uint8_t> Slice(size_t AFrom, size_t ACount)
    {
        std::vector<uint8_t> all = PatternBytes(kSize);
        return { all.begin() + AFrom, all.begin() + AFrom + ACount };
    }

    Source Src { PatternBytes(kSize) };
    TStream& S = Src.Get();
};

using Sources = ::testing::Types<MemorySource, FileSource, BufferedSource<MemorySource>, BufferedSource<FileSource>>;

struct SourceNames {
    template <class T> static std::string GetName(int)
    {
        if constexpr (std::is_same_v<T, MemorySource>)
            return "Memory";
        else if constexpr (std::is_same_v<T, FileSource>)
            return "File";
        else if constexpr (std::is_same_v<T, BufferedSource<MemorySource>>)
            return "BufferedMemory";
        else
            return "BufferedFile";
    }
};
TYPED_TEST_SUITE(StreamConformanceTest, Sources, SourceNames);

TYPED_TEST(StreamConformanceTest, ReadsReturnTheBytesAtThePositionAndAdvanceIt)
{
    struct Case {
        int64_t Pos;
        int32_t Count;
        size_t Got;
    };
    // Bytes 60 to 69 straddle the 64-byte window size, and 299 bytes from 1 span several windows.
    // From 250 only 50 of 100 bytes remain. A read at 1000 gets nothing and leaves the position at
    // 1000, not pulled back to 300.
    for (const Case& c : { Case { 0, 10, 10 }, Case { 60, 10, 10 }, Case { 1, 299, 299 }, Case { 250, 100, 50 },
             Case { 299, 1, 1 }, Case { 300, 5, 0 }, Case { 1000, 5, 0 }, Case { 7, 0, 0 } }) {
        SCOPED_TRACE(c.Pos);
        // Past the end the slice starts at 0, since an iterator 1000 beyond begin would be
        // invalid; its length is 0 there anyway.
        EXPECT_EQ(this->ReadAt(c.Pos, c.Count), this->Slice(size_t(c.Pos < 300 ? c.Pos : 0), c.Got));
        EXPECT_EQ(this->S.Position(), c.Pos + int64_t(c.Got));
    }
}

TYPED_TEST(StreamConformanceTest, ConsecutiveReadsContinueWhereTheLastStopped)
{
    std::vector<uint8_t> all;
    this->S.Seek(0, TSeekOrigin::soBeginning);
    // 300 is 42 times 7 plus 6, so the last read with data is a short one and the next returns 0,
    // which ends the loop.
    uint8_t chunk[7];
    for (int32_t got; (got = this->S.Read(chunk, 7)) > 0;)
        all.insert(all.end(), chunk, chunk + got);
    EXPECT_EQ(all, PatternBytes(kSize));
}

TYPED_TEST(StreamConformanceTest, SeekOriginsAndSize)
{
    EXPECT_EQ(this->S.Size(), int64_t(kSize));
    EXPECT_EQ(this->S.Seek(0, TSeekOrigin::soEnd), int64_t(kSize));
    EXPECT_EQ(this->S.Seek(-20, TSeekOrigin::soEnd), 280);
    EXPECT_EQ(this->S.Seek(-30, TSeekOrigin::soCurrent), 250);
    EXPECT_EQ(this->S.Seek(5, TSeekOrigin::soBeginning), 5);
    EXPECT_EQ(this->S.Position(), 5);
}

TYPED_TEST(StreamConformanceTest, ReadBufferPastTheEndRaisesReadError)
{
    std::vector<uint8_t> buf(20);
    this->S.Seek(290, TSeekOrigin::soBeginning);
    EXPECT_EQ(MessageOf<EReadError>([&] { this->S.ReadBuffer(buf.data(), 20); }), "Stream read error");
}

} // namespace
