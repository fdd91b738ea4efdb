/*
 * Compares walks through the read-ahead lister with walks through a single lister on the calling
 * thread, which sets the expected result. Both run over the same temporary tree, and the pool, the
 * count of directories and, where the pump matters, its passes must agree. A ListerLog supplies
 * the workers' listers and counts what they do, so the tests can also bound how far the workers
 * run ahead and see that they stop. The log is declared before the lister that uses it, because
 * the logged listers write to it until they are destroyed.
 */
#include "generation/read_ahead_test_support.h"
#include "platform/path_rules.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vantoli
{
namespace
{

using testing::Sorted;
using testing::TempTree;
using testing::WalkOutcome;
using testing::WalkWith;

// Album-like folders under a few top-level ones, with a nested search directory and a missing one.
void makeLibrary(const TempTree& tree)
{
    // The tree holds 219 directories counting lib, and 333 music files: 180 album tracks, 20
    // singles, 12 in the deep chain, 120 in the wide folder and one at the top.
    for (int genre = 0; genre < 4; ++genre) {
        for (int artist = 0; artist < 5; ++artist) {
            for (int album = 0; album < 3; ++album) {
                const std::string dir = "lib/g" + std::to_string(genre) + "/artist " + std::to_string(artist)
                    + "/album " + std::to_string(album);
                for (int track = 0; track < 3; ++track) {
                    tree.file(dir + "/" + std::to_string(track) + ".mp3");
                }
                tree.file(dir + "/cover.jpg");
            }
            // This puts a file beside the album folders, so an artist's listing holds both files
            // and subdirectories. The extension is in capitals here only.
            tree.file("lib/g" + std::to_string(genre) + "/artist " + std::to_string(artist) + "/single.MP3");
        }
    }
    // The path grows with each step into lib/deep/1/2/3 and so on. Each level has one child, which
    // is known only once its parent is listed, so this part leaves workers nothing to do in
    // parallel.
    std::string deep = "lib/deep";
    for (int depth = 1; depth <= 12; ++depth) {
        deep += "/" + std::to_string(depth);
        tree.file(deep + "/x.mp3");
    }
    // One listing reveals 120 siblings at once, far more than the small limits in these tests, so
    // the limit is what holds the workers back here.
    for (int wide = 0; wide < 120; ++wide) {
        tree.file("lib/wide/" + std::to_string(wide) + "/w.mp3");
    }
    tree.file("lib/top.mp3");
}

TEST(ReadAhead, GivesTheSingleThreadPoolEntryForEntry)
{
    TempTree tree;
    makeLibrary(tree);
    struct Case
    {
        const char* name;
        StringList searchDirs;
        StringList excludeDirs;
    };
    const std::vector<Case> cases = {
        {"the whole library", {tree.path("lib")}, {}},
        {"excluded at several depths", {tree.path("lib")},
            {tree.path("lib/g1"), tree.path("lib/g2/artist 3"), tree.path("lib/g3/artist 0/album 2"),
                tree.path("lib/wide/7")}},
        {"nested, repeated and missing search directories",
            {tree.path("lib/g0"), tree.path("lib"), tree.path("missing"), tree.path("lib/g0/artist 1"),
                tree.path("lib/g0")},
            {tree.path("lib/g0/artist 1/album 1")}},
        {"an excluded search directory", {tree.path("lib/g2"), tree.path("lib/g3")}, {tree.path("lib/g2")}},
    };
    for (const Case& c : cases) {
        // The expected outcome is computed once for each case and then compared with nine
        // read-ahead runs, three worker counts by three limits.
        platform::SystemDirLister single;
        const WalkOutcome expected = WalkWith(c.searchDirs, c.excludeDirs, single);
        // Two empty pools would agree without proving anything.
        ASSERT_FALSE(expected.pool.empty()) << c.name;
        for (const unsigned workers : {1U, 2U, 7U}) {
            for (const std::size_t maxAhead : {std::size_t(1), std::size_t(5), ReadAheadLister::kDefaultMaxAhead}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers, "
                    + std::to_string(maxAhead) + " ahead");
                ListerLog log;
                ReadAheadLister lister(c.excludeDirs, workers, log.factory(), maxAhead);
                const WalkOutcome outcome = WalkWith(c.searchDirs, c.excludeDirs, lister);
                // The pools are compared unsorted, so the order in which workers finish must not
                // show in the result.
                EXPECT_EQ(outcome.pool, expected.pool);
                EXPECT_EQ(outcome.directories, expected.directories);
                EXPECT_EQ(outcome.pumps, expected.pumps);
            }
        }
    }
}

TEST(ReadAhead, NeverListsBelowAnExcludedDirectoryAndListsEachDirectoryOnce)
{
    TempTree tree;
    makeLibrary(tree);
    const StringList excludeDirs = {tree.path("lib/g1"), tree.path("lib/g2/artist 3"), tree.path("lib/wide")};
    for (const unsigned workers : {1U, 7U}) {
        ListerLog log;
        WalkOutcome outcome;
        {
            ReadAheadLister lister(excludeDirs, workers, log.factory());
            outcome = WalkWith({tree.path("lib")}, excludeDirs, lister);
        }
        const StringList listed = log.listed();
        for (const std::string& prefix : listed) {
            for (const std::string& excluded : excludeDirs) {
                EXPECT_FALSE(platform::IsOrLiesBelow(prefix, excluded)) << prefix;
            }
        }
        // Without links nothing is passed over, so nothing is listed for nothing.
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(outcome.directories));
        // Workers begin their listings in no fixed order, hence the sorting. Duplicates survive
        // it, so a directory listed twice would still fail here.
        EXPECT_EQ(Sorted(listed), Sorted(outcome.walked));
    }
}

