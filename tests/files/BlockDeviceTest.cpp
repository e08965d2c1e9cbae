// Block devices behind the file stream: read-only unless writing is asked for, a fixed size, and
// writes made of whole logical blocks. A fake device runs everywhere; a loop device where the
// machine lets us attach one.
#include "files/TFileStream.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FakeBlockDevice.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace
{

// The fixture writes a four-block image file and registers its path with a fake, so that
// TFileStream treats an ordinary file as a block device. The tests open it in different modes,
// then write through a recording stream and compare both the disk accesses and the resulting
// image. The last test repeats opening and writing on a device attached with losetup, and is
// skipped where that fails.
constexpr int64_t Block = 4096;
constexpr int64_t DeviceSize = 4 * Block;

class TBlockDeviceTest : public ::testing::Test
{
protected:
    ScratchDir Dir;
    // The order of these members matters: Path is written through Dir, and Device is built from
    // Path.
    std::string Path = Dir.Write("disk.img", PatternBytes(size_t(DeviceSize)));
    FakeBlockDevice Device { Path };
};

struct TOpenCase {
    TFileOpenMode Mode;
    bool ReadOnly;
    TWriteDenial Denial;
};

TEST_F(TBlockDeviceTest, OpensReadOnlyUnlessWritingIsAskedFor)
{
    // Denial tells the two read-only results apart: wdDevice when the mode would have allowed
    // writing but the device kept it off, wdNone when the caller asked for reading only.
    const TOpenCase cases[] = {
        { TFileOpenMode::fmOpenReadWriteOrRead, true, TWriteDenial::wdDevice },
        { TFileOpenMode::fmOpenRead, true, TWriteDenial::wdNone },
        { TFileOpenMode::fmOpenReadWrite, false, TWriteDenial::wdNone },
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        TFileStream f(Path, c.Mode);
        EXPECT_TRUE(f.BlockDevice());
        EXPECT_EQ(f.ReadOnly(), c.ReadOnly);
        EXPECT_EQ(f.WriteDenial(), c.Denial);
        EXPECT_EQ(f.Size(), DeviceSize);
        EXPECT_EQ(f.Stamp().Size, DeviceSize);
        EXPECT_EQ(f.Device().LogicalBlock, Block);
    }
}

TEST_F(TBlockDeviceTest, ARegularFileBesideTheDeviceOpensAsBefore)
{
    // The fake is active here too, but for another path, so a neighbour in the same folder must
    // keep its normal read-write opening.
    const std::string other = Dir.Write("plain.bin", PatternBytes(10));
    TFileStream f(other, TFileOpenMode::fmOpenReadWriteOrRead);
    EXPECT_FALSE(f.BlockDevice());
    EXPECT_FALSE(f.ReadOnly());
}

struct TWriteCase {
    const char* What;
    int64_t Offset;
    int64_t Count;
    // The accesses expected in exactly this order, each as kind, offset and size; 'R' is a read
    // and 'W' a write.
    std::vector<TDiskAccess> Accesses;
};

TEST_F(TBlockDeviceTest, WritesAreWholeAlignedBlocksWithTheirOtherBytesKept)
{
    // Only blocks covered in part are read first. Twelve bytes from 4090 end at 4101, so blocks 0
    // and 1 are each read, then written together as 8192 bytes. With 4097 bytes from 4096 the
    // first block is fully replaced and needs no read; only the block at 8192, of which one byte
    // changes, does.
    const TWriteCase cases[] = {
        { "one byte inside a block", 5000, 1, { { 'R', 4096, 4096 }, { 'W', 4096, 4096 } } },
        { "the first byte of a block", 8192, 1, { { 'R', 8192, 4096 }, { 'W', 8192, 4096 } } },
        { "the last byte of the device", DeviceSize - 1, 1,
            { { 'R', DeviceSize - Block, 4096 }, { 'W', DeviceSize - Block, 4096 } } },
        { "across a block boundary", 4090, 12, { { 'R', 0, 4096 }, { 'R', 4096, 4096 }, { 'W', 0, 8192 } } },
        { "one whole block", 4096, 4096, { { 'W', 4096, 4096 } } },
        { "a whole block and a bit", 4096, 4097, { { 'R', 8192, 4096 }, { 'W', 4096, 8192 } } },
    };
    for (const TWriteCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> expected = PatternBytes(size_t(DeviceSize));
        // Each case starts from a fresh image, or the 0xEE bytes of the case before would still be
        // in it.
        Dir.Write("disk.img", expected);
        std::vector<TDiskAccess> accesses;
        {
            TRecordingFileStream f(Path, TFileOpenMode::fmOpenReadWrite, accesses);
            std::vector<uint8_t> data(size_t(c.Count), 0xEE);
            f.SetPosition(c.Offset);
            f.WriteBuffer(data.data(), int32_t(c.Count));
            // The position moves by the bytes asked for, not by the blocks written: after one byte
            // at 5000 it is 5001, not 8192.
            EXPECT_EQ(f.Position(), c.Offset + c.Count);
            f.Flush();
        }
        EXPECT_EQ(accesses, c.Accesses);
        std::fill(expected.begin() + c.Offset, expected.begin() + c.Offset + c.Count, 0xEE);
        EXPECT_EQ(ScratchDir::ReadAll(Path), expected) << "the bytes around the written ones stay";
    }
}

TEST_F(TBlockDeviceTest, AWritePastTheEndIsRefusedAndTheSizeStays)
{
    std::vector<TDiskAccess> accesses;
    TRecordingFileStream f(Path, TFileOpenMode::fmOpenReadWrite, accesses);
    const uint8_t two[2] = { 1, 2 };
    // One byte still fits at 16383 and the second would lie at 16384, the device's size. The whole
    // write is refused: not even the fitting byte is written, no block is read, and the position
    // stays.
    f.SetPosition(DeviceSize - 1);
    EXPECT_EQ(MessageOf<EStreamError>([&] { f.WriteBuffer(two, 2); }), "Stream write error");
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(f.Position(), DeviceSize - 1);
    EXPECT_EQ(f.Size(), DeviceSize);
    EXPECT_EQ(ScratchDir::ReadAll(Path), PatternBytes(size_t(DeviceSize)));
}

TEST(TDeviceKindTest, CharacterDevicesFifosAndFoldersStayRefused)
{
    ScratchDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        { "/dev/null", "Not a regular file" },
        { fifo, "Not a regular file" },
        { dir.Path(), "Is a directory" },
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_FALSE(TFileStream::IsBlockDevice(path)) << path;
        EXPECT_EQ(MessageOf<EStreamError>([&] { TFileStream f(path, TFileOpenMode::fmOpenReadWriteOrRead); }),
            "Cannot open file \"" + path + "\". " + reason);
    }
}

