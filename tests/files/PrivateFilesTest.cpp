// Private folders and files: made 0700 / 0600, another user's or a link refused, a link at a
// name never followed by a creation, the user's secret made once and kept.
#include "files/TFileStream.h"
#include "files/TPrivateFiles.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using TBytes = std::vector<uint8_t>;

// Uses lstat, so a link is reported as itself and not as the file it leads to. The mask drops the
// file type and keeps the permission bits with setuid, setgid and sticky. A missing name gives a
// value that no real mode equals, so the comparison fails.
mode_t ModeOf(const std::string& APath)
{
    struct stat st {
    };
    return lstat(APath.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

class PrivateFilesTest : public ::testing::Test
{
protected:
    ScratchDir Dir;
};

TEST_F(PrivateFilesTest, PrivateFolderIsMadeNarrowedOrRefused)
{
    struct Case {
        const char* Name;
        // Receives the folder's path and sets up what stands there before MakePrivateFolder is
        // called.
        std::function<void(const std::string&)> Prepare;
        const char* Problem; // the end of the message; empty when the folder is fine
        bool NeedsRoot;
    };
    const Case cases[] = {
        { "missing, with its parents", [](const std::string&) {}, "", false },
        { "ours, open to others",
            [](const std::string& p) {
                // A folder of the user's own that is too open is accepted and narrowed to 0700.
                // The explicit chmod makes the starting mode independent of the umask.
                std::filesystem::create_directories(p);
                chmod(p.c_str(), 0755);
            },
            "", false },
        { "a link to a folder",
            [this](const std::string& p) {
                std::filesystem::create_directories(Dir.File("elsewhere"));
                // The link needs an existing parent folder, while the folder itself must not exist
                // yet or symlink would fail.
                std::filesystem::create_directories(FolderOf(p));
                ASSERT_EQ(symlink(Dir.File("elsewhere").c_str(), p.c_str()), 0);
            },
            " is a symbolic link", false },
        { "another user's",
            [](const std::string& p) {
                std::filesystem::create_directories(p);
                ASSERT_EQ(chown(p.c_str(), 12345, 12345), 0);
            },
            " belongs to another user", true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Giving a folder away needs root, so this one case is passed over and the others still
        // run.
        if (c.NeedsRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": making a folder of another user needs root\n", c.Name);
            continue;
        }
        // A new number for each case keeps one case's folders out of the next. In the first case
        // none of the parents exists either, so the whole chain has to be made.
        const std::string path = Dir.File("home" + std::to_string(++n) + "/.cache/quillon");
        c.Prepare(path);
        const std::string problem = MakePrivateFolder(path);
        // A problem comes back as text, the quoted path and then the reason, and an empty string
        // means success. The mode is checked just for folders that were accepted.
        if (*c.Problem) {
            EXPECT_EQ(problem, "\"" + path + "\"" + c.Problem);
        } else {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(ModeOf(path), 0700);
        }
    }
}

// A name that others may have planted a link at: creating never writes through the link.
TEST_F(PrivateFilesTest, CreatingNeverFollowsALinkAtTheName)
{
    const std::string victim = Dir.Write("victim", { 1, 2, 3 });
    const std::string name = Dir.File("journal");
    ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    // The two modes refuse for different reasons. fmCreate may replace a file but not a link,
    // while fmCreateNew wants the name to be free, and a link already occupies it wherever it
    // leads.
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(name, TFileOpenMode::fmCreate); }),
        "Cannot create file \"" + name + "\". It is a symbolic link");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream(name, TFileOpenMode::fmCreateNew); }),
        "Cannot create file \"" + name + "\". File exists");
    EXPECT_EQ(ScratchDir::ReadAll(victim), (TBytes { 1, 2, 3 }));
    TFileStream fresh(Dir.File("fresh"), TFileOpenMode::fmCreateNew);
    EXPECT_EQ(ModeOf(Dir.File("fresh")), 0600);
}

// Reading a private file refuses what is not the user's alone, saying why.
TEST_F(PrivateFilesTest, OpeningAPrivateFileRefusesWhatIsNotTheUsersAlone)
{
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Prepare;
        // Null means that the open must succeed.
        const char* Reason;
        bool NeedsRoot;
    };
    const Case cases[] = {
        { "the user's, 0600", [](const std::string&) {}, nullptr, false },
        { "0644", [](const std::string& p) { chmod(p.c_str(), 0644); }, "Other users may read or change it", false },
        { "0620", [](const std::string& p) { chmod(p.c_str(), 0620); }, "Other users may read or change it", false },
        { "a link",
            [this](const std::string& p) {
                // The private file itself is moved aside and linked to, so its owner and mode are
                // still right and the link is the sole reason to refuse.
                std::filesystem::rename(p, Dir.File("target"));
                ASSERT_EQ(symlink(Dir.File("target").c_str(), p.c_str()), 0);
            },
            "It is a symbolic link", false },
        { "a folder",
            [](const std::string& p) {
                std::filesystem::remove(p);
                std::filesystem::create_directory(p);
                // With 0700 the folder gives others no access, so the refusal has to come from its
                // type and not from its permissions.
                chmod(p.c_str(), 0700);
            },
            "Not a regular file", false },
        { "another user's", [](const std::string& p) { ASSERT_EQ(chown(p.c_str(), 12345, 12345), 0); },
            "It belongs to another user", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0)
            continue;
        // The previous case may have left a file, a link or a folder here. Removing a link leaves
        // the file it led to, so that one is removed separately.
        std::filesystem::remove_all(Dir.File("f"));
        std::filesystem::remove(Dir.File("target"));
        {
            // The inner scope closes the stream, and so releases its lock, before the case changes
            // the file and opens it again.
            TFileStream made(Dir.File("f"), TFileOpenMode::fmCreateNew);
        }
        c.Prepare(Dir.File("f"));
        if (c.Reason)
            EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream(Dir.File("f"), TFileOpenMode::fmOpenPrivate); }),
                "Cannot open file \"" + Dir.File("f") + "\". " + c.Reason);
        else
            EXPECT_NO_THROW(TFileStream(Dir.File("f"), TFileOpenMode::fmOpenPrivate));
    }
}

// The secret is made once (0600) and read back the same; one that others could read is replaced.
TEST_F(PrivateFilesTest, SecretIsMadeOnceAndReplacedWhenExposed)
{
    // The buffers have their full length of 32 bytes before the calls, and differ from one another
    // later only if the secrets do.
    std::vector<uint8_t> first(32), again(32), replaced(32);
    // An empty string means success. The test stops on anything else, because the comparisons
    // below would then mean nothing.
    ASSERT_EQ(ReadOrMakeSecret(Dir.Path(), "key", first), "");
    EXPECT_EQ(ModeOf(Dir.File("key")), 0600);
    ASSERT_EQ(ReadOrMakeSecret(Dir.Path(), "key", again), "");
    EXPECT_EQ(again, first);
    chmod(Dir.File("key").c_str(), 0644);
    ASSERT_EQ(ReadOrMakeSecret(Dir.Path(), "key", replaced), "");
    // Narrowing the mode would not be enough, since others may have read the old secret by then.
    // The file must hold a new one, and be 0600 again.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(ModeOf(Dir.File("key")), 0600);
}

} // namespace
