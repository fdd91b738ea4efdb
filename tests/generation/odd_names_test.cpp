// Names as old collections hold them, copied across systems: bytes that are not UTF-8, decomposed
// accents, blanks, quotes, dashes and shell characters. Every one reaches the playlist file and the
// set file byte for byte; only names that could not stand on one line (CR or LF) are left out.
#include "generation/playlist_file.h"
#include "support/fake_desktop.h"
#include "support/playlist_lines.h"
#include "support/random_pick_run.h"
#include "support/set_round_trip.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantoli
{
namespace
{

using testing::PlaylistLines;
using testing::ReadBytes;
using testing::RunRandomPick;
using testing::Sorted;
using testing::TempTree;

const char* const kKeptNames[] = {
    "caf\xe9", // Latin-1: not valid UTF-8
    "\xff\xfe\x80", // no encoding at all
    "Cafe\xcc\x81", // "e" and a combining acute accent
    "Caf\xc3\xa9", // the same word precomposed: a different name
    "two  blanks",
    " leading blank",
    "trailing blank ",
    "it's",
    "\"quoted\"",
    "-rf",
    "--help",
    "back\\slash",
    "star*question?[bracket]",
    "$(echo hi) `x` ;|&",
    "tab\there",
    "bell\x07 and delete\x7f",
    "comma, and percent %s %n",
};

const char* const kLeftOutNames[] = {"new\nline", "carriage\rreturn", "crlf\r\n", "\n"};

std::string repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

TEST(OddNames, ReachThePlaylistFileByteForByteUnlessTheyHoldALineEnd)
{
    TempTree tree;
    const testing::FakeDesktop desktop(tree);
    StringList expected;
    auto keep = [&](const std::string& relative) {
        tree.file(relative, 1);
        expected.push_back(tree.path(relative));
    };
    for (const std::string name : kKeptNames) {
        keep("m/" + name + ".mp3"); // as a file
        keep("m/" + name + "/in.mp3"); // as a directory
    }
    keep("m/" + repeat('n', 251) + ".mp3"); // the longest name most file systems allow
    keep("m/" + repeat('d', 255) + "/" + repeat('f', 251) + ".MP3");
    for (const std::string name : kLeftOutNames) {
        tree.file("m/" + name + ".mp3", 1);
        tree.file("m/" + name + "/in.mp3", 1); // a directory that cannot be one line hides its files too
    }

    const testing::RandomPickOutcome outcome = RunRandomPick({tree.path("m")}, "100000");
    EXPECT_TRUE(outcome.completed);
    ASSERT_EQ(Sorted(outcome.playlist), Sorted(expected));

    // Read back line by line: the drawn order, and the fixture's own names.
    ASSERT_TRUE(WritePlayList(outcome.playlist, "odd"));
    const auto bytes = ReadBytes(desktop.playlist("odd"));
    ASSERT_TRUE(bytes.has_value());
    const std::optional<StringList> lines = PlaylistLines(*bytes);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, outcome.playlist);
    EXPECT_EQ(Sorted(*lines), Sorted(expected));
}

TEST(OddNames, SurviveASetFileSaveAndLoadByteForByte)
{
    TempTree tree;
    StringList searchDirs;
    StringList excludeDirs;
    for (const std::string name : kKeptNames) {
        searchDirs.push_back("/music/" + name);
        excludeDirs.push_back("/music/" + name + "/old");
    }
    testing::ExpectSetRoundTrip(tree.path("session.vtl"), searchDirs, excludeDirs);
}

} // namespace
} // namespace vantoli
