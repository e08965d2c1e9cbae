// Journals, undo data and Save As temporaries another user can neither plant, redirect nor read:
// only the user's own sealed journal is applied, whatever name opens the file; the rest is set
// aside and reported; everything holding a file's bytes is 0600 in a 0700 folder; no shared
// fallback without a home.
#include "document/TDocumentFile.h"
#include "document/TJournalFolder.h"
#include "files/TPrivateFiles.h"
#include "tests/document/RecordEdit.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FaultyFileStream.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;
constexpr uid_t OtherUser = 12345;

mode_t ModeOf(const std::string& APath)
{
    struct stat st {
    };
    return lstat(APath.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

void Append(TBytes& AOut, const void* AData, size_t ALen)
{
    const auto* p = static_cast<const uint8_t*>(AData);
    AOut.insert(AOut.end(), p, p + ALen);
}

// What an attacker can write knowing only stat() of the file: a journal of the earlier format,
// one record of new bytes over the whole file and its unkeyed checksum, all valid.
TBytes UnkeyedJournal(const TFileStamp& AStamp, const TBytes& ANew)
{
    auto fnv = [](uint64_t ASum, const TBytes& ABytes) {
        for (uint8_t b : ABytes)
            ASum = (ASum ^ b) * 0x100000001b3ull;
        return ASum;
    };
    TBytes j { 'Q', 'L', 'N', 'J', 'R', 'N', 'L', '1' };
    const uint64_t dev = AStamp.Device, ino = AStamp.Inode;
    const int64_t size = AStamp.Size, addr = 0, len = int64_t(ANew.size());
    Append(j, &dev, 8);
    Append(j, &ino, 8);
    Append(j, &size, 8);
    j.push_back('N');
    Append(j, &addr, 8);
    Append(j, &len, 8);
    Append(j, ANew.data(), ANew.size());
    j.push_back('E');
    const uint64_t seed = 0xcbf29ce484222325ull; // the neighbourhood of a whole-file span is empty
    Append(j, &seed, 8);
    const uint64_t sum = fnv(seed, j);
    Append(j, &sum, 8);
    return j;
}

class JournalTrustTest : public JournalFixture
{
protected:
    // An in-place save of AEdit through the name AName, left as a crash right after its journal
    // went out leaves it (see JournalFixture::LeaveJournalBehind).
    void LeaveJournalBehind(const std::string& AName, const TBytes& AEdit = { 0xA1, 0xA2 })
    {
        TDocumentFile doc;
        Open(doc, AName);
        RecordEdit(doc, 100, AEdit);
        JournalFixture::LeaveJournalBehind(doc);
    }

    ScratchDir Dir;
    const TBytes Old = PatternBytes(4096);
    const TBytes Saved = [this] {
        TBytes b = Old;
        b[100] = 0xA1;
        b[101] = 0xA2;
        return b;
    }();
    std::string Path = Dir.Write("doc.bin", Old);
};

// A journal that is not the user's own sealed one is never applied: the file keeps its bytes,
// the journal leaves its place for the set-aside folder (0600 there), and the caller is told why.
TEST_F(JournalTrustTest, ForeignLinkedOrUnsealedJournalsAreSetAsideNeverApplied)
{
    const TJournalSeal::TKey otherKey { 1, 2, 3 };
    struct Case {
        const char* Name;
        std::function<void(const std::string& AJournal)> Tamper;
        const char* Reason;
        bool NeedsRoot;
    };
    const Case cases[] = {
        { "another user's", [](const std::string& j) { ASSERT_EQ(chown(j.c_str(), OtherUser, OtherUser), 0); },
            "it belongs to another user", true },
        { "readable by others", [](const std::string& j) { chmod(j.c_str(), 0644); },
            "other users may read or change it", false },
        { "a link at its name",
            [this](const std::string& j) {
                const std::string real = Dir.File("real-journal");
                std::filesystem::rename(j, real);
                ASSERT_EQ(symlink(real.c_str(), j.c_str()), 0);
            },
            "it is a symbolic link", false },
        { "unkeyed, in the earlier format",
            [this](const std::string& j) {
                std::filesystem::remove(j);
                const TBytes forged = UnkeyedJournal(StampOfPath(Path), TBytes(Old.size(), 0x66));
                ScratchDir::ReadAll(Dir.Write("forged", forged));
                std::filesystem::copy_file(Dir.File("forged"), j);
                chmod(j.c_str(), 0600);
            },
            "it is not sealed with your key (an earlier version or another program made it)", false },
        { "a byte changed",
            [](const std::string& j) {
                const int fd = ::open(j.c_str(), O_RDWR);
                uint8_t b = 0;
                ASSERT_EQ(pread(fd, &b, 1, 60), 1);
                b ^= 1;
                ASSERT_EQ(pwrite(fd, &b, 1, 60), 1);
                ::close(fd);
            },
            "its seal does not match your key, so it may have been forged", false },
        { "sealed with another key", {}, "its seal does not match your key, so it may have been forged", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.Name);
            continue;
        }
        Path = Dir.Write("doc.bin", Old);
        if (!c.Tamper)
            TJournalSeal::SetKeyForTests(&otherKey);
        LeaveJournalBehind(Path);
        TJournalSeal::SetKeyForTests(nullptr);
        const std::string journal = JournalOf(Path);
        if (c.Tamper)
            c.Tamper(journal);
        TDocumentFile doc;
        Open(doc, Path);
        EXPECT_EQ(doc.Recovery().Kind, TSaveJournal::TRecovery::Refused);
        EXPECT_EQ(doc.Recovery().Reason, c.Reason);
        EXPECT_EQ(ScratchDir::ReadAll(Path), Old);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journal)));
        const std::string aside = doc.Recovery().KeptAs;
        EXPECT_EQ(aside.rfind(FolderOf(journal) + "/set-aside/", 0), 0u) << aside;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        EXPECT_EQ(ModeOf(FolderOf(aside)), 0700);
        if (!c.NeedsRoot && std::filesystem::is_regular_file(std::filesystem::symlink_status(aside))) {
            EXPECT_EQ(ModeOf(aside), 0600);
        }
        doc.Close();
        TDocumentFile again;
        Open(again, Path);
        EXPECT_EQ(again.Recovery().Kind, TSaveJournal::TRecovery::None) << "reported once, then out of the way";
    }
    EXPECT_EQ(ScratchDir::ReadAll(Dir.File("real-journal")).empty(), false) << "a link's target is not written";
}

