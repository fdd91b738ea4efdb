/*
 * Drives a pick from start to end: NewPickRun turns the search and exclude entries into a PickRun,
 * and RandomPick walks its directories, asks the hooks for a budget and file sizes, and leaves the
 * drawn files and their total in that same run. The walk uses the real directory lister on a
 * temporary tree, while budget and sizes come from lambdas and the random source has a fixed seed.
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
    // Must come before NewPickRun, which resolves relative entries against the working directory
    // of that moment.
    const ScopedWorkingDirectory inTree(tree.root());
    const std::string sep(1, platform::kPathSeparator);
    const std::string elsewhere = tree.path("elsewhere");
    const PickRun run = NewPickRun({"Music", elsewhere, "", "Music" + sep + "Rock" + sep},
        {"Music" + sep + "Skip", "music" + sep + "skip", elsewhere + sep});
    // The empty entry stays empty instead of becoming the working directory, and a trailing
    // separator survives on relative and full entries alike.
    EXPECT_EQ(run.searchDirs, (StringList{tree.path("Music"), elsewhere, "", tree.path("Music/Rock") + sep}));
    // Two excludes that differ only in letter case both stay, in their given order and spelling.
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
    PickHooks hooks;
    // Far more than the single 10-byte file needs, so a file missing from the playlist was left
    // out by the exclude, not by the budget.
    hooks.budgetMegabytes = [] { return std::optional<double>(32); };
    hooks.sizeOf = [](const std::string&) { return std::optional<std::uint64_t>(10); };
    platform::SeededRandom random(7);
    platform::SystemDirLister lister;
    WalkCallbacks observer([] {}, [] { return true; });
    ASSERT_TRUE(RandomPick(run, observer, hooks, random, lister));
    EXPECT_EQ(run.playlist, StringList{tree.path("Music/a.mp3")});
}

// The walk runs to its end before the hooks hear of it; the budget is asked once, after that, and
// the fill sizes files only then.
TEST(RandomPick, TellsTheWalkIsOverThenAsksTheBudgetOnceThenFills)
{
    TempTree tree;
    tree.file("m/a/one.mp3", 10);
    tree.file("m/two.mp3", 10);
    PickRun run = NewPickRun({tree.path("m")}, {});
    StringList events;
    PickHooks hooks;
    hooks.walkOver = [&events] { events.emplace_back("walk over"); };
    hooks.budgetMegabytes = [&events] {
        events.emplace_back("budget");
        return std::optional<double>(1);
    };
    hooks.sizeOf = [&events](const std::string&) {
        events.emplace_back("size");
        return std::optional<std::uint64_t>(10);
    };
    platform::SeededRandom random(7);
    platform::SystemDirLister lister;
    // The first callback reports a directory, the second is asked whether to go on; its true keeps
    // the walk running.
    WalkCallbacks observer([&events] { events.emplace_back("directory"); },
        [&events] {
            events.emplace_back("pump");
            return true;
        });
    ASSERT_TRUE(RandomPick(run, observer, hooks, random, lister));
    // Two directories, m and m/a, with one pump between them, then one size request for each of
    // the two files.
    EXPECT_EQ(events, (StringList{"directory", "pump", "directory", "walk over", "budget", "size", "size"}));
    // The sum of what sizeOf answered, 10 + 10 bytes, well within the budget of 1 megabyte.
    EXPECT_EQ(run.total, 20U);
}

// A walk the observer stops is no run: neither hook is called and nothing is drawn.
TEST(RandomPick, AStoppedWalkAsksNoBudget)
{
    TempTree tree;
    tree.file("m/a/one.mp3", 10);
    PickRun run = NewPickRun({tree.path("m")}, {});
    int calls = 0;
    PickHooks hooks;
    hooks.walkOver = [&calls] { ++calls; };
    hooks.budgetMegabytes = [&calls] {
        ++calls;
        return std::optional<double>(1);
    };
    hooks.sizeOf = [](const std::string&) { return std::optional<std::uint64_t>(10); };
    platform::SeededRandom random(7);
    platform::SystemDirLister lister;
    // Answering false the first time it is asked ends the walk, and RandomPick then returns false.
    WalkCallbacks observer([] {}, [] { return false; });
    EXPECT_FALSE(RandomPick(run, observer, hooks, random, lister));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(run.playlist.empty());
}

} // namespace
} // namespace vantoli
