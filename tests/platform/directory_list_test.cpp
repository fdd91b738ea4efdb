/*
 * Checks how a directory's ancestor chain is built from text, and how a DirectoryList shows real
 * directories read through a SystemDirLister. The chain is first compared with fixed paths, and
 * then serves as the expected value for the list's ancestors. A list has an empty path until an
 * open succeeds; from then on its path, ancestors, subdirectories and entries describe the last
 * directory opened.
 */
#include "platform/directory_list.h"
#include "platform/path_rules.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantoli::platform
{
namespace
{

using testing::TempTree;

TEST(AncestorChain, RunsFromTheRootDownToTheDirectory)
{
    const std::string s(1, kPathSeparator);
#ifdef _WIN32
    const std::string root = "D:" + s;
    const std::string drive = "D:";
#else
    const std::string& root = s;
    const std::string drive;
#endif
    const struct
    {
        std::string dir;
        // Root first, the directory itself last. Doubled and trailing separators add no entry, so
        // "/Music//Rock/" gives the same three as "/Music/Rock".
        StringList chain;
    } cases[] = {
        {root, {root}},
        {drive + s + "Music", {root, drive + s + "Music"}},
        {drive + s + "Music" + s, {root, drive + s + "Music"}},
        {drive + s + "Music" + s + "Rock", {root, drive + s + "Music", drive + s + "Music" + s + "Rock"}},
        {drive + s + "Music" + s + s + "Rock" + s, {root, drive + s + "Music", drive + s + "Music" + s + "Rock"}},
        {drive + s + "a b" + s + "caf\xe9", {root, drive + s + "a b", drive + s + "a b" + s + "caf\xe9"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AncestorChain(c.dir), c.chain) << c.dir;
    }
}

TEST(DirectoryList, ListsAncestorsAndSubdirectoriesByName)
{
    TempTree tree;
    tree.dir("m/rock");
    tree.dir("m/Blues");
    tree.dir("m/jazz/bebop");
    tree.dir("m/.hidden");
#ifdef _WIN32
    // A leading dot hides nothing on Windows, where the attribute does.
    ASSERT_TRUE(SetFileAttributesA(tree.path("m/.hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
    tree.file("m/song.mp3");
    tree.file("m/Ambient.mp3");
    SystemDirLister lister;
    DirectoryList dirs(lister);
    ASSERT_TRUE(dirs.open(tree.path("m") + kPathSeparator));
    EXPECT_EQ(dirs.path(), tree.path("m"));
    EXPECT_EQ(dirs.ancestors(), AncestorChain(tree.path("m")));
    // Only direct children count, so "bebop" is missing, as are the files and the hidden
    // directory.
    EXPECT_EQ(dirs.subdirs(), (StringList{tree.path("m/Blues"), tree.path("m/jazz"), tree.path("m/rock")}));

    // Negative indices climb from the directory itself: in a chain of 4, entry(-1) is chain[3] and
    // entry(-4) is the root, chain[0]. The size is made signed so that it can be negated.
    const int ancestors = static_cast<int>(dirs.ancestors().size());
    EXPECT_EQ(dirs.entry(-1), tree.path("m"));
    for (int k = 1; k <= ancestors; ++k) {
        EXPECT_EQ(dirs.entry(-k), dirs.ancestors()[static_cast<std::size_t>(ancestors - k)]);
    }
    EXPECT_EQ(dirs.entry(-ancestors - 1), "");
    EXPECT_EQ(dirs.entry(0), tree.path("m/Blues"));
    EXPECT_EQ(dirs.entry(2), tree.path("m/rock"));
    EXPECT_EQ(dirs.entry(3), "");
}

TEST(DirectoryList, ADirectoryThatCannotBeOpenedChangesNothing)
{
    TempTree tree;
    tree.dir("m/rock");
    tree.file("m/song.mp3");
    SystemDirLister lister;
    DirectoryList dirs(lister);
    EXPECT_TRUE(dirs.path().empty());
    EXPECT_FALSE(dirs.open(tree.path("gone")));
    EXPECT_TRUE(dirs.path().empty());
    ASSERT_TRUE(dirs.open(tree.path("m")));
    // A missing name, a file, and a missing directory below a real one. Each follows a successful
    // open, whose path and subdirectories must survive.
    for (const char* bad : {"gone", "m/song.mp3", "m/rock/deeper"}) {
        EXPECT_FALSE(dirs.open(tree.path(bad))) << bad;
        EXPECT_EQ(dirs.path(), tree.path("m"));
        EXPECT_EQ(dirs.subdirs(), StringList{tree.path("m/rock")});
    }
}

TEST(DirectoryList, OpensTheRoot)
{
    SystemDirLister lister;
    DirectoryList dirs(lister);
    const std::string root = AncestorChain(TempTree().root()).front();
    ASSERT_TRUE(dirs.open(root));
    EXPECT_EQ(dirs.ancestors(), StringList{root});
    ASSERT_FALSE(dirs.subdirs().empty());
    for (const std::string& subdir : dirs.subdirs()) {
        EXPECT_EQ(subdir.rfind(root, 0), 0u) << subdir;
        // The root already ends in its separator; a second one here would mean a name joined as
        // "//etc".
        EXPECT_NE(subdir[root.size()], kPathSeparator) << subdir;
    }
}

} // namespace
} // namespace vantoli::platform