// A journal of an earlier version beside the file is reported and left alone, never applied.
TEST_F(JournalTrustTest, JournalOfAnEarlierVersionBesideTheFileIsReportedNotApplied)
{
    const std::string beside = TJournalFolder::BesidePath(Path);
    Dir.Write(".doc.bin.quillon-journal", UnkeyedJournal(StampOfPath(Path), TBytes(Old.size(), 0x66)));
    TDocumentFile doc;
    Open(doc, Path);
    EXPECT_EQ(doc.Recovery().Kind, TSaveJournal::TRecovery::LeftBeside);
    EXPECT_EQ(doc.Recovery().KeptAs, beside);
    EXPECT_EQ(ScratchDir::ReadAll(Path), Old);
    EXPECT_TRUE(std::filesystem::exists(beside));
}

// A save interrupted under one name of the file is finished when it is opened under another:
// a symbolic link, the real path, a hard link.
TEST_F(JournalTrustTest, InterruptedSaveIsFinishedWhicheverNameOpensTheFile)
{
    const std::string soft = Dir.File("soft.bin"), hard = Dir.File("hard.bin");
    ASSERT_EQ(symlink(Path.c_str(), soft.c_str()), 0);
    ASSERT_EQ(link(Path.c_str(), hard.c_str()), 0);
    const std::pair<std::string, std::string> cases[]
        = { { soft, Path }, { Path, soft }, { hard, soft }, { soft, hard }, { Path, hard } };
    for (const auto& [savedAs, openedAs] : cases) {
        SCOPED_TRACE(savedAs + " then " + openedAs);
        Dir.Write("doc.bin", Old);
        LeaveJournalBehind(savedAs);
        TDocumentFile doc;
        Open(doc, openedAs);
        EXPECT_EQ(doc.Recovery().Kind, TSaveJournal::TRecovery::Finished);
        EXPECT_EQ(ScratchDir::ReadAll(Path), Saved);
        EXPECT_FALSE(std::filesystem::exists(JournalOf(Path)));
    }
}

