// The command line's usage errors, the same on every platform.
#include "run_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::TempTree;

#ifdef _WIN32
// Only the near-miss test needs this, as it compares the whole of standard error; the other tests
// look for fragments. Either form holds one '\n', so the line count in the first test is 1 on both
// platforms.
constexpr const char* kLineEnd = "\r\n"; // standard error ends its lines as Windows does
#else
constexpr const char* kLineEnd = "\n";
#endif

// Holds each bad command line to four results: status 2, the row's fragment in standard error, one
// line there and nothing on standard output. After the table come the neighbours that must not be
// taken for bad usage: the largest size, --help, --version and a set file that is missing.
TEST(Pick, BadUsageExitsWithTwoAndNamesTheOption)
{
    TempTree tree;
    // Shared by the rows, so that a row with a search folder differs from a good command line by
    // its own mistake.
    const std::string lib = tree.dir("lib");
    // A case that is wrongly taken writes its playlist into the tree, not onto the user's Desktop.
    testing::ScopedEnv home("HOME", tree.path("home"));
    // Redirected along with HOME, because on Linux user-dirs.dirs under this folder can place the
    // Desktop somewhere else.
    testing::ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    const struct
    {
        std::vector<std::string> args;
        // A fragment, not the whole message: some rows ask only that the option be named, others
        // hold the wording too.
        const char* message;
    } cases[] = {
        {{"--size", "8"}, "nothing to search"},
        {{"--search", lib, "--size", "lots"}, "--size"},
        {{"--search", lib, "--size", "-1"}, "--size"},
        {{"--search", lib, "--size"}, "--size needs a value"},
        {{"--search", lib, "--fill", "greedy"}, "--fill"},
        {{"--search", lib, "--seed", "12x"}, "--seed"},
        {{"--search", lib, "--seed", "-3"}, "--seed"},
        {{"--search", lib, "--name", "car.m3u"}, "--name"},
        {{"--search", lib, "--name", "a/b"}, "--name"},
        {{"--search", lib, "--frobnicate"}, "--frobnicate"},
        {{"--search", lib, "stray"}, "stray"},
        {{"--search", lib, "--output", "-", "--json"}, "--json"},
        {{"--search", lib, "--copy-to", lib, "--output", "x.m3u"}, "--output"},
        {{"--search", lib, "--seed", "1", "--seed", "2"}, "--seed given twice"},
        {{"--search", lib, "--quiet=yes"}, "--quiet takes no value"},
        {{"--search", "", "--quiet"}, "--search needs a directory"},
        {{"--search=", "--quiet"}, "--search needs a directory"},
        {{"--search", lib, "--exclude", ""}, "--exclude needs a directory"},
        {{"--set", ""}, "--set needs a file name"},
        {{"--search", lib, "--copy-to", ""}, "--copy-to needs a folder"},
        {{"--search", lib + "\nx"}, "--search takes no name that holds a line break"},
        {{"--search", lib, "--exclude", lib + "\rx"}, "--exclude takes no name that holds a line break"},
        {{"--search", lib, "--copy-to", lib + "/a\nb"}, "--copy-to takes no name that holds a line break"},
        {{"--search", lib, "--output", ""}, "--output needs a file name"},
        // Byte counts an unsigned 64-bit number cannot hold: 2^64 bytes is 17592186044416 MB.
        {{"--search", lib, "--size", "17592186044416"}, "--size"},
        {{"--search", lib, "--size", "1e19"}, "--size"},
        {{"--search", lib, "--size", "1e308"}, "--size"},
        {{"--search", lib, "--name", "a\nb"}, "--name"},
        {{"--search", lib, "--name", "\033[31mred"}, "--name"},
        {{"--search", lib, "--name", "del\x7f"}, "--name"},
        {{"--search", lib, "--name", "tab\there"}, "--name"},
        {{"--search", lib, "--formats", "mp3,midi"}, "--formats"},
        {{"--search", lib, "--playlist", "pls"}, "--playlist takes m3u or m3u8 or none"},
        {{"--search", lib, "--avoid-recent", "0"}, "--avoid-recent needs a whole number of 1 or more"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = pick(tree, c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // An argument's own line break echoed as it is would make this 2, which is what the rows
        // with "\n" inside a path or a name are for.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // The largest budget a byte count holds is taken.
    const Outcome largest
        = pick(tree, {"--search", lib, "--size", "17592186044415", "--output", tree.path("all.m3u"), "--json"});
    EXPECT_EQ(largest.status, 0) << largest.err;
    // 17592186044415 * 1048576 is 18446744073708503040, one megabyte short of 2^64; one megabyte
    // more is the row refused above. The comma ends the number, so a longer one with the same
    // digits in front does not match.
    EXPECT_NE(largest.out.find("\"budget\":18446744073708503040,"), std::string::npos) << largest.out;
    const Outcome help = pick(tree, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--copy-to DIR"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // output begin with the program's name.
    EXPECT_EQ(pick(tree, {"--version"}).out.rfind("vantoli-pick ", 0), 0U);
    // The command line is well formed and only the file is missing, so the status is 1 and not the
    // 2 of bad usage.
    EXPECT_EQ(pick(tree, {"--set", tree.path("missing.vtl")}).status, 1);
}

// A run's --json summary, for what the options made of the budget and the plan.
struct JsonRun
{
    // Must stay the first member: members are built in the order they are declared, and lib, home
    // and config all take their paths from it. They are also destroyed before it.
    TempTree tree;
    std::string lib = tree.dir("lib");
    testing::ScopedEnv home{"HOME", tree.path("home")};
    testing::ScopedEnv config{"XDG_CONFIG_HOME", tree.path("config")};

    // Puts the search folder and --json in front of the caller's options, so a test passes only
    // what it is about. The list is taken by value because it is changed here.
    Outcome json(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--search", lib, "--json"});
        return pick(tree, args);
    }
};

// Sizes taken are checked by the byte count they come to, sizes refused by status and message. For
// example 1.5g is 1.5 * 1073741824 = 1610612736, and 0.5 without a unit is half of 1048576, the
// same 524288 as 512K.
TEST(Pick, SizeTakesTheUnitsKMAndGOf1024)
{
    const JsonRun run;
    const struct
    {
        const char* size;
        // Kept as text because it is looked for in the summary as printed; the largest value would
        // also not fit a signed 64-bit number.
        const char* budget;
    } cases[] = {
        {"8", "8388608"}, // a bare number stays megabytes
        {"0.5", "524288"}, {"512K", "524288"}, {"512k", "524288"}, {"3M", "3145728"}, {"1G", "1073741824"},
        {"1.5g", "1610612736"},
        {"17179869183G", "18446744072635809792"}, // the largest whole number of G below 2^64 bytes
    };
    for (const auto& c : cases) {
        const Outcome outcome = run.json({"--size", c.size, "--dry-run"});
        EXPECT_EQ(outcome.status, 0) << c.size << outcome.err;
        EXPECT_NE(outcome.out.find(std::string("\"budget\":") + c.budget + ","), std::string::npos)
            << c.size << outcome.out;
    }
    // 17179869184G is exactly 2^64 bytes, one more than an unsigned 64-bit number holds. The
    // others fail by their form: an unknown unit, no number, something after the unit's letter,
    // the unit in front, or a minus sign. "-1G" must still be read as the value of --size, or the
    // message would be another one.
    for (const char* refused : {"1T", "G", "1KB", "1 GiB", "K5", "17179869184G", "-1G"}) {
        const Outcome outcome = run.json({"--size", refused, "--dry-run"});
        EXPECT_EQ(outcome.status, 2) << refused;
        EXPECT_NE(outcome.err.find("--size needs a number of megabytes, or of K, M or G"), std::string::npos)
            << outcome.err;
    }
}

TEST(Pick, DashNIsADryRun)
{
    const JsonRun run;
    // Gives the run something to list, so that the missing playlist below is owed to -n and not to
    // an empty search.
    run.tree.file("lib/a.mp3", 1000);
    const std::string listed = run.tree.path("listed.m3u");
    const Outcome outcome = run.json({"-n", "--output", listed});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"dryRun\":true"), std::string::npos) << outcome.out;
    // No value means there is no file at all; an empty playlist would read as an empty string and
    // fail here.
    EXPECT_EQ(testing::ReadBytes(listed), std::nullopt);
    EXPECT_NE(pick(run.tree, {"--help"}).out.find("  -n, --dry-run "), std::string::npos);
}

TEST(Pick, ANearMissOfAnOptionNameIsAnsweredWithTheOneMeant)
{
    TempTree tree;
    const std::string lib = tree.dir("lib");
    const struct
    {
        const char* given;
        const char* meant; // nothing: no suggestion
    } cases[] = {
        {"--per-foldr", "--per-folder"}, // a letter dropped
        {"--perfolder", "--per-folder"}, {"-per-folder", "--per-folder"}, // a dash missing
        {"--sead", "--seed"}, // a letter changed
        {"--jsonn", "--json"}, // a letter added
        {"--transc", "--transcode"}, // the start of one option only
        {"--dry", "--dry-run"}, {"--play", nullptr}, // the start of --playlist and --playlist-paths
        {"--frobnicate", nullptr},
        {"--nam", "--name"}, // the start of --name and --names, a letter short of --name only
    };
    for (const auto& c : cases) {
        // The "2" stands where a value would. The expected text speaks of the option alone, so the
        // leftover value must not bring a message of its own.
        const Outcome outcome = pick(tree, {"--search", lib, c.given, "2"});
        EXPECT_EQ(outcome.status, 2) << c.given;
        const std::string unknown = "vantoli-pick: unknown option " + std::string(c.given);
        // "--sead" must give "vantoli-pick: unknown option --sead; did you mean --seed? (see
        // --help)", while "--play" gives the same line without the question. The null check comes
        // first because a std::string must not be made from a null pointer.
        EXPECT_EQ(outcome.err,
            unknown + (c.meant != nullptr ? "; did you mean " + std::string(c.meant) + "?" : "") + " (see --help)"
                + kLineEnd);
    }
}

// The refused names show the rule: letter case does not count, nor does what follows the first
// dot, nor blanks before it, so "com7 .tar.gz" comes down to com7.
TEST(Pick, ListNamesWindowsKeepsForDevicesAreBadUsageOnEveryPlatform)
{
    const JsonRun run;
    for (const char* device : {"con", "CON", "Nul", "aux", "prn", "com1", "COM9", "lpt1", "Lpt9", "con ", "nul.",
             "aux. .", "con.m3u", "lpt3.txt", "com7 .tar.gz", "com0", "LPT0"}) {
        const Outcome outcome = run.json({"--dry-run", "--name", device});
        EXPECT_EQ(outcome.status, 2) << device;
        EXPECT_NE(outcome.err.find("Windows keeps that name for a device"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // Names that only contain a device's name or run on past it stay allowed: com10 has a digit
    // too many, lpt has none, and "my con" starts with something else.
    for (const char* name : {"console", "com10", "lpt", "conx", "my con", "nul1", "cd"}) {
        const Outcome outcome = run.json({"--dry-run", "--name", name});
        EXPECT_EQ(outcome.status, 0) << name << outcome.err;
    }
}

TEST(Pick, TheSummarySaysWhenSizeWasCappedToTheFreeSpace)
{
    const JsonRun run;
    run.tree.file("lib/a.mp3", 1000);
    const std::string stick = run.tree.dir("stick");
    // More than any disk holds, and a megabyte, which this one has free.
    const Outcome capped = run.json({"--copy-to", stick, "--dry-run", "--size", "17592186044415"});
    EXPECT_EQ(capped.status, 0) << capped.err;
    EXPECT_NE(capped.out.find("\"budgetCapped\":true"), std::string::npos) << capped.out;
    const Outcome within = run.json({"--copy-to", stick, "--dry-run", "--size", "1"});
    EXPECT_EQ(within.status, 0) << within.err;
    EXPECT_NE(within.out.find("\"budget\":1048576,"), std::string::npos) << within.out;
    // Looked for without a value, because the key must be left out when nothing was capped, not
    // printed as false.
    EXPECT_EQ(within.out.find("budgetCapped"), std::string::npos) << within.out;

    // Calls pick directly since run.json would add --json, and this is about the line written for
    // people.
    const Outcome line = pick(run.tree, {"--search", run.lib, "--copy-to", stick, "-n", "--size", "17592186044415"});
    EXPECT_NE(line.err.find(" (--size capped to the free space), "), std::string::npos) << line.err;
}

TEST(Pick, TranscodeTakesM4aForAac)
{
#if !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#else
    const JsonRun run;
    const std::string stick = run.tree.dir("stick");
    for (const char* target : {"m4a", "m4a:128"}) {
        // The library is empty and the run is dry, so only the reading of the target is tried, not
        // an encoder.
        const Outcome outcome = run.json({"--copy-to", stick, "--dry-run", "--transcode", target});
        EXPECT_EQ(outcome.status, 0) << target << outcome.err;
    }
    const Outcome wrong = run.json({"--copy-to", stick, "--dry-run", "--transcode", "m4a:1000"});
    EXPECT_EQ(wrong.status, 2);
    // The message must quote the target whole, with its number, not just the part before the
    // colon.
    EXPECT_NE(wrong.err.find("not \"m4a:1000\""), std::string::npos) << wrong.err;
#endif
}

// What --help offers and says is this platform's and this build's.
TEST(Pick, TheHelpOffersWhatThisPlatformAndBuildCanDo)
{
    TempTree tree;
    const std::string help = pick(tree, {"--help"}).out;
#ifdef _WIN32
    EXPECT_NE(help.find("backslash (default on Windows) or slash"), std::string::npos) << help;
    EXPECT_NE(help.find("%LOCALAPPDATA%\\vantoli"), std::string::npos) << help;
    EXPECT_EQ(help.find("XDG_STATE_HOME"), std::string::npos) << help;
    // The match runs across a line break, so it holds the place where the help wraps as well as
    // the words.
    EXPECT_NE(help.find("Text goes to a console in its own characters, whatever its code page; to a pipe or a file\n"
                        "in UTF-8."),
        std::string::npos)
        << help;
#else
    EXPECT_NE(help.find("slash (default on Linux) or backslash"), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_STATE_HOME/vantoli"), std::string::npos) << help;
    // 143 is 128 plus 15, the number of SIGTERM, as shells report a process ended by that signal.
    EXPECT_NE(help.find("143 when terminated (SIGTERM)"), std::string::npos) << help;
#endif
    for (const char* media : {"--transcode", "--estimate", "--spread", "--max-per-artist"}) {
        // Compares two yes-or-no values, so it fails both when a build with media hides an option
        // and when one without media offers it.
        EXPECT_EQ(help.find(media) != std::string::npos, VANTOLI_TEST_MEDIA != 0) << media;
    }
}

} // namespace
} // namespace vantoli::companiontest