// ---- a real loop device ----------------------------------------------------------------------

std::string RunAndRead(const std::string& ACommand)
{
    std::string out;
    // A command that cannot be started or ends with a non-zero status gives an empty string, even
    // if it printed something, so callers need to check only for emptiness.
    if (FILE* p = popen(ACommand.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        if (pclose(p) != 0)
            return {};
    }
    // The trailing newline has to go, because the output is used directly as a device path.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// A loop device over a file of the test's, with 4096-byte sectors, detached at the end.
class LoopDevice
{
public:
    // With --show losetup prints the device that -f picked, and that output becomes FPath. The
    // sector size is set so that the test can expect a logical block of 4096.
    explicit LoopDevice(const std::string& AImage)
        : FPath(RunAndRead("losetup --sector-size 4096 --show -f '" + AImage + "' 2>/dev/null"))
    {
        struct stat st {
        };
        // Output that does not name an existing block device is dropped. An empty path then means
        // "not attached", both for the test, which skips, and for the destructor, which detaches
        // nothing.
        if (!FPath.empty() && (stat(FPath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)))
            FPath.clear();
    }
    ~LoopDevice()
    {
        if (!FPath.empty())
            RunAndRead("losetup -d " + FPath);
    }
    // A copy would detach the same device a second time from its own destructor.
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

TEST(TLoopDeviceTest, OpensReadOnlyThenWritesOneBlockExclusively)
{
    ScratchDir dir;
    const std::string image = dir.Write("loop.img", PatternBytes(1 << 20));
    // Declared after dir, so the device is detached before the folder holding its image is
    // destroyed.
    LoopDevice loop(image);
    if (loop.Path().empty())
        GTEST_SKIP() << "losetup cannot attach a loop device here (it needs root and /dev/loop-control)";

    {
        TFileStream viewer(loop.Path(), TFileOpenMode::fmOpenReadWriteOrRead);
        EXPECT_TRUE(viewer.BlockDevice());
        EXPECT_TRUE(viewer.ReadOnly());
        EXPECT_EQ(viewer.WriteDenial(), TWriteDenial::wdDevice);
        EXPECT_EQ(viewer.Size(), 1 << 20);
        EXPECT_EQ(viewer.Device().LogicalBlock, 4096);
    }
    {
        TFileStream writer(loop.Path(), TFileOpenMode::fmOpenReadWrite);
        EXPECT_FALSE(writer.ReadOnly());
        // The second open runs while writer still holds the device, so it must fail in the
        // constructor.
        EXPECT_EQ(MessageOf<EStreamError>([&] { TFileStream second(loop.Path(), TFileOpenMode::fmOpenReadWrite); }),
            "Cannot open file \"" + loop.Path() + "\". The device is mounted or in use by another page or program")
            << "O_EXCL keeps a second writer out";
        const uint8_t b = 0xEE;
        // Offset 5000 lies inside the sector from 4096 to 8191, so this one-byte write also
        // depends on the rest of the sector being kept.
        writer.SetPosition(5000);
        writer.WriteBuffer(&b, 1);
        writer.Flush();
        EXPECT_EQ(writer.Size(), 1 << 20);
    }
    // The result is read from the image file behind the device, after the flush and after the
    // writer has closed, so it shows what really reached the backing file. All bytes but the one
    // at 5000 must be unchanged.
    std::vector<uint8_t> expected = PatternBytes(1 << 20);
    expected[5000] = 0xEE;
    EXPECT_EQ(ScratchDir::ReadAll(image), expected);
}

} // namespace
