#include "generation/file_lengths.h"
#include "platform/file_info.h"
#include "platform/random_source.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace vantoli
{
namespace
{

using testing::TempTree;

// Files of 0, 10, 20 ... 90 bytes over and over, every seventh path one that is not there; more
// paths than one batch of the readers, so that several threads share them.
TEST(ReadFileLengths, GivesEachPathsLengthInThePathsOrderOnAnyNumberOfThreads)
{
    TempTree tree;
    std::vector<std::string> names;
    std::vector<std::optional<std::uint64_t>> expected;
    for (int i = 0; i < 300; ++i) {
        names.push_back(tree.path("f" + std::to_string(i) + ".mp3"));
        if (i % 7 == 3) {
            expected.emplace_back(std::nullopt);
        } else {
            tree.file("f" + std::to_string(i) + ".mp3", static_cast<std::uint64_t>(i % 10) * 10);
            expected.emplace_back(static_cast<std::uint64_t>(i % 10) * 10);
        }
    }
    const std::vector<std::string_view> paths(names.begin(), names.end());
    for (const unsigned threads : {0U, 1U, 2U, 8U}) {
        EXPECT_EQ(ReadFileLengths(paths, platform::ReadableFileLength, threads), expected) << threads << " threads";
    }
    EXPECT_TRUE(ReadFileLengths({}, platform::ReadableFileLength, 4).empty());
}

// Counts the files sized; "gone" paths have vanished, the others are as long as their names.
struct CountingSizer
{
    std::atomic<int> calls = 0;
    std::optional<std::uint64_t> operator()(const std::string& path)
    {
        ++calls;
        if (path.starts_with("gone")) {
            return std::nullopt;
        }
        return path.size();
    }
};

CandidatePool PoolOf(int count)
{
    CandidatePool pool;
    for (int i = 0; i < count; ++i) {
        pool.add((i % 5 == 0 ? "gone/" : "music/") + std::to_string(i) + ".mp3");
    }
    return pool;
}

struct ReadAheadCase
{
    unsigned threads;
    int poolSize;
    int draws;
    int expectedCalls; // files sized after `draws` draws
};

class ReadAheadSizing : public ::testing::TestWithParam<ReadAheadCase>
{
};

// Draws from the front of the pool (its order is no matter here) as a fill does: one file sized per
// draw until a 64th of the pool (at least 64 files) is drawn; then the rest at once, and no more.
TEST_P(ReadAheadSizing, SizesEachDrawAloneUntilAShareOfThePoolIsDrawnThenTheRestTogether)
{
    const ReadAheadCase& c = GetParam();
    CandidatePool pool = PoolOf(c.poolSize);
    CountingSizer counter;
    ReadAheadSizer sizer(pool, std::ref(counter), c.threads);
    for (int draw = 0; draw < c.draws; ++draw) {
        const std::string path(pool.item(0));
        const std::optional<std::uint64_t> length = sizer(path);
        if (path.starts_with("gone")) {
            EXPECT_EQ(length, std::nullopt) << path;
        } else {
            EXPECT_EQ(length, std::optional<std::uint64_t>(path.size())) << path;
        }
        pool.removeAt(0);
    }
    EXPECT_EQ(counter.calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(Pools, ReadAheadSizing,
    ::testing::Values(ReadAheadCase{4, 12800, 199, 199}, ReadAheadCase{4, 12800, 200, 12800},
        ReadAheadCase{4, 12800, 12800, 12800}, ReadAheadCase{4, 3200, 63, 63}, ReadAheadCase{4, 3200, 64, 3200},
        ReadAheadCase{4, 100, 63, 63}, ReadAheadCase{4, 100, 64, 100}, ReadAheadCase{4, 100, 100, 100},
        ReadAheadCase{1, 3200, 3200, 3200}, ReadAheadCase{1, 3200, 1000, 1000}));

// Read ahead or one by one, a fill of the same pool with the same seed gives the same playlist: for a
// budget of about 40 files, of about 1600 (read ahead) and of every file.
TEST(ReadAheadSizer, AFillGivesThePlaylistOfSizingEachDrawAlone)
{
    for (const double budget : {5e-4, 0.02, 1e9}) {
        CandidatePool alonePool = PoolOf(4000);
        CandidatePool aheadPool = PoolOf(4000);
        CountingSizer alone;
        CountingSizer ahead;
        ReadAheadSizer sizer(aheadPool, std::ref(ahead), 4);
        platform::SeededRandom aloneRandom(11);
        platform::SeededRandom aheadRandom(11);
        StringList alonePlaylist;
        StringList aheadPlaylist;
        const std::uint64_t aloneTotal = FillPlaylist(alonePool, alonePlaylist, budget, aloneRandom, std::ref(alone));
        const std::uint64_t aheadTotal = FillPlaylist(aheadPool, aheadPlaylist, budget, aheadRandom, std::ref(sizer));
        EXPECT_EQ(aheadPlaylist, alonePlaylist) << budget;
        EXPECT_EQ(aheadTotal, aloneTotal) << budget;
        EXPECT_FALSE(alonePlaylist.empty()) << budget;
    }
}

} // namespace
} // namespace vantoli
