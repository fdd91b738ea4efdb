// Links, permissions and odd names: what only POSIX file systems can hold.
#include "generation/walk_lister.h"
#include "platform/path_rules.h"
#include "support/mount_namespace.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"
#include "support/walk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantoli
{
namespace
{

using testing::TempTree;

StringList walkSorted(const std::string& dir)
{
    const testing::WalkOutcome outcome = testing::Walk({dir});
    EXPECT_TRUE(outcome.completed);
    return testing::Sorted(outcome.pool);
}

TEST(DirWalkPosix, FollowsLinksButNeverEntersADirectoryTwice)
{
    TempTree tree;
    tree.file("m/a/song.mp3");
    ASSERT_EQ(::symlink("..", tree.path("m/a/loop").c_str()), 0); // a cycle
    ASSERT_EQ(::symlink("../a", tree.path("m/a/again").c_str()), 0); // a second way into m/a
    ASSERT_EQ(::symlink(tree.path("m/a/song.mp3").c_str(), tree.path("m/linked.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.mp3", tree.path("m/dangling.mp3").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("m/fifo.mp3").c_str(), 0644), 0);
    tree.file("outside/extra.mp3");
    ASSERT_EQ(::symlink(tree.path("outside").c_str(), tree.path("m/ext").c_str()), 0);
    EXPECT_EQ(walkSorted(tree.path("m")),
        (StringList{tree.path("m/a/song.mp3"), tree.path("m/ext/extra.mp3"), tree.path("m/linked.mp3")}));
}

TEST(DirWalkPosix, LeavesNamesThatCannotBeOneLineOutAndKeepsOtherBytesAsTheyAre)
{
    TempTree tree;
    const std::string latin1 = "caf\xe9.mp3"; // not valid UTF-8
    tree.file("m/" + latin1);
    tree.file("m/new\nline.mp3");
    tree.file("m/carriage\rreturn.mp3");
    tree.file("m/bad\ndir/inside.mp3");
    tree.file("m/-lead \"quoted\" name.mp3");
    EXPECT_EQ(
        walkSorted(tree.path("m")), (StringList{tree.path("m/-lead \"quoted\" name.mp3"), tree.path("m/" + latin1)}));
}

// A search directory named on the command line is not filtered by any listing: one whose own path
// holds a line end would give playlist entries broken in two.
TEST(DirWalkPosix, ASearchDirectoryWhosePathCannotBeOneLineWalksNothing)
{
    TempTree tree;
    tree.file("m/new\nline/inside.mp3");
    tree.file("m/carriage\rreturn/inside.mp3");
    tree.file("m/plain/inside.mp3");
    const testing::WalkOutcome outcome
        = testing::Walk({tree.path("m/new\nline"), tree.path("m/carriage\rreturn"), tree.path("m/plain")});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.pool, StringList{tree.path("m/plain/inside.mp3")});
    EXPECT_EQ(outcome.walked, StringList{tree.path("m/plain")});
    EXPECT_EQ(outcome.directories, 3); // each as a directory that cannot be opened
}

TEST(DirWalkPosix, TheListingPrefixOfARootIsEmpty)
{
    EXPECT_EQ(platform::ListingPrefix("/"), "");
    EXPECT_EQ(platform::ListingPrefix("/music//"), "/music");
}

// "/" walked for real: in a child whose root is a small tmpfs tree, in a mount namespace of its own,
// so that the walk sees nothing of the machine's folders.
TEST(DirWalkPosix, TheRootsEntriesHaveOneSeparator)
{
    if (const auto& why = testing::WhyNoMounts()) {
        GTEST_SKIP() << *why;
    }
    constexpr std::string_view kPool = "pool\n";
    for (const unsigned threads : {1U, 3U}) {
        SCOPED_TRACE(std::to_string(threads) + " listing threads");
        TempTree tree;
        const std::string newRoot = tree.dir("root");
        const std::string report = testing::RunInOwnTmpfs(newRoot, 1 << 20, [&] {
            std::filesystem::create_directory(newRoot + "/sub");
            std::ofstream(newRoot + "/a.mp3").close();
            std::ofstream(newRoot + "/sub/b.mp3").close();
            if (::chroot(newRoot.c_str()) != 0 || ::chdir("/") != 0) {
                return "chroot into the tmpfs: " + std::string(std::strerror(errno));
            }
            const auto lister = MakeWalkLister({}, threads);
            const testing::WalkOutcome outcome = testing::WalkWith({"/"}, {}, *lister);
            if (!outcome.completed) {
                return std::string("the walk stopped");
            }
            std::string entries(kPool);
            for (const std::string& entry : outcome.pool) {
                entries.append(entry).push_back('\n');
            }
            return entries;
        });
        ASSERT_TRUE(report.starts_with(kPool)) << report;
        EXPECT_EQ(report.substr(kPool.size()), "/sub/b.mp3\n/a.mp3\n");
    }
}

} // namespace
} // namespace vantoli
