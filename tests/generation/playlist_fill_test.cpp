/*
 * Checks how FillPlaylist moves files from a CandidatePool into a playlist under a budget in
 * megabytes, and how its two rules treat a file that does not fit. Tables of cases go through
 * checkFill, which scripts the draws so that each result is exact. The remaining tests compare the
 * two rules over seeded runs, draw a file whose size cannot be had, and measure whether draws are
 * uniform. Outside the vanished-file test, pool paths are decimal indexes, so a size callback can
 * turn a path back into a position.
 */
#include "generation/playlist_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace vantoli
{
namespace
{

// Draws in a fixed order: the k-th value of the script, modulo the pool's size.
class ScriptedRandom : public platform::RandomSource
{
public:
    explicit ScriptedRandom(std::vector<std::uint64_t> script)
        : m_script(std::move(script))
    { }
    // The script wraps around, so {0} answers every draw with 0. With {1}, a pool of two gives
    // position 1 and the remaining pool of one gives 1 % 1 = 0. An empty script or n = 0 would
    // divide by zero.
    std::uint64_t Below(std::uint64_t n) override { return m_script[m_next++ % m_script.size()] % n; }

private:
    std::vector<std::uint64_t> m_script;
    std::size_t m_next = 0;
};

struct FillCase
{
    const char* name;
    std::vector<std::uint64_t> sizes; // by pool position; the pool's paths are "0", "1", ...
    // No value means no budget and takes nothing, unlike 0, which still takes files of size 0.
    std::optional<double> budgetMegabytes;
    // Cases that draw only 0 rely on the remaining entries keeping their order: "0", then "1",
    // then "2".
    std::vector<std::uint64_t> draws;
    StringList expected;
    std::uint64_t total;
    // What stays in the pool: first-misfit leaves the misfit and every file not drawn; best fill
    // draws until the pool is empty; no budget leaves the pool whole under both rules.
    std::size_t left;
    FillRule rule = FillRule::FirstMisfit;
};

// Builds the pool from the indexes of c.sizes and runs one fill. Beside the returned total it
// compares the playlist in order, the sizes reported through the last argument, which must match
// the playlist entry for entry, and the number of files left in the pool.
void checkFill(const FillCase& c)
{
    CandidatePool pool;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        pool.add(std::to_string(i));
    }
    StringList playlist;
    ScriptedRandom random(c.draws);
    const auto sizeOf
        = [&c](const std::string& path) -> std::optional<std::uint64_t> { return c.sizes[std::stoul(path)]; };
    std::vector<std::uint64_t> counted;
    EXPECT_EQ(FillPlaylist(pool, playlist, c.budgetMegabytes, random, sizeOf, c.rule, &counted), c.total) << c.name;
    EXPECT_EQ(playlist, c.expected) << c.name;
    std::vector<std::uint64_t> expectedSizes;
    for (const std::string& path : c.expected) {
        expectedSizes.push_back(c.sizes[std::stoul(path)]);
    }
    EXPECT_EQ(counted, expectedSizes) << c.name;
    EXPECT_EQ(pool.count(), c.left) << c.name;
}

constexpr std::uint64_t kMB = 1024 * 1024;

TEST(FillPlaylist, TakesDrawsWhileTheyFitAndStopsAtTheFirstMisfit)
{
    // Beyond 4 GiB, 3072 MB and 2048 MB make 5120 MB, so one more byte still fits into 5121 MB;
    // that total needs more than 32 bits. A budget of 1e308 MB overflows to infinity when
    // multiplied by 1048576 and takes nothing, not even the empty file, while 1e302 MB is about
    // 1.05e308 bytes, still finite, and takes everything.
    const std::vector<FillCase> cases = {
        {"exact fit is taken", {2 * kMB, 1 * kMB}, 3, {0}, {"0", "1"}, 3 * kMB, 0},
        {"first misfit ends the fill though a smaller one remains", {1 * kMB, 5 * kMB, 1}, 3, {0, 0, 0}, {"0"}, kMB, 2},
        {"every file too large", {4 * kMB, 5 * kMB}, 3, {0}, {}, 0, 2},
        {"half a megabyte", {524288, 1}, 0.5, {0}, {"0"}, 524288, 1},
        {"budget 0 takes only empty files", {0, 0, 1}, 0, {0}, {"0", "1"}, 0, 1},
        {"negative budget takes nothing", {0}, -1, {0}, {}, 0, 1},
        {"no budget takes nothing", {0}, std::nullopt, {0}, {}, 0, 1},
        {"empty pool", {}, 32, {0}, {}, 0, 0},
        {"beyond 4 GiB", {3 * 1024 * kMB, 2 * 1024 * kMB, 1}, 5121, {0}, {"0", "1", "2"}, 5 * 1024 * kMB + 1, 0},
        {"a budget past the double range in bytes is a misfit", {0, 1}, 1e308, {0}, {}, 0, 2},
        {"a finite budget larger than any total takes every file", {3 * 1024 * kMB, 0, 1}, 1e302, {0}, {"0", "1", "2"},
            3 * 1024 * kMB + 1, 0},
    };
    for (const FillCase& c : cases) {
        checkFill(c);
    }
}

TEST(FillPlaylist, BestFillSetsMisfitsAsideUntilThePoolIsExhausted)
{
    constexpr FillRule best = FillRule::Best;
    // In the second case "0" takes 2 MB of the 3, "1" no longer fits and leaves the pool, and "2"
    // fills the last megabyte exactly. A negative budget also takes nothing but empties the pool,
    // whereas no budget and an overflowing one leave it whole.
    const std::vector<FillCase> cases = {
        {"a smaller file after a misfit is taken", {1 * kMB, 5 * kMB, 1}, 3, {0, 0, 0}, {"0", "2"}, kMB + 1, 0, best},
        {"misfits are not drawn again", {2 * kMB, 2 * kMB, 1 * kMB}, 3, {0, 0, 0}, {"0", "2"}, 3 * kMB, 0, best},
        {"every file too large", {4 * kMB, 5 * kMB}, 3, {0}, {}, 0, 0, best},
        {"exact fit is taken", {2 * kMB, 1 * kMB}, 3, {1}, {"1", "0"}, 3 * kMB, 0, best},
        {"no budget takes nothing", {0}, std::nullopt, {0}, {}, 0, 1, best},
        {"negative budget takes nothing", {0, 0}, -1, {0}, {}, 0, 0, best},
        {"a budget past the double range in bytes is a misfit", {0, 1}, 1e308, {0}, {}, 0, 2, best},
        {"a finite budget larger than any total takes every file", {5 * kMB, 1}, 1e302, {0}, {"0", "1"}, 5 * kMB + 1, 0,
            best},
    };
    for (const FillCase& c : cases) {
        checkFill(c);
    }
}

// With the same draws, best fill takes what first-misfit takes and then more, never past the budget.
TEST(FillPlaylist, BestFillExtendsTheFirstMisfitFillWithinTheBudget)
{
    // One generator supplies the sizes for all 50 rounds, so they differ between rounds yet repeat
    // on every run. Sizes up to 3 MB average about 1.5 MB, so 200 files come to some 300 MB
    // against a budget of 40, and misfits are bound to occur.
    platform::SeededRandom sizes(7);
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        std::vector<std::uint64_t> sizeOfEntry;
        sizeOfEntry.reserve(200);
        for (int i = 0; i < 200; ++i) {
            sizeOfEntry.push_back(1 + sizes.Below(3 * kMB));
        }
        const auto sizeOf = [&sizeOfEntry](const std::string& path) -> std::optional<std::uint64_t> {
            return sizeOfEntry[std::stoul(path)];
        };
        StringList playlists[2];
        std::uint64_t totals[2] = {};
        for (FillRule rule : {FillRule::FirstMisfit, FillRule::Best}) {
            CandidatePool pool;
            for (std::size_t i = 0; i < sizeOfEntry.size(); ++i) {
                pool.add(std::to_string(i));
            }
            // Each rule starts a fresh generator from the same seed. Both therefore draw the same
            // files up to the first misfit, which the prefix comparison below depends on.
            platform::SeededRandom random(seed);
            const int r = rule == FillRule::Best ? 1 : 0;
            totals[r] = FillPlaylist(pool, playlists[r], 40, random, sizeOf, rule);
            EXPECT_LE(totals[r], 40 * kMB);
            if (rule == FillRule::Best) {
                EXPECT_EQ(pool.count(), 0U);
            }
        }
        // This has to stop the test on failure, because std::equal reads as many entries from the
        // second playlist as the first one holds.
        ASSERT_GE(playlists[1].size(), playlists[0].size()) << "seed " << seed;
        EXPECT_TRUE(std::equal(playlists[0].begin(), playlists[0].end(), playlists[1].begin())) << "seed " << seed;
        EXPECT_GE(totals[1], totals[0]);
    }
}

