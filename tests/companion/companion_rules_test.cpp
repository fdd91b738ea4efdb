/*
 * Pins down the companion's rules that plain values and a scratch folder can check: playlist text
 * and its byte counts, ASCII names, the spreading of artists, temporary names, conversion
 * failures, the history's text and the options refused without media libraries. The tests share no
 * state and can run in any order. Text and byte counts must agree to the byte, and what
 * HistoryText writes must be readable by ReadHistory.
 */
#include "companion/artist_spread.h"
#include "companion/ascii_name.h"
#include "companion/conversion.h"
#include "companion/copy_file.h"
#include "companion/history.h"
#include "companion/options.h"
#include "companion/playlist_dialect.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace vantoli::companion
{
namespace
{

using Kind = PlaylistDialect::Kind;

TEST(PlaylistDialect, EachDialectGivesItsBytes)
{
    // The entries cover the label's special cases. Without an artist the file's name without its
    // extension is used ("002 - b") and the title is ignored. Control characters become spaces, so
    // the trailing \x01 gives two spaces before the dash. A Latin-1 é becomes UTF-8, and an
    // unknown length is written as -1.
    const std::vector<PlaylistEntry> entries = {
        {"01/001 - a.mp3", "Björk", "Jóga", 185.5},
        {"02/002 - b.flac", "", "No Artist", 3.4},
        {"c.ogg", "Odd\nArtist\x01", "Ti\xe9tle", std::nullopt},
    };
    const struct
    {
        // After the kind and the path style, the three flags stand for CRLF line ends, backslashes
        // in paths and a leading byte order mark, in that order; swapping two of them still
        // compiles.
        PlaylistDialect dialect;
        std::string expected;
    } cases[] = {
        // Each platform's own separator by default.
        {{},
            platform::kPathSeparator == '\\' ? "01\\001 - a.mp3\r\n02\\002 - b.flac\r\nc.ogg\r\n"
                                             : "01/001 - a.mp3\r\n02/002 - b.flac\r\nc.ogg\r\n"},
        {{Kind::M3u, PlaylistDialect::Paths::Usual, true, false, false},
            "01/001 - a.mp3\r\n02/002 - b.flac\r\nc.ogg\r\n"},
        {{Kind::M3u, PlaylistDialect::Paths::Usual, false, false, false}, "01/001 - a.mp3\n02/002 - b.flac\nc.ogg\n"},
        {{Kind::M3u, PlaylistDialect::Paths::Usual, true, true, true},
            "\xEF\xBB\xBF"
            "01\\001 - a.mp3\r\n02\\002 - b.flac\r\nc.ogg\r\n"},
        {{Kind::M3u8, PlaylistDialect::Paths::Usual, false, false, false},
            "#EXTM3U\n#EXTINF:186,Björk - Jóga\n01/001 - a.mp3\n#EXTINF:3,002 - b\n02/002 - b.flac\n"
            "#EXTINF:-1,Odd Artist  - Ti\xc3\xa9tle\nc.ogg\n"},
        {{Kind::M3u8, PlaylistDialect::Paths::Usual, true, false, true},
            "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:186,Björk - Jóga\r\n01/001 - a.mp3\r\n#EXTINF:3,002 - b\r\n"
            "02/002 - b.flac\r\n#EXTINF:-1,Odd Artist  - Ti\xc3\xa9tle\r\nc.ogg\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> leftOut;
        EXPECT_EQ(DialectText(entries, c.dialect, leftOut), c.expected);
        EXPECT_TRUE(leftOut.empty());
    }
}

TEST(PlaylistDialect, ALongTagWithANulStaysOnItsLine)
{
    // The NUL is added as a string of counted length, since a plain literal would end at it.
    // Neither the length nor the NUL may cut the title. The 2.5 seconds must give 3, which
    // rounding halves to even would not, though it would turn 185.5 into 186 as well.
    const std::string title = std::string(5000, 't') + std::string(1, '\0') + "end";
    std::vector<std::string> leftOut;
    EXPECT_EQ(DialectText({{"a.mp3", "A", title, 2.5}},
                  {Kind::M3u8, PlaylistDialect::Paths::Usual, false, false, false}, leftOut),
        "#EXTM3U\n#EXTINF:3,A - " + std::string(5000, 't') + " end\na.mp3\n");
}

TEST(PlaylistDialect, AnM3u8LeavesOutPathsItCannotName)
{
    // Tags can be repaired, but a changed path would name another file. So a path that is not
    // UTF-8, or that would break its line, is dropped together with its #EXTINF line and reported
    // in leftOut.
    const std::vector<PlaylistEntry> entries
        = {{"caf\xe9.mp3", "A", "B", 1.0}, {"two\nlines.mp3", "A", "B", 1.0}, {"ok.mp3", "A", "B", 1.0}};
    std::vector<std::string> leftOut;
    EXPECT_EQ(DialectText(entries, {Kind::M3u8, PlaylistDialect::Paths::Usual, false, false, false}, leftOut),
        "#EXTM3U\n#EXTINF:1,A - B\nok.mp3\n");
    EXPECT_EQ(leftOut, (std::vector<std::string>{"caf\xe9.mp3", "two\nlines.mp3"}));
    // The plain list holds what the window's playlist holds: the bytes as they are, on Windows the
    // ANSI code page of the core's UTF-8.
    leftOut.clear();
#ifdef _WIN32
    EXPECT_EQ(DialectText({{"caf\xc3\xa9.mp3", "A", "B", 1.0}}, {}, leftOut), "caf\xe9.mp3\r\n");
#else
    EXPECT_EQ(DialectText({entries[0]}, {}, leftOut), "caf\xe9.mp3\r\n");
#endif
    // An entry that the text leaves out must count for no bytes.
    EXPECT_EQ(EntryBytes(entries[0], {Kind::M3u8, PlaylistDialect::Paths::Usual, false, false, false}), 0U);
    // "#EXTINF:1,A - B" and its line end take 16 bytes, "ok.mp3" and its own take 7.
    EXPECT_EQ(EntryBytes(entries[2], {Kind::M3u8, PlaylistDialect::Paths::Usual, false, false, false}), 23U);
    // Three bytes of byte order mark, seven of "#EXTM3U" and two of CRLF.
    EXPECT_EQ(HeaderBytes({Kind::M3u8, PlaylistDialect::Paths::Usual, true, false, true}), 12U);
}

TEST(AsciiName, LatinLettersLoseTheirAccentsAndOthersBecomeUnderscores)
{
    const struct
    {
        const char* name;
        // An underscore stands for a character, not a byte: 東京 is six bytes long and gives two.
        // Quotes and colons pass through, so the result alone is not yet a name that FAT can hold.
        const char* ascii;
    } cases[] = {
        {"Łódź Müller.mp3", "Lodz Muller.mp3"},
        {"Straße – “Œuvre” Ærø…", "Strasse - \"OEuvre\" AEro..."},
        {"Dvořák Şarkı Ţară", "Dvorak Sarki Tara"},
        {"東京 Москва", "__ ______"},
        {"caf\xe9", "cafe"}, // not UTF-8: read as Latin-1
        {"plain ASCII: stays", "plain ASCII: stays"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiName(c.name), c.ascii) << c.name;
    }
}

TEST(SpreadOrder, NoTwoNeighboursShareAnArtistWhereverThatCanBe)
{
    const struct
    {
        std::vector<std::string> artists;
        // Indexes into artists. The expected orders follow from taking, at each step, the next
        // file of the artist with the most left who is not the one just placed, the earliest
        // winning a tie. With three of a and two of b that gives a0, b3, a1, b4, a2.
        std::vector<std::size_t> order;
    } cases[] = {
        {{}, {}},
        {{"a"}, {0}},
        {{"a", "a", "b"}, {0, 2, 1}},
        {{"a", "a", "a", "b", "b"}, {0, 3, 1, 4, 2}},
        {{"a", "b", "c"}, {0, 1, 2}},
        {{"a", "a", "b", "b", "c", "c"}, {0, 2, 4, 1, 3, 5}},
        // Not possible throughout: the artist left over comes last.
        {{"a", "a", "a", "b"}, {0, 3, 1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpreadOrder(c.artists), c.order);
    }
    // A later round keeps its first file from the artist the playlist so far ends with.
    EXPECT_EQ(SpreadOrder({"a", "b"}, "a"), (std::vector<std::size_t>{1, 0}));
    // Only b can follow the a before this round, which leaves the two a's side by side at the end.
    EXPECT_EQ(SpreadOrder({"a", "a", "b"}, "a"), (std::vector<std::size_t>{2, 0, 1}));
    EXPECT_EQ(SpreadOrder({"a", "b", "c"}, "z"), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(SpreadOrder({"a"}, "a"), (std::vector<std::size_t>{0})); // nothing else to put first
}

// What a killed run left in a folder it copied into is cleared by the next; nothing else is.
TEST(CopyTemporary, EveryTemporaryNameOfARunAndNoOther)
{
    const struct
    {
        const char* name;
        // Accepted names get deleted, so the match is strict: six characters after the copy
        // prefix, or exactly sixteen hex digits after the history's. The near misses have one
        // character too few or a "g" among the digits.
        bool temporary;
    } cases[] = {
        {".vantoli-pick-Ab3dE9", true}, // a copy's or the playlist's
        {"..vantoli-history.0123456789abcdef", true}, // the history's, replaced whole
        {".vantoli-history", false},
        {"..vantoli-history.0123456789abcde", false},
        {"..vantoli-history.0123456789abcdeg", false},
        {"..car.m3u.0123456789abcdef", false}, // not a name this run makes on a target
        {".vantoli-pick-Ab3dE", false},
        {"001 - a.mp3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCopyTemporary(c.name), c.temporary) << c.name;
    }
}

// A conversion that fails for want of this computer's resources ends the run; one that fails for
// its source leaves the file out.
TEST(Conversion, AFailureOfThisComputerIsToldFromOneOfTheSource)
{
    // The system's words for an error, as this platform's C library gives them.
    const auto words = [](std::errc error) { return std::make_error_code(error).message(); };
    const struct
    {
        std::string message;
        // The system's words alone do not decide: "permission denied" blames this computer when
        // the new file cannot be created, but the source when that cannot be opened. Running out
        // of open files or memory counts as this computer's even while a source is being read.
        bool thisComputer;
    } cases[] = {
        {"cannot write the new file: " + words(std::errc::no_space_on_device), true},
        {"cannot create the new file: " + words(std::errc::permission_denied), true},
        {"not a music file: " + words(std::errc::too_many_files_open), true},
        {"cannot open the source: " + words(std::errc::not_enough_memory), true},
        {"not a music file: Invalid data found when processing input", false},
        {"cannot open the source: " + words(std::errc::permission_denied), false},
        {"no stream can be read", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsThisComputersFailure(c.message), c.thisComputer) << c.message;
    }
}

TEST(History, KeepsTheLastRunsAndReadsBackWhatItWrote)
{
    History history;
    // The second argument is the number of runs to keep, so the third add drops this one.
    history.add({"/m/a.mp3", "/m/b\\c.mp3"}, 2);
    history.add({"/m/line\nend.mp3"}, 2);
    history.add({"/m/d.mp3"}, 2);
    const std::string text = HistoryText(history);
    // Runs are written oldest first. The line break inside a path is escaped, which keeps one path
    // to a line.
    EXPECT_EQ(text, "vantoli-history 1\nrun\n/m/line\\nend.mp3\nrun\n/m/d.mp3\n");
    EXPECT_EQ(history.recent(1), (std::set<std::string>{"/m/d.mp3"}));
    // Asking for more runs than are kept gives the files of all of them.
    EXPECT_EQ(history.recent(5), (std::set<std::string>{"/m/d.mp3", "/m/line\nend.mp3"}));

    vantoli::testing::TempTree tree;
    // A history that does not exist yet reads as one without runs, unlike an empty file, which is
    // refused below for want of its header.
    EXPECT_EQ(ReadHistory(tree.path("none"))->runs.size(), 0U);
    const struct
    {
        std::string bytes;
        // Refused are a last line without its line end, as a cut-off write leaves it, another
        // version number, a path before the first "run", an unknown escape and a missing header.
        bool valid;
    } cases[] = {
        {text, true},
        {"vantoli-history 1\n", true},
        {"vantoli-history 1\nrun\n/cut", false},
        {"vantoli-history 2\n", false},
        {"vantoli-history 1\n/before/a/run\n", false},
        {"vantoli-history 1\nrun\nbad\\escape\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::optional<History> read = ReadHistory(tree.write("h", c.bytes));
        EXPECT_EQ(read.has_value(), c.valid) << c.bytes;
        if (read && c.bytes == text) {
            EXPECT_EQ(read->runs, history.runs);
        }
    }
}

TEST(Options, WhatNeedsTheMediaLibrariesIsRefusedWithoutThem)
{
    const struct
    {
        std::vector<const char*> argv;
        const char* refused; // nothing: taken without the media libraries
    } cases[] = {
        {{"vantoli-pick", "--search", "/m", "--max-per-artist", "2"}, "--max-per-artist"},
        {{"vantoli-pick", "--search", "/m", "--spread", "artist"}, "--spread"},
        {{"vantoli-pick", "--search", "/m", "--playlist", "m3u8", "--formats", "flac,MP3"}, nullptr},
    };
    for (const auto& c : cases) {
        // The last argument says whether the build has the media libraries, so both answers can be
        // tested in any build.
        const ParsedArguments parsed = ParseArguments(static_cast<int>(c.argv.size()), c.argv.data(), false);
        if (c.refused == nullptr) {
            ASSERT_TRUE(std::holds_alternative<PickOptions>(parsed));
            // The list is split at its commas and put in lower case.
            EXPECT_EQ(std::get<PickOptions>(parsed).formats, (StringList{"flac", "mp3"}));
            continue;
        }
        // Must be an ASSERT: std::get below throws when the variant holds something else.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.refused;
        EXPECT_EQ(std::get<UsageError>(parsed).message,
            std::string("vantoli-pick: ") + c.refused
                + " is Linux-only: this build has no media libraries (see --help)");
        // The same arguments must pass with the libraries, which shows that their absence alone
        // caused the refusal.
        EXPECT_TRUE(
            std::holds_alternative<PickOptions>(ParseArguments(static_cast<int>(c.argv.size()), c.argv.data(), true)));
    }
}

} // namespace
} // namespace vantoli::companion
