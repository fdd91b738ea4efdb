#include "platform/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantoli::platform
{
namespace
{

constexpr std::uint64_t kPastHalf = (1ULL << 63) + 5; // nearly half of the engine's values are rejected

// A seed's playlist must stay the same from one version to the next: a change of engine or of the
// rejection rule changes these draws. Seed 42 under kPastHalf rejects three values before its first.
TEST(SeededRandom, GivesTheSameDrawsForASeedAsEver)
{
    const struct
    {
        std::uint64_t seed;
        std::uint64_t n;
        std::vector<std::uint64_t> draws;
    } cases[] = {
        {1, 6, {2, 0, 0, 0, 0}},
        {1, 1000003, {969119, 9684, 10327, 382842, 84856}},
        {1, kPastHalf,
            {2469588189546311528ULL, 2516265689700432462ULL, 8323445853463659930ULL, 387828560950575246ULL,
                6472927700900931384ULL}},
        {42, 6, {0, 2, 4, 0, 5}},
        {42, 1000003, {934706, 854435, 539344, 822067, 39989}},
        {42, kPastHalf,
            {2513787319205155662ULL, 1735254072534978428ULL, 6878563960102566144ULL, 5052085463162682550ULL,
                7199227068870524257ULL}},
        {20261222, 6, {1, 4, 2, 5, 4}},
        {20261222, 1000003, {448874, 863544, 586898, 317730, 510815}},
        {20261222, kPastHalf,
            {8267596857101612029ULL, 3647915060706937880ULL, 3668777260068079037ULL, 4800108300383211118ULL,
                8530011332505068389ULL}},
    };
    for (const auto& c : cases) {
        SeededRandom random(c.seed);
        std::vector<std::uint64_t> draws;
        for (std::size_t i = 0; i < c.draws.size(); ++i) {
            draws.push_back(random.Below(c.n));
        }
        EXPECT_EQ(draws, c.draws) << "seed " << c.seed << ", below " << c.n;
    }
}

// Draws of different ranges from one engine, as a fill makes them while the pool shrinks.
TEST(SeededRandom, GivesTheSameDrawsForASeedOverMixedRanges)
{
    const struct
    {
        std::uint64_t seed;
        std::vector<std::uint64_t> draws;
    } cases[] = {
        {0, {0, 1, 1, 8, 700438, 1054412044467431918ULL, 11649642299870863663ULL}},
        {18446744073709551615ULL, {0, 0, 2, 4, 179041, 5170222943873112136ULL, 7179667202894142212ULL}},
    };
    const std::uint64_t ranges[] = {1, 2, 3, 10, 1000003, kPastHalf, 18446744073709551615ULL};
    for (const auto& c : cases) {
        SeededRandom random(c.seed);
        std::vector<std::uint64_t> draws;
        for (std::uint64_t n : ranges) {
            draws.push_back(random.Below(n));
        }
        EXPECT_EQ(draws, c.draws) << "seed " << c.seed;
    }
}

TEST(SeededRandom, RepeatsForTheSameSeedAndStaysInRange)
{
    SeededRandom a(42);
    SeededRandom b(42);
    for (std::uint64_t n : {1ULL, 2ULL, 3ULL, 1000003ULL, (1ULL << 63) + 5}) {
        const std::uint64_t value = a.Below(n);
        EXPECT_LT(value, n);
        EXPECT_EQ(value, b.Below(n));
    }
}

} // namespace
} // namespace vantoli::platform
