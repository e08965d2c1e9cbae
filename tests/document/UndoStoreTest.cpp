// Records of any size on real files: a fill is its range and byte, the bytes it replaced come
// from the file or, once a save overwrote them, from the undo store in the cache folder; a store
// that cannot take them stops the save before it writes; a cancelled save changes nothing.
#include "document/TDocumentFile.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::vector<uint8_t> Pattern(size_t ACount)
{
    std::vector<uint8_t> bytes(ACount);
    for (size_t i = 0; i < ACount; ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
}

class UndoStoreTest : public ::testing::Test
{
protected:
    void Open(const std::string& APath) { Shown = Doc.Attach(Doc.OpenStream(APath), APath); }
    std::vector<uint8_t> ShownBytes(int64_t AAddr, int64_t ALen)
    {
        std::vector<uint8_t> out(static_cast<size_t>(ALen));
        Shown->SetPosition(AAddr);
        Shown->ReadBuffer(out.data(), ALen);
        return out;
    }
    void Fill(int64_t AAddr, int64_t ALen, uint8_t AByte = 0)
    {
        Doc.History().PushUndo(TUndoRec::Fill(AAddr, ALen, AByte));
        Doc.Refresh();
    }
    void Step(bool AUndo)
    {
        AUndo ? Doc.History().Undo() : Doc.History().Redo();
        Doc.Refresh();
    }
    std::vector<std::string> StoreFiles() const
    {
        std::vector<std::string> names;
        const std::string dir = TUndoStore::DefaultDirectory();
        if (std::filesystem::is_directory(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir))
                names.push_back(e.path().string());
        return names;
    }

    ScratchDir Dir;
    TDocumentFile Doc;
    std::unique_ptr<TBufferedStream> Shown;
};

// A whole sparse file of several gigabytes filled: the record holds no bytes, the windows show
// the fill wherever they start, and undo and redo show both states again.
TEST_F(UndoStoreTest, FillOfAWholeLargeFileIsARangeAndAByte)
{
    const std::string path = Dir.File("big.bin");
    const int64_t size = 5LL << 30;
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "\x11\x22", 2, size - 2), 2);
        ::close(fd);
    }
    Open(path);
    Fill(0, size, 0xAB);
    const TUndoRec& rec = Doc.History().Item(0);
    EXPECT_TRUE(rec.IsFill());
    EXPECT_TRUE(rec.Buff.empty());
    EXPECT_EQ(rec.Len(), size);
    for (int64_t at : { int64_t(0), int64_t(3) << 30, size - 2 })
        EXPECT_EQ(ShownBytes(at, 2), (std::vector<uint8_t> { 0xAB, 0xAB })) << at;
    Step(true);
    EXPECT_EQ(ShownBytes(size - 2, 2), (std::vector<uint8_t> { 0x11, 0x22 }));
    EXPECT_EQ(ShownBytes(1LL << 32, 2), (std::vector<uint8_t> { 0, 0 }));
    Step(false);
    EXPECT_EQ(ShownBytes(size - 2, 2), (std::vector<uint8_t> { 0xAB, 0xAB }));
}

// The bytes a save overwrites go to the store in the cache folder first; undo then shows them,
// the next save writes them back, and closing the page removes the store.
TEST_F(UndoStoreTest, SaveKeepsOverwrittenBytesInTheCacheFolderUntilThePageCloses)
{
    const auto original = Pattern(3000);
    const std::string path = Dir.Write("doc.bin", original);
    Open(path);
    Fill(1000, 1500);
    Fill(2000, 500, 0x5A);
    Doc.Save();
    EXPECT_EQ(Doc.History().Store().KeptBytes(), 1500);
    ASSERT_EQ(StoreFiles().size(), 1u);
    EXPECT_EQ(StoreFiles()[0], Doc.History().Store().FileName());
    EXPECT_EQ(std::filesystem::path(StoreFiles()[0]).parent_path(),
        std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "quillon");

    Step(true);
    Step(true);
    EXPECT_EQ(ShownBytes(0, 3000), original);
    Doc.Save();
    EXPECT_EQ(ScratchDir::ReadAll(path), original);
    Step(false);
    auto filled = original;
    std::fill(filled.begin() + 1000, filled.begin() + 2500, 0);
    EXPECT_EQ(ShownBytes(0, 3000), filled);

    Doc.Close();
    EXPECT_TRUE(StoreFiles().empty());
}

// Overwritten runs of one byte (a sparse file's zeros, an earlier fill) are noted as runs, not
// written: a fill keeps gigabytes for undo on no disk at all, and undo still shows the run.
TEST_F(UndoStoreTest, RunsOfOneByteAreNotWrittenToTheStore)
{
    for (const uint8_t earlier : { 0x00, 0x33 }) {
        SCOPED_TRACE(int(earlier));
        const std::string path = Dir.File("sparse.bin");
        std::filesystem::remove(path);
        {
            int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
            ::close(fd);
        }
        Open(path);
        if (earlier != 0) {
            Fill(0, 64 << 20, earlier);
            Doc.Save();
            Doc.History().Clear();
        }
        Fill(0, 64 << 20, 0xFF);
        Doc.Save();
        struct stat st {
        };
        ASSERT_EQ(::stat(Doc.History().Store().FileName().c_str(), &st), 0);
        EXPECT_LT(st.st_blocks * 512, 1 << 20);
        Step(true);
        EXPECT_EQ(ShownBytes(32 << 20, 4), std::vector<uint8_t>(4, earlier));
        Doc.Close();
    }
}

