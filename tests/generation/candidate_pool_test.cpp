#include "generation/candidate_pool.h"
#include "platform/random_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantoli
{
namespace
{

// The pool against the plain vector it stands for, through random removals and later additions.
TEST(CandidatePool, BehavesAsAnOrderedListUnderRandomRemovals)
{
    platform::SeededRandom random(7);
    for (std::size_t size : {1U, 2U, 3U, 64U, 1000U}) {
        CandidatePool pool;
        std::vector<std::string> model;
        for (std::size_t i = 0; i < size; ++i) {
            model.push_back("/m/" + std::to_string(i) + ".mp3");
            pool.add(model.back());
        }
        while (!model.empty()) {
            const std::size_t k = random.Below(model.size());
            ASSERT_EQ(pool.item(k), model[k]);
            pool.removeAt(k);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
            if (random.Below(10) == 0) { // additions after draws keep the order too
                model.push_back("/late/" + std::to_string(model.size()));
                pool.add(model.back());
            }
            ASSERT_EQ(pool.count(), model.size());
            for (std::size_t i = 0; i < model.size(); i += 1 + model.size() / 8) {
                ASSERT_EQ(pool.item(i), model[i]);
            }
        }
    }
}

// Paths that fill the text's storage unevenly, one longer than any usual path could be, keep their
// text and order, before and after draws.
TEST(CandidatePool, KeepsLongPathsWhole)
{
    CandidatePool pool;
    std::vector<std::string> model;
    for (std::size_t length : {300'000U, 5U, 700'000U, 400'000U, 2'000'000U, 7U, 1'048'576U, 1U, 300'000U}) {
        model.emplace_back(length, static_cast<char>('a' + model.size()));
        pool.add(model.back());
    }
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(pool.item(i), model[i]);
    }
    for (std::size_t k : {4U, 0U, 5U}) {
        pool.removeAt(k);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    }
    ASSERT_EQ(pool.count(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(pool.item(i), model[i]);
    }
    EXPECT_GE(pool.heldBytes(), pool.textBytes());
}

// Taking out an entry other than the one read last takes out that one.
TEST(CandidatePool, RemovesTheEntryAskedForNotTheOneReadLast)
{
    CandidatePool pool;
    for (const char* path : {"/a.mp3", "/b.mp3", "/c.mp3"}) {
        pool.add(path);
    }
    EXPECT_EQ(pool.item(2), "/c.mp3");
    pool.removeAt(0);
    EXPECT_EQ(pool.item(0), "/b.mp3");
    EXPECT_EQ(pool.item(1), "/c.mp3");
    pool.add("/d.mp3");
    EXPECT_EQ(pool.item(1), "/c.mp3");
    pool.removeAt(1);
    EXPECT_EQ(pool.item(1), "/d.mp3");
}

TEST(CandidatePool, ClearEmptiesItForTheNextRun)
{
    CandidatePool pool;
    pool.add("/a.mp3");
    pool.add("/b.mp3");
    pool.removeAt(0);
    pool.clear();
    EXPECT_EQ(pool.count(), 0U);
    pool.add("/c.mp3");
    EXPECT_EQ(pool.item(0), "/c.mp3");
}

} // namespace
} // namespace vantoli
