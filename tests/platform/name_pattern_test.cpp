/*
 * Tables of names check two ways of choosing files: MatchesPattern compares a whole name with a
 * wildcard pattern, and HasExtension looks only at the end of a name or path. Both ignore the case
 * of ASCII letters.
 */
#include "platform/name_pattern.h"

#include <gtest/gtest.h>

namespace vantoli::platform
{
namespace
{

TEST(NamePattern, MatchesWildcardsWithoutRegardToCase)
{
    // A star may stand for nothing, as in ".mp3" or "abc". In "a.mp3.mp3" it must reach past the
    // first ".mp3", or the rest of the name would be left over.
    const struct
    {
        const char* name;
        const char* pattern;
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

TEST(NamePattern, AnExtensionIsTheEndAfterADotInAnyCase)
{
    // The extension is given without its dot, but the dot must be in the name: "song.amp3" and
    // "mp3" both end in the letters and still fail. A dot in a folder's name does not count, as
    // "music/dir.mp3/cover" shows.
    const struct
    {
        const char* name;
        const char* extension;
        bool has;
    } cases[] = {
        {"song.mp3", "mp3", true}, {"A.MP3", "mp3", true}, {"b.Flac", "flac", true}, {".mp3", "mp3", true},
        {"a.tar.mp3", "mp3", true}, {"song.mp3.txt", "mp3", false}, {"songmp3", "mp3", false}, {"mp3", "mp3", false},
        {"song.mp", "mp3", false}, {"x.mp4", "mp3", false}, {"song.amp3", "mp3", false},
        {"music/dir.mp3/cover", "mp3", false}, {"music/dir.ogg/song.OPUS", "opus", true},
        {"music\\rock\\a.M4a", "m4a", true}, {"caf\xe9.wav", "wav", true}, {"caf\xc9.WAV", "wav", true},
        {"a.\xc9", "\xe9", false}, // only ASCII letters fold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasExtension(c.name, c.extension), c.has) << c.name << " ~ " << c.extension;
    }
}

} // namespace
} // namespace vantoli::platform
