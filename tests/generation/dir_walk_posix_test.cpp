// Links, permissions and odd names: what only POSIX file systems can hold.
#include "generation/dir_walk.h"
#include "generation/random_pick.h"
#include "platform/path_rules.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace vantoli
{
namespace
{

using testing::TempTree;

StringList walkSorted(const std::string& dir, int* pumps = nullptr)
{
    StringList excludeDirs;
    CandidatePool pool;
    int statusStep = 0;
    platform::SystemDirLister lister;
    DirWalker walker(
        excludeDirs, pool, statusStep, [](std::string_view) {},
        [pumps] {
            if (pumps != nullptr) {
                ++*pumps;
            }
            return true;
        },
        lister);
    EXPECT_TRUE(walker.DirWalk(kMp3Pattern, dir));
    StringList entries;
    for (std::size_t i = 0; i < pool.count(); ++i) {
        entries.emplace_back(pool.item(i));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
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

TEST(DirWalkPosix, TheRootsEntriesHaveOneSeparator)
{
    // Only the prefix rule is checked here: walking the real "/" is left to the reliability suite.
    EXPECT_EQ(platform::ListingPrefix("/"), "");
    EXPECT_EQ(platform::ListingPrefix("/music//"), "/music");
}

} // namespace
} // namespace vantoli
