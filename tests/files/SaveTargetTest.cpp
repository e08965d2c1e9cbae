// What a Save As target holds before it is replaced: files, write-protected files, links and
// chains of links with where they lead, links that lead nowhere, and links another user
// planted in a shared folder, which are not followed.
#include "files/TSaveTarget.h"

#include "view/KvTypes.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string RealPath(const std::string& APath)
{
    char resolved[PATH_MAX];
    return realpath(APath.c_str(), resolved) ? std::string(resolved) : std::string();
}

TEST(SaveTargetTest, TellsFilesLinksAndWriteProtectionApart)
{
    ScratchDir dir;
    const std::string file = dir.Write("file.bin", PatternBytes(8));
    const std::string locked = dir.Write("locked.bin", PatternBytes(8));
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(symlink(file.c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink("link", dir.File("chain").c_str()), 0); // relative, and through another link
    ASSERT_EQ(symlink("locked.bin", dir.File("to-locked").c_str()), 0);
    ASSERT_EQ(symlink("gone.bin", dir.File("dangling").c_str()), 0);
    const struct {
        const char* Name;
        bool Exists, Link, Dangling, WriteProtected;
        std::string LinkTarget;
    } cases[] = {
        { "missing.bin", false, false, false, false, "" },
        { "file.bin", true, false, false, false, "" },
        { "locked.bin", true, false, false, true, "" },
        { "link", true, true, false, false, RealPath(file) },
        { "chain", true, true, false, false, RealPath(file) },
        { "to-locked", true, true, false, true, RealPath(locked) },
        { "dangling", true, true, true, false, dir.File("gone.bin") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSaveTarget t = InspectSaveTarget(dir.File(c.Name));
        EXPECT_EQ(t.Exists, c.Exists);
        EXPECT_EQ(t.Link, c.Link);
        EXPECT_EQ(t.Dangling, c.Dangling);
        EXPECT_EQ(t.WriteProtected, c.WriteProtected);
        EXPECT_EQ(t.LinkTarget, c.LinkTarget);
        EXPECT_EQ(t.Refusal, "");
    }
}

// In a sticky folder anyone can write to, a link is followed only when this user or the
// folder's owner made it; links elsewhere are followed whoever owns them. Another uid is made
// with lchown, which needs root.
TEST(SaveTargetTest, LinkAnotherUserPlantedInASharedFolderIsNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    constexpr uid_t Other = 4242;
    ScratchDir dir;
    const std::string victim = dir.Write("victim.bin", PatternBytes(8));
    const std::string shared = dir.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/planted";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const struct {
        const char* Name;
        uid_t LinkOwner, FolderOwner;
        mode_t FolderMode;
        bool Refused;
    } cases[] = {
        { "another user's link in a shared folder", Other, 0, 01777, true },
        { "our own link there", 0, 0, 01777, false },
        { "the folder owner's link", Other, Other, 01777, false },
        { "a folder that is not sticky", Other, 0, 0777, false },
        { "a folder others cannot write to", Other, 0, 01775, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        ASSERT_EQ(chown(shared.c_str(), c.FolderOwner, c.FolderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.FolderMode), 0);
        const TSaveTarget t = InspectSaveTarget(link);
        EXPECT_TRUE(t.Link);
        if (c.Refused) {
            const std::string reason
                = "It is a link that another user owns in a folder others can write to, so it is not followed";
            EXPECT_EQ(t.Refusal, reason);
            EXPECT_EQ(MessageOf<EFCreateError>([&] { CheckLinkFollowable(link); }),
                "Cannot create file \"" + link + "\". " + reason);
        } else {
            EXPECT_EQ(t.Refusal, "");
            EXPECT_EQ(t.LinkTarget, RealPath(victim));
            CheckLinkFollowable(link);
        }
    }
}

} // namespace
