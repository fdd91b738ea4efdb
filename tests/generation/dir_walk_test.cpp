#include "generation/dir_walk.h"
#include "generation/random_pick.h"
#include "platform/path_rules.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::TempTree;

StringList poolEntries(const CandidatePool& pool)
{
    StringList entries;
    for (std::size_t i = 0; i < pool.count(); ++i) {
        entries.emplace_back(pool.item(i));
    }
    return entries;
}

// Walks with counting hooks and the real file system lister.
struct WalkFixture
{
    StringList excludeDirs;
    CandidatePool pool;
    int statusStep = 0;
    std::vector<std::string> captions;
    int pumps = 0;
    platform::SystemDirLister lister;

    StringList walk(const StringList& searchDirs)
    {
        SpinnerObserver spinner(
            statusStep, [this](std::string_view caption) { captions.emplace_back(caption); },
            [this] {
                ++pumps;
                return true;
            });
        DirWalker walker(excludeDirs, pool, spinner, lister);
        for (const std::string& dir : searchDirs) {
            EXPECT_TRUE(walker.DirWalk(kMp3Pattern, dir));
        }
        return poolEntries(pool);
    }
};

// A tree whose listing order does not matter: every directory holds at most one subdirectory.
TEST(DirWalk, CollectsPostOrderWithSubdirectoryFilesBeforeOwnFiles)
{
    TempTree tree;
    tree.file("music/top.mp3");
    tree.file("music/rock/mid.mp3");
    tree.file("music/rock/live/deep.mp3");
    tree.file("music/rock/cover.jpg");
    WalkFixture fixture;
    EXPECT_EQ(fixture.walk({tree.path("music")}),
        (StringList{
            tree.path("music/rock/live/deep.mp3"), tree.path("music/rock/mid.mp3"), tree.path("music/top.mp3")}));
    EXPECT_EQ(fixture.pumps, 2); // once before each subdirectory
}

TEST(DirWalk, MatchesTheExtensionInAnyCaseAndLeavesHiddenEntriesOut)
{
    TempTree tree;
    tree.file("m/A.MP3");
    tree.file("m/b.Mp3");
    tree.file("m/c.mp3.txt");
    tree.file("m/.hidden.mp3");
    tree.file("m/.secret/inside.mp3");
#ifdef _WIN32
    // A leading dot hides nothing on Windows, where the attribute does.
    for (const char* dotted : {"m/.hidden.mp3", "m/.secret"}) {
        ASSERT_TRUE(SetFileAttributesA(tree.path(dotted).c_str(), FILE_ATTRIBUTE_HIDDEN)) << dotted;
    }
#endif
    WalkFixture fixture;
    StringList found = fixture.walk({tree.path("m")});
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (StringList{tree.path("m/A.MP3"), tree.path("m/b.Mp3")}));
    // A search directory the user chose is walked even when its own name starts with a dot.
    tree.file(".dotted/x.mp3");
    WalkFixture dotted;
    EXPECT_EQ(dotted.walk({tree.path(".dotted")}), StringList{tree.path(".dotted/x.mp3")});
}

TEST(DirWalk, ExcludesByExactTextWithTheWholeSubtree)
{
    TempTree tree;
    tree.file("m/keep.mp3");
    tree.file("m/a/one.mp3");
    tree.file("m/a/old/gone.mp3");
    tree.file("m/a/old/deeper/gone2.mp3");
    struct Case
    {
        StringList exclude;
        StringList expected;
        std::size_t spinnerSteps;
    };
    const std::vector<Case> cases = {
        {{tree.path("m/a/old")}, {tree.path("m/a/one.mp3"), tree.path("m/keep.mp3")}, 2},
        {{tree.path("m")}, {}, 0},
        // Neither a trailing separator nor another letter case matches.
        {{tree.path("m/a/old") + "/", tree.path("M")},
            {tree.path("m/a/old/deeper/gone2.mp3"), tree.path("m/a/old/gone.mp3"), tree.path("m/a/one.mp3"),
                tree.path("m/keep.mp3")},
            4},
    };
    for (const Case& c : cases) {
        WalkFixture fixture;
        fixture.excludeDirs = c.exclude;
        EXPECT_EQ(fixture.walk({tree.path("m")}), c.expected);
        EXPECT_EQ(fixture.captions.size(), c.spinnerSteps);
    }
}

TEST(DirWalk, NestedSearchDirectoriesGiveDuplicates)
{
    TempTree tree;
    tree.file("m/rock/song.mp3");
    WalkFixture fixture;
    EXPECT_EQ(fixture.walk({tree.path("m"), tree.path("m/rock")}),
        (StringList{tree.path("m/rock/song.mp3"), tree.path("m/rock/song.mp3")}));
}