TEST(ReadAhead, HoldsNoMoreListingsAheadThanItsLimit)
{
    TempTree tree;
    makeLibrary(tree);
    for (const std::size_t maxAhead : {std::size_t(1), std::size_t(3), std::size_t(16)}) {
        ListerLog log;
        ReadAheadLister lister({}, 7, log.factory(), maxAhead);
        std::size_t mostAhead = 0;
        // The pump gives the workers time to run as far ahead as they may.
        WalkWith({tree.path("lib")}, {}, lister, [&](const WalkOutcome& sofar) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // A listing counts as started when its call begins, so those in progress count as
            // ahead. Both numbers are unsigned: the difference relies on each walked directory
            // having been logged before the pump runs.
            mostAhead = std::max(mostAhead, log.started() - sofar.walked.size());
            return true;
        });
        EXPECT_LE(mostAhead, maxAhead);
        // The lower bound is 1 for a limit of 1 and 2 for limits of 3 and 16. It stays that low
        // because thread scheduling decides how far the workers really get.
        EXPECT_GE(mostAhead, std::min<std::size_t>(maxAhead, 2)); // it does read ahead
    }
}

TEST(ReadAhead, JoinsItsWorkersWhenTheWalkIsAbandoned)
{
    TempTree tree;
    makeLibrary(tree);
    // The pump refuses on its first, second or 26th call, so the walk is left at the very start
    // and well under way.
    for (const int pumpsBeforeClose : {0, 1, 25}) {
        SCOPED_TRACE(pumpsBeforeClose);
        // The millisecond added to each listing makes it likely that workers are in the middle of
        // one when the walk stops.
        ListerLog log(std::chrono::milliseconds(1));
        {
            ReadAheadLister lister({}, 7, log.factory());
            int pumps = 0;
            const WalkOutcome outcome = WalkWith({tree.path("lib")}, {}, lister,
                [&pumps, pumpsBeforeClose](const WalkOutcome&) { return pumps++ < pumpsBeforeClose; });
            EXPECT_FALSE(outcome.completed);
            EXPECT_GT(log.started(), 0U);
        }
        EXPECT_EQ(log.alive(), 0U); // every lister, the workers' too, is gone with the threads
        EXPECT_EQ(log.running(), 0U);
        const std::size_t started = log.started();
        // Twenty times the delay of one listing gives a leftover thread ample time to log another.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(log.started(), started);
    }
}

TEST(ReadAhead, ADirectoryThatCannotBeListedEndsOnlyItsOwnSubtree)
{
    TempTree tree;
    makeLibrary(tree);
    // The three are a folder with a large subtree, an album without subfolders, and the search
    // directory itself.
    for (const char* refused : {"lib/g2", "lib/g0/artist 4/album 0", "lib"}) {
        SCOPED_TRACE(refused);
        // The reference walk needs the same refusal, so it too uses a logged lister, with a log of
        // its own. The first call below makes the factory, the second the lister.
        ListerLog singleLog({}, tree.path(refused));
        const auto single = singleLog.factory()();
        const WalkOutcome expected = WalkWith({tree.path("lib")}, {}, *single);
        ListerLog log({}, tree.path(refused));
        ReadAheadLister lister({}, 7, log.factory());
        const WalkOutcome outcome = WalkWith({tree.path("lib")}, {}, lister);
        EXPECT_EQ(outcome.pool, expected.pool);
        EXPECT_EQ(outcome.directories, expected.directories);
    }
}

TEST(ReadAhead, AgreesWithTheSingleThreadWalkOnRandomTrees)
{
    TempTree tree;
    // Each seed's case is compared in six set-ups. The returned text names the seed, so a failure
    // can be traced to its case.
    for (const std::uint64_t seed : WalkCaseSeeds(150)) {
        EXPECT_EQ(DifferencesFromSingleThread(MakeWalkCase(tree, seed)), "");
    }
}

} // namespace
} // namespace vantoli