// Which journal is for which file: by device number and inode, and when the device number
// changed (a disk that came up under another number), by the path, and for a file its inode.
TEST_F(JournalTrustTest, JournalIdentityFollowsTheFileAcrossNamesAndDeviceNumbers)
{
    using I = TJournalIdentity;
    const I file { I::File, 2049, 77, 4096, "/data/doc.bin" };
    const I disk { I::Device, 0x810, 0, 1 << 20, "/dev/sdb" };
    struct Case {
        const char* Name;
        I Journal;
        I Now;
        bool Same;
    };
    const Case cases[] = {
        { "same file, another name", file, { I::File, 2049, 77, 4096, "/other/link.bin" }, true },
        { "device number changed, same path and inode", file, { I::File, 2065, 77, 4096, "/data/doc.bin" }, true },
        { "device number changed, another inode", file, { I::File, 2065, 78, 4096, "/data/doc.bin" }, false },
        { "another file", file, { I::File, 2049, 78, 4096, "/data/doc.bin" }, false },
        { "disk under another name", disk, { I::Device, 0x810, 0, 1 << 20, "/dev/disk/by-id/usb-x" }, true },
        { "disk under another number", disk, { I::Device, 0x820, 0, 1 << 20, "/dev/sdb" }, true },
        { "another disk", disk, { I::Device, 0x820, 0, 1 << 20, "/dev/sdc" }, false },
        { "a file is no disk", { I::File, 0x810, 0, 1 << 20, "/dev/sdb" }, disk, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Now.SameFile(c.Journal), c.Same) << c.Name;
}

// The state folder and the journal, the key, the undo store and the Save As temporary file are
// the user's alone from the moment they exist.
TEST_F(JournalTrustTest, EverythingHoldingBytesIsPrivateFromItsCreation)
{
    LeaveJournalBehind(Path);
    const std::string journal = JournalOf(Path);
    EXPECT_EQ(ModeOf(FolderOf(journal)), 0700);
    EXPECT_EQ(ModeOf(journal), 0600);
    EXPECT_EQ(ModeOf(FolderOf(journal) + "/journal-key"), 0600);

    TDocumentFile doc;
    Open(doc, Path);
    std::vector<std::pair<std::string, mode_t>> created;
    doc.StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        auto stream = std::make_unique<TFileStream>(n, m, own);
        if (m == TFileOpenMode::fmCreateNew)
            created.emplace_back(n, ModeOf(n));
        return stream;
    };
    RecordEdit(doc, 0, { 0x11 });
    doc.Save();
    const std::string store = doc.History().Store().FileName();
    ASSERT_FALSE(store.empty());
    EXPECT_EQ(ModeOf(store), 0600);
    EXPECT_EQ(ModeOf(FolderOf(store)), 0700);
    const std::string target = Dir.File("copy.bin");
    doc.Save(target);
    ASSERT_FALSE(created.empty());
    for (const auto& [name, mode] : created)
        EXPECT_EQ(mode, 0600) << name;
    EXPECT_EQ(FolderOf(created.back().first), Dir.Path()) << "the temporary file lies beside the target";
    EXPECT_EQ(ModeOf(target), NewFileMode()) << "the finished file takes the mode of a new file";
}

// With no home and no XDG folders there is no private place: nothing goes to a shared folder;
// the in-place save says why it cannot journal, the undo store says it is unavailable (the page
// then asks to save without undo), and the file keeps its bytes.
TEST_F(JournalTrustTest, WithoutAHomeNothingFallsBackToASharedFolder)
{
    const ScopedEnv home("HOME", nullptr), state("XDG_STATE_HOME", nullptr), cache("XDG_CACHE_HOME", nullptr);
    const bool tmpCacheBefore = std::filesystem::exists("/tmp/.cache/quillon");
    const bool tmpStateBefore = std::filesystem::exists("/tmp/.local/state/quillon");
    EXPECT_EQ(TUndoStore::DefaultDirectory(), "");
    TDocumentFile doc;
    Open(doc, Path);
    RecordEdit(doc, 0, { 0x11 });
    EXPECT_EQ(MessageOf<EWriteError>([&] { doc.Save(); }),
        "Cannot save file \"" + Path
            + "\". Its journal cannot be kept (neither XDG_STATE_HOME nor HOME names a folder of yours). "
              "The file is as it was before the save.");
    EXPECT_EQ(ScratchDir::ReadAll(Path), Old);
    EXPECT_THROW(doc.Save(Dir.File("copy.bin")), EUndoStoreUnavailable);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("copy.bin")));
    doc.History().DropUndoOnSave();
    doc.Save(Dir.File("copy.bin"));
    EXPECT_EQ(ScratchDir::ReadAll(Dir.File("copy.bin"))[0], 0x11);
    EXPECT_EQ(std::filesystem::exists("/tmp/.cache/quillon"), tmpCacheBefore);
    EXPECT_EQ(std::filesystem::exists("/tmp/.local/state/quillon"), tmpStateBefore);
}

