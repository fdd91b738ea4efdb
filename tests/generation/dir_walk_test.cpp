#include "generation/dir_walk.h"
#include "platform/path_rules.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"
#include "support/walk.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::TempTree;

// Walks with counting hooks and the real file system lister; each walk goes on from the last.
struct WalkFixture
{
    StringList excludeDirs;
    testing::WalkOutcome outcome;
    platform::SystemDirLister lister;

    StringList walk(const StringList& searchDirs)
    {
        testing::WalkInto(outcome, searchDirs, excludeDirs, lister);
        EXPECT_TRUE(outcome.completed);
        return outcome.pool;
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
    EXPECT_EQ(fixture.outcome.pumps, 2); // once before each subdirectory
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
    EXPECT_EQ(
        testing::Sorted(fixture.walk({tree.path("m")})), (StringList{tree.path("m/A.MP3"), tree.path("m/b.Mp3")}));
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
        int directories;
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
        EXPECT_EQ(fixture.outcome.directories, c.directories);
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

// The observer hears of each directory once, a missing one too, in one walk and the next.
TEST(DirWalk, TellsOfEachDirectoryOnce)
{
    TempTree tree;
    tree.dir("d/e/f/g");
    WalkFixture fixture;
    fixture.walk({tree.path("d"), tree.path("missing")});
    EXPECT_EQ(fixture.outcome.directories, 5);
    fixture.walk({tree.path("d/e/f/g")});
    EXPECT_EQ(fixture.outcome.directories, 6);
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
        RefusingLister lister(refused);
        const testing::WalkOutcome outcome = testing::WalkWith({tree.path("m")}, {}, lister);
        EXPECT_TRUE(outcome.completed);
        if (refused == tree.path("m")) {
            EXPECT_EQ(outcome.pool, StringList{});
            EXPECT_EQ(outcome.directories, 1); // the search directory alone
        } else {
            EXPECT_EQ(outcome.pool, (StringList{tree.path("m/a/one.mp3"), tree.path("m/top.mp3")}));
            EXPECT_EQ(outcome.directories, 3);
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
    AskedLister lister;
    testing::WalkOutcome outcome;
    testing::WalkInto(outcome, {""}, {}, lister);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(lister.asked, StringList{});
    EXPECT_EQ(outcome.directories, 1); // as a directory that cannot be opened
    testing::WalkInto(outcome, {std::string(1, platform::kPathSeparator)}, {}, lister);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(lister.asked, StringList{""});
    EXPECT_EQ(outcome.directories, 2);
}

TEST(DirWalk, StopsWhenThePumpSaysSo)
{
    TempTree tree;
    tree.file("m/a/one.mp3");
    tree.file("m/top.mp3");
    platform::SystemDirLister lister;
    const testing::WalkOutcome outcome
        = testing::WalkWith({tree.path("m")}, {}, lister, [](const testing::WalkOutcome&) { return false; });
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.pool.size(), 0U);
}

} // namespace
} // namespace vantoli