TEST(FillPlaylist, DropsADrawnFileThatHasVanishedAndGoesOn)
{
    CandidatePool pool;
    pool.add("gone");
    pool.add("here");
    StringList playlist;
    // The first draw gives "gone", which has no size. It leaves the pool without adding to the
    // total or ending the fill, so the next draw reaches "here".
    ScriptedRandom random({0});
    const auto sizeOf = [](const std::string& path) -> std::optional<std::uint64_t> {
        return path == "gone" ? std::nullopt : std::optional<std::uint64_t>(10);
    };
    EXPECT_EQ(FillPlaylist(pool, playlist, 1, random, sizeOf), 10U);
    EXPECT_EQ(playlist, StringList{"here"});
    EXPECT_EQ(pool.count(), 0U);
}

// Each of k entries must come first equally often: a chi-square test over many seeded runs.
TEST(FillPlaylist, EveryEntryIsEquallyLikelyToBeDrawn)
{
    constexpr int kEntries = 10;
    constexpr int kRuns = 20000;
    std::map<std::string, int> firstCounts;
    std::map<std::string, int> secondCounts;
    // Shared by all runs: seeding anew inside the loop would repeat the same two draws 20000
    // times.
    platform::SeededRandom random(20261222);
    for (int run = 0; run < kRuns; ++run) {
        CandidatePool pool;
        for (int i = 0; i < kEntries; ++i) {
            pool.add(std::to_string(i));
        }
        StringList playlist;
        // Two files fit in the budget, so the second draw is tested over the remaining nine as well.
        FillPlaylist(pool, playlist, 2.0 / kMB, random, [](const std::string&) { return std::uint64_t{1}; });
        // Every file is one byte and the budget comes to exactly two bytes, so the third draw is
        // the misfit.
        ASSERT_EQ(playlist.size(), 2U);
        ++firstCounts[playlist[0]];
        ++secondCounts[playlist[1]];
    }
    for (const auto* counts : {&firstCounts, &secondCounts}) {
        // An entry that was never drawn has no key in the map and would be missing from the sum
        // below, so the number of keys is checked first.
        ASSERT_EQ(counts->size(), static_cast<std::size_t>(kEntries));
        double chiSquare = 0;
        const double expected = static_cast<double>(kRuns) / kEntries;
        for (const auto& [entry, count] : *counts) {
            // With 2000 expected per entry, a count of 2100 adds 100 * 100 / 2000 = 5.
            chiSquare += (count - expected) * (count - expected) / expected;
        }
        EXPECT_LT(chiSquare, 27.88); // the 0.1% critical value for 9 degrees of freedom
    }
}

} // namespace
} // namespace vantoli
