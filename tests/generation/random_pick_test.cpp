/*
 * Checks that relative folders are resolved against the working directory when NewPickRun builds a
 * run, and that RandomPick then lists, excludes and fills run.playlist by the resulting full
 * paths. Both tests work from inside a temporary tree, which the expected paths start with.
 */
#include "generation/random_pick.h"
#include "platform/path_rules.h"
#include "platform/random_source.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace vantoli
{
namespace
{

using testing::ScopedWorkingDirectory;
using testing::TempTree;

TEST(NewPickRun, TakesRelativeEntriesFromTheWorkingDirectoryAndKeepsTheRestAsText)
{
    TempTree tree;
    const ScopedWorkingDirectory inTree(tree.root());
    const std::string sep(1, platform::kPathSeparator);
    const std::string elsewhere = tree.path("elsewhere");
    // Only the relative entries gain the tree's path; the absolute and the empty one keep their
    // text. Trailing separators and letter case survive too, so "Music" and "music" stay two
    // separate excludes.
    const PickRun run = NewPickRun({"Music", elsewhere, "", "Music" + sep + "Rock" + sep},
        {"Music" + sep + "Skip", "music" + sep + "skip", elsewhere + sep});
    EXPECT_EQ(run.searchDirs, (StringList{tree.path("Music"), elsewhere, "", tree.path("Music/Rock") + sep}));
    EXPECT_EQ(run.excludeDirs, (StringList{tree.path("Music/Skip"), tree.path("music/skip"), elsewhere + sep}));
}

TEST(RandomPick, ARelativeSetEntryGivesFullPathsAndItsRelativeExcludeStillHolds)
{
    TempTree tree;
    tree.file("Music/a.mp3", 10);
    tree.file("Music/Skip/b.mp3", 10);
    const ScopedWorkingDirectory inTree(tree.root());
    const std::string sep(1, platform::kPathSeparator);
    PickRun run = NewPickRun({"Music"}, {"Music" + sep + "Skip"});
    int statusStep = 0;
    PickHooks hooks;
    hooks.setCaption = [](std::string_view) {};
    // Both files of 10 bytes would fit this budget, so only the exclude can keep b.mp3 out of the
    // playlist.
    hooks.budgetText = [] { return std::string("32"); };
    hooks.sizeOf = [](const std::string&) { return std::optional<std::uint64_t>(10); };
    platform::SeededRandom random(7);
    platform::SystemDirLister lister;
    SpinnerObserver spinner(statusStep, hooks.setCaption, [] { return true; });
    ASSERT_TRUE(RandomPick(run, spinner, hooks, random, lister));
    EXPECT_EQ(run.playlist, StringList{tree.path("Music/a.mp3")});
}

} // namespace
} // namespace vantoli