TEST(DirWalk, SpinnerTurnsOncePerDirectoryAndCarriesOver)
{
    TempTree tree;
    tree.dir("d/e/f/g");
    WalkFixture fixture;
    fixture.walk({tree.path("d"), tree.path("missing")});
    EXPECT_EQ(fixture.captions, (std::vector<std::string>{"-", "\\", "|", "/", "-"}));
    EXPECT_EQ(fixture.statusStep, 1);
    fixture.walk({tree.path("d/e/f/g")});
    EXPECT_EQ(fixture.captions.back(), "\\");
}

TEST(DirWalk, EntriesOfADirectoryGivenWithATrailingSeparatorHaveSingleSeparators)
{
    TempTree tree;
    tree.file("m/x.mp3");
    WalkFixture fixture;
    EXPECT_EQ(fixture.walk({tree.path("m") + platform::kPathSeparator}), StringList{tree.path("m/x.mp3")});
}

// A lister that cannot open one directory, as when its permission is taken away or it vanished.
class RefusingLister : public platform::DirLister
{
public:
    explicit RefusingLister(std::string refused)
        : m_refused(std::move(refused))
    { }
    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override
    {
        return prefix != m_refused && m_system.List(prefix, pattern, out);
    }

private:
    std::string m_refused;
    platform::SystemDirLister m_system;
};

TEST(DirWalk, ADirectoryThatCannotBeOpenedIsSkippedWithItsSubtreeOnly)
{
    TempTree tree;
    tree.file("m/a/locked/inside/deep.mp3");
    tree.file("m/a/one.mp3");
    tree.file("m/top.mp3");
    for (const std::string& refused : {tree.path("m/a/locked"), tree.path("m")}) {
        StringList excludeDirs;
        CandidatePool pool;
        int statusStep = 0;
        int steps = 0;
        RefusingLister lister(refused);
        SpinnerObserver spinner(
            statusStep, [&steps](std::string_view) { ++steps; }, [] { return true; });
        DirWalker walker(excludeDirs, pool, spinner, lister);
        EXPECT_TRUE(walker.DirWalk(kMp3Pattern, tree.path("m")));
        if (refused == tree.path("m")) {
            EXPECT_EQ(poolEntries(pool), StringList{});
            EXPECT_EQ(steps, 1); // the search directory's one spinner step
        } else {
            EXPECT_EQ(poolEntries(pool), (StringList{tree.path("m/a/one.mp3"), tree.path("m/top.mp3")}));
            EXPECT_EQ(steps, 3);
        }
    }
}

// A lister that lists nothing, and says what it was asked for.
class AskedLister : public platform::DirLister
{
public:
    bool List(const std::string& prefix, std::string_view, platform::DirListing& out) override
    {
        asked.push_back(prefix);
        out.clear();
        return true;
    }
    StringList asked;
};

// A blank line of a damaged set file must not walk a whole disk; the root itself still walks.
TEST(DirWalk, AnEmptyEntryWalksNothingWhileTheRootStillWalks)
{
    StringList excludeDirs;
    CandidatePool pool;
    int statusStep = 0;
    int steps = 0;
    AskedLister lister;
    SpinnerObserver spinner(
        statusStep, [&steps](std::string_view) { ++steps; }, [] { return true; });
    DirWalker walker(excludeDirs, pool, spinner, lister);
    EXPECT_TRUE(walker.DirWalk(kMp3Pattern, ""));
    EXPECT_EQ(lister.asked, StringList{});
    EXPECT_EQ(steps, 1); // as a directory that cannot be opened
    EXPECT_TRUE(walker.DirWalk(kMp3Pattern, std::string(1, platform::kPathSeparator)));
    EXPECT_EQ(lister.asked, StringList{""});
    EXPECT_EQ(steps, 2);
}

TEST(DirWalk, StopsWhenThePumpSaysSo)
{
    TempTree tree;
    tree.file("m/a/one.mp3");
    tree.file("m/top.mp3");
    StringList excludeDirs;
    CandidatePool pool;
    int statusStep = 0;
    platform::SystemDirLister lister;
    SpinnerObserver spinner(
        statusStep, [](std::string_view) {}, [] { return false; });
    DirWalker walker(excludeDirs, pool, spinner, lister);
    EXPECT_FALSE(walker.DirWalk(kMp3Pattern, tree.path("m")));
    EXPECT_EQ(pool.count(), 0U);
}

} // namespace
} // namespace vantoli
