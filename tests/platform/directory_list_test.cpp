/*
 * Checks AncestorChain, which turns a directory path into the list of directories leading to it,
 * and SubdirectoriesByName, which turns one listing into sorted full paths. The listing tests
 * build a real tree on disk and hand the function a lister and a DirListing. Where a test lists
 * several directories it reuses both, so entries left from one call would show up in the next.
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
    // The root keeps its separator while the drive has none, so that drive + s + "Music" gives one
    // separator on either system.
    const std::string root = "D:" + s;
    const std::string drive = "D:";
#else
    const std::string& root = s;
    const std::string drive;
#endif
    // Separators at the end or repeated add no entry of their own: "/Music//Rock/" gives "/",
    // "/Music" and "/Music/Rock".
    const struct
    {
        std::string dir;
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

TEST(SubdirectoriesByName, ListsFullPathsByNameWithoutHiddenOnesOrFiles)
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
    DirListing listing;
    for (const std::string& dir : {tree.path("m"), tree.path("m") + kPathSeparator}) {
        EXPECT_EQ(SubdirectoriesByName(lister, dir, listing),
            (StringList{tree.path("m/Blues"), tree.path("m/jazz"), tree.path("m/rock")}))
            << dir;
    }
    // A directory without subdirectories gives an empty list, distinct from the nullopt of one
    // that cannot be listed.
    EXPECT_EQ(SubdirectoriesByName(lister, tree.path("m/jazz/bebop"), listing), StringList{});
}

// By the bytes with ASCII letters folded ("_" before the letters); names equal but for case keep a
// fixed order, and a name that another begins with comes first.
TEST(SubdirectoriesByName, OrdersByNameWithoutRegardToCase)
{
    TempTree tree;
    // "_" is 0x5F, between "Z" (0x5A) and "a" (0x61), so it comes first only if letters fold to
    // lower case. "Ab" and "aB" fold alike, and their own bytes then decide: "A" is below "a".
    for (const char* name : {"b", "Ab", "a", "aB", "abc", "_x", "Z"}) {
        tree.dir(std::string("m/") + name);
    }
    SystemDirLister lister;
    DirListing listing;
    const std::optional<StringList> subdirs = SubdirectoriesByName(lister, tree.path("m"), listing);
    ASSERT_TRUE(subdirs);
    StringList names;
    for (const std::string& subdir : *subdirs) {
        names.emplace_back(BaseName(subdir));
    }
#ifdef _WIN32
    // "Ab" and "aB" are one name to Windows: the second is never made.
    EXPECT_EQ(names, (StringList{"_x", "a", "Ab", "abc", "b", "Z"}));
#else
    EXPECT_EQ(names, (StringList{"_x", "a", "Ab", "aB", "abc", "b", "Z"}));
#endif
}

TEST(SubdirectoriesByName, ADirectoryThatCannotBeListedGivesNothing)
{
    TempTree tree;
    tree.dir("m/rock");
    tree.file("m/song.mp3");
    SystemDirLister lister;
    DirListing listing;
    for (const char* bad : {"gone", "m/song.mp3", "m/rock/deeper"}) {
        EXPECT_EQ(SubdirectoriesByName(lister, tree.path(bad), listing), std::nullopt) << bad;
    }
}

TEST(SubdirectoriesByName, ListsTheRoot)
{
    SystemDirLister lister;
    DirListing listing;
    // The temporary tree is gone after this statement; the root is copied out of the chain before
    // that.
    const std::string root = AncestorChain(TempTree().root()).front();
    const std::optional<StringList> subdirs = SubdirectoriesByName(lister, root, listing);
    ASSERT_TRUE(subdirs);
    ASSERT_FALSE(subdirs->empty());
    for (const std::string& subdir : *subdirs) {
        EXPECT_EQ(subdir.rfind(root, 0), 0u) << subdir;
        // The root already ends in a separator, so joining with another would give "//bin", caught
        // at index 1.
        EXPECT_NE(subdir[root.size()], kPathSeparator) << subdir;
    }
}

} // namespace
} // namespace vantoli::platform
