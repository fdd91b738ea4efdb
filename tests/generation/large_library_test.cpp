// A library far past 32767 files, and a directory holding more than that on its own: no listing,
// pool, playlist or set file stops at a 16-bit count.
#include "generation/playlist_file.h"
#include "support/fake_desktop.h"
#include "support/random_pick_run.h"
#include "support/set_round_trip.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::RunRandomPick;
using testing::Sorted;
using testing::TempTree;

constexpr std::size_t kFiles = 100'000;
constexpr std::size_t kCrowded = 40'000; // in one directory
constexpr std::size_t kPerAlbum = 1'000;

TEST(LargeLibrary, EveryFileOfAHundredThousandIsDrawn)
{
    TempTree tree;
    const testing::FakeDesktop desktop(tree);
    StringList expected;
    for (std::size_t i = 0; i < kFiles; ++i) {
        const std::string dir = i < kCrowded ? "crowded" : "album " + std::to_string(i / kPerAlbum);
        expected.push_back(tree.file("m/" + dir + "/" + std::to_string(i) + ".mp3"));
    }
    // Empty files all fit a budget of 0, so the fill draws the pool down to its last entry.
    const testing::RandomPickOutcome outcome = RunRandomPick({tree.path("m")}, "0");
    EXPECT_TRUE(outcome.completed);
    ASSERT_EQ(outcome.playlist.size(), kFiles);
    EXPECT_EQ(Sorted(outcome.playlist), Sorted(expected));
    EXPECT_EQ(outcome.total, 0U);

    ASSERT_TRUE(WritePlayList(outcome.playlist, "all"));
    const auto bytes = ReadBytes(desktop.playlist("all"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n')), kFiles);
}

TEST(LargeLibrary, ASetOfAHundredThousandDirectoriesRoundTrips)
{
    TempTree tree;
    StringList searchDirs;
    StringList excludeDirs;
    for (std::size_t i = 0; i < kFiles; ++i) {
        searchDirs.push_back("/music/" + std::to_string(i));
        excludeDirs.push_back("/music/" + std::to_string(i) + "/old");
    }
    testing::ExpectSetRoundTrip(tree.path("session.vtl"), searchDirs, excludeDirs);
}

} // namespace
} // namespace vantoli