// A state folder that is a link, or another user's, is refused: the save journals nowhere else
// and writes nothing.
TEST_F(JournalTrustTest, PlantedStateFolderIsRefused)
{
    const std::string elsewhere = Dir.File("elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(Dir.File("xdg"));
    ASSERT_EQ(symlink(elsewhere.c_str(), Dir.File("xdg/quillon").c_str()), 0);
    const ScopedEnv state("XDG_STATE_HOME", Dir.File("xdg").c_str());
    TDocumentFile doc;
    Open(doc, Path);
    RecordEdit(doc, 0, { 0x11 });
    const std::string message = MessageOf<EWriteError>([&] { doc.Save(); });
    EXPECT_NE(message.find("is a symbolic link"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(ScratchDir::ReadAll(Path), Old);
}

// Save As passes over temporary names someone planted (a link there is never followed) and
// removes what its own killed saves left in that folder, nothing else; a target name too long
// for the long temporary name still saves.
TEST_F(JournalTrustTest, SaveAsSkipsPlantedNamesAndRemovesItsOwnLeftovers)
{
    const std::string victim = Dir.Write("victim.bin", { 1, 2, 3 });
    const std::string dead = Dir.Write(".copy.bin.quillon-999999999-abcdefghijkl", { 9 });
    const std::string live = Dir.Write(".copy.bin.quillon-" + std::to_string(getpid()) + "-abcdefghijkl", { 9 });
    const std::string other = Dir.Write(".copy.bin.quillon-999999999-short", { 9 });
    TDocumentFile doc;
    Open(doc, Path);
    int planted = 0;
    doc.StreamFactory = [&](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        if (m == TFileOpenMode::fmCreateNew && planted < 5) {
            ++planted;
            EXPECT_EQ(symlink(victim.c_str(), n.c_str()), 0);
        }
        return std::make_unique<TFileStream>(n, m, own);
    };
    RecordEdit(doc, 0, { 0x11 });
    doc.Save(Dir.File("copy.bin"));
    EXPECT_EQ(planted, 5);
    EXPECT_EQ(ScratchDir::ReadAll(victim), (TBytes { 1, 2, 3 }));
    EXPECT_EQ(ScratchDir::ReadAll(Dir.File("copy.bin"))[0], 0x11);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove(live);

    const std::string longName = Dir.File(std::string(250, 'n'));
    doc.StreamFactory = [](const std::string& n, TFileOpenMode m, const TFileStream* own) {
        return std::make_unique<TFileStream>(n, m, own);
    };
    doc.Save(longName);
    EXPECT_EQ(ScratchDir::ReadAll(longName)[0], 0x11);
}

// Journals set aside go after SetAsideDays; younger ones and other files stay.
TEST_F(JournalTrustTest, SetAsideJournalsExpire)
{
    const TJournalFolder folder;
    ASSERT_TRUE(folder.Usable()) << folder.Problem();
    const std::string aside = folder.Path() + "/set-aside";
    std::filesystem::create_directories(aside);
    const int64_t now = int64_t(time(nullptr));
    const std::string old = aside + "/1-2.quillon-journal." + std::to_string(now - 31 * 86400);
    const std::string young = aside + "/1-3.quillon-journal." + std::to_string(now - 29 * 86400);
    const std::string other = aside + "/notes.txt";
    for (const std::string& name : { old, young, other })
        std::fclose(std::fopen(name.c_str(), "w"));
    folder.RemoveExpired();
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(other));
}

} // namespace
