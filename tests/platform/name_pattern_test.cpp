/*
 * Checks wildcard matching over a table of names: "*" takes any run of characters, even none, "?"
 * takes one, and the pattern must cover the whole name.
 */
#include "platform/name_pattern.h"

#include <gtest/gtest.h>

namespace vantoli::platform
{
namespace
{

TEST(NamePattern, MatchesWildcardsWithoutRegardToCase)
{
    const struct
    {
        const char* name;
        const char* pattern;
        // For "a.mp3.mp3" the star has to take "a.mp3"; stopping at the first ".mp3" would leave
        // text over.
        bool matches;
    } cases[] = {
        {"song.mp3", "*.mp3", true},
        {"A.MP3", "*.mp3", true},
        {"b.Mp3", "*.mp3", true},
        {".mp3", "*.mp3", true},
        {"song.mp3.txt", "*.mp3", false},
        {"songmp3", "*.mp3", false},
        {"a.mp3.mp3", "*.mp3", true},
        {"x.mp4", "*.mp?", true},
        {"", "*", true},
        {"abc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"caf\xe9.mp3", "*.mp3", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

} // namespace
} // namespace vantoli::platform