// Bytes handed over in memory are kept where the store has none yet, a block of one byte as a
// run and other blocks as written bytes; what the store held first stays what it shows, and
// the caller learns which parts those were.
TEST(UndoStoreKeep, KeepsOnlyTheGapsAndShowsRunsAndBytesAlike)
{
    ScratchDir dir;
    TUndoStore store;
    store.Directory = dir.File("cache");
    constexpr int64_t MiB = 1 << 20;
    std::vector<uint8_t> first(3 * MiB, 0x77);
    for (int64_t i = 0; i < MiB; ++i)
        first[size_t(i)] = uint8_t(i * 13 + 5), first[size_t(2 * MiB + i)] = uint8_t(i * 3 + 1);
    using TRanges = std::vector<std::pair<int64_t, int64_t>>;
    TRanges held;
    auto note = [&held](int64_t AAddr, int64_t ALen) { held.emplace_back(AAddr, ALen); };
    store.Keep(MiB, first.data() + MiB, MiB, note); // the run first
    EXPECT_EQ(held, TRanges {});
    store.Keep(0, first.data(), 3 * MiB, note);
    EXPECT_EQ(held, (TRanges { { MiB, MiB } }));
    held.clear();
    std::vector<uint8_t> later(4 * MiB, 0xEE);
    store.Keep(0, later.data(), 4 * MiB, note);
    EXPECT_EQ(held, (TRanges { { 0, 3 * MiB } }));

    EXPECT_EQ(store.KeptBytes(), 4 * MiB);
    std::vector<uint8_t> shown(4 * MiB + 10, 0xA5);
    store.Overlay(-10, int32_t(shown.size()), shown.data());
    EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.begin() + 10), std::vector<uint8_t>(10, 0xA5));
    EXPECT_EQ(std::vector<uint8_t>(shown.begin() + 10, shown.begin() + 10 + 3 * MiB), first);
    EXPECT_EQ(std::vector<uint8_t>(shown.begin() + 10 + 3 * MiB, shown.end()), std::vector<uint8_t>(MiB, 0xEE));
    struct stat st {
    };
    ASSERT_EQ(::stat(store.FileName().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2 * MiB) << "only the two blocks of differing bytes are written";
}

// A store whose disk is full stops the save before the file is touched; saving without undo
// then writes the shown bytes and starts the history again from them.
TEST_F(UndoStoreTest, FullStoreStopsTheSaveUntilTheUserGivesUpUndo)
{
    const auto original = Pattern(500);
    const std::string path = Dir.Write("doc.bin", original);
    TDisk disk;
    Doc.History().Store().StoreFactory = [&disk](const std::string& AName) -> std::unique_ptr<TStream> {
        return std::make_unique<TFaultyFileStream>(AName, TFileOpenMode::fmCreate, nullptr, &disk);
    };
    Open(path);
    Fill(100, 200, 0x42);
    disk.WritesUntilFailure = 0;
    EXPECT_THROW(Doc.Save(), EUndoStoreFull);
    EXPECT_EQ(ScratchDir::ReadAll(path), original);
    EXPECT_EQ(Doc.History().Count(), 1);
    EXPECT_TRUE(Doc.Modified());

    Doc.History().DropUndoOnSave();
    Doc.Save();
    auto expected = original;
    std::fill(expected.begin() + 100, expected.begin() + 300, 0x42);
    EXPECT_EQ(ScratchDir::ReadAll(path), expected);
    EXPECT_EQ(Doc.History().Count(), 0);
    EXPECT_FALSE(Doc.Modified());
    EXPECT_EQ(ShownBytes(0, 500), expected);
}

// Stopped while keeping the undo bytes, a save has written nothing and changed no index; the
// next save still writes everything.
TEST_F(UndoStoreTest, SaveCancelledBeforeWritingLeavesFileAndHistory)
{
    const auto original = Pattern(4 << 20);
    const std::string path = Dir.Write("doc.bin", original);
    Open(path);
    Fill(0, 3 << 20, 0x00);
    int reports = 0;
    EXPECT_THROW(Doc.Save({}, [&](int64_t, int64_t) { return ++reports < 2; }), EOperationCancelled);
    EXPECT_EQ(ScratchDir::ReadAll(path), original);
    EXPECT_EQ(Doc.History().SavedIndex(), 0);
    EXPECT_TRUE(Doc.Modified());
    Doc.Save();
    auto expected = original;
    std::fill(expected.begin(), expected.begin() + (3 << 20), 0);
    EXPECT_EQ(ScratchDir::ReadAll(path), expected);
    Step(true);
    EXPECT_EQ(ShownBytes(0, 4 << 20), original);
}

// A store left behind by an editor that was killed goes when the next store opens, or when the
// next editor starts; a store of a running editor stays, and so does any other file.
TEST_F(UndoStoreTest, StoresOfEditorsThatAreGoneAreRemoved)
{
    const std::string dir = TUndoStore::DefaultDirectory();
    std::filesystem::create_directories(dir);
    const std::string stale = dir + "/undo-999999999-1.bin";
    const std::string live = dir + "/undo-" + std::to_string(::getpid()) + "-999.bin";
    const std::string other = dir + "/notes-999999999.txt";
    for (bool atLaunch : { false, true }) {
        for (const std::string& name : { stale, live, other })
            std::filesystem::copy_file(Dir.Write("x", { 1 }), name, std::filesystem::copy_options::overwrite_existing);
        if (atLaunch) {
            TUndoStore::RemoveStaleStores(dir);
        } else {
            Open(Dir.Write("doc.bin", Pattern(100)));
            Fill(0, 10, 0x33);
            Doc.Save();
        }
        EXPECT_FALSE(std::filesystem::exists(stale)) << atLaunch;
        EXPECT_TRUE(std::filesystem::exists(live)) << atLaunch;
        EXPECT_TRUE(std::filesystem::exists(other)) << atLaunch;
    }
    std::filesystem::remove(live);
    std::filesystem::remove(other);
}

} // namespace
