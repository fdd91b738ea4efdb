// File sizes at the edges of the budget: empty files, exact fits, and files past 2 and 4 GiB, which
// sparse files make without using the disk.
#include "support/random_pick_run.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::RunRandomPick;
using testing::TempTree;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

TEST(Sizes, TheBudgetHoldsExactlyAtEveryScale)
{
    const struct
    {
        const char* name;
        std::vector<std::uint64_t> sizes;
        const char* budget;
        std::size_t listed; // every case is one where the draw order cannot change the outcome
        std::uint64_t total;
    } cases[] = {
        {"empty files fit a budget of 0", {0, 0, 0}, "0", 3, 0},
        {"one byte does not fit a budget of 0", {1}, "0", 0, 0},
        {"a file of exactly the budget fits", {kMiB}, "1", 1, kMiB},
        {"one byte over the budget does not", {kMiB + 1}, "1", 0, 0},
        {"two halves fill the budget exactly", {kMiB / 2, kMiB / 2}, "1", 2, kMiB},
        {"half a megabyte", {kMiB / 2}, "0.5", 1, kMiB / 2},
        {"3 GiB fits exactly", {3 * kGiB}, "3072", 1, 3 * kGiB},
        {"3 GiB under a budget over 4096 MB", {3 * kGiB}, "4097", 1, 3 * kGiB},
        {"5 GiB over a budget of 4097 MB", {5 * kGiB}, "4097", 0, 0},
        {"5 GiB a byte's fraction over the budget", {5 * kGiB}, "5119.9999999", 0, 0},
        {"3 GiB and 5 GiB fill 8192 MB", {3 * kGiB, 5 * kGiB}, "8192", 2, 8 * kGiB},
        {"two of 2 GiB pass 32 bits", {2 * kGiB, 2 * kGiB, 0}, "4096", 3, 4 * kGiB},
        {"a negative budget takes nothing", {0}, "-1", 0, 0},
        {"no number takes nothing", {0}, "32 MB", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            tree.file("m/" + std::to_string(i) + ".mp3", c.sizes[i]);
        }
        const testing::RandomPickOutcome outcome = RunRandomPick({tree.path("m")}, c.budget);
        EXPECT_EQ(outcome.playlist.size(), c.listed);
        EXPECT_EQ(outcome.total, c.total);
    }
}

} // namespace
} // namespace vantoli
