/*
 * Checks that a set survives saving and loading; a failed save returns from this helper only, and
 * the calling test goes on.
 */
#include "support/set_round_trip.h"
#include "sets/set_file.h"

#include <gtest/gtest.h>

namespace vantoli::testing
{

void ExpectSetRoundTrip(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs)
{
    ASSERT_TRUE(SaveSetFile(path, searchDirs, excludeDirs));
    StringList search;
    StringList exclude;
    EXPECT_EQ(LoadSetFile(path, search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, searchDirs);
    EXPECT_EQ(exclude, excludeDirs);
}

} // namespace vantoli::testing
