/*
 * Turns the command line into a checked PickOptions, or into the reason not to run: a usage error,
 * a start failure, or a request for the help or the version. The table kOptions drives it:
 * ParseArguments looks an argument up there, applies the rules on values, repetition and media,
 * then calls the row's handler. A handler checks its value and stores it in the options, or
 * returns a filled Stop, which ends the parse at once. Rules between options wait for
 * checkCombination, after the last argument, so they hold in whatever order the options came.
 * HelpText prints from the same table.
 */
#include "companion/options.h"

#include "companion/conversion.h"
#include "companion/name_text.h"
#include "companion/safe_name.h"
#include "generation/budget.h"
#include "generation/list_name.h"
#include "platform/ascii_case.h"
#include "platform/fs_path.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <vector>

namespace vantoli::companion
{
namespace
{

using Stop = std::optional<ParsedArguments>;

// The message may quote what the user typed, so it passes through Printable as a whole; callers
// need not escape the parts they put in.
UsageError usage(const std::string& message)
{
    return UsageError{"vantoli-pick: " + Printable(message) + " (see --help)"};
}

// A path of the command line taken from the working directory, or why it cannot be: the folder
// the program was started in may have been removed since.
std::optional<std::filesystem::path> fromWorkingDirectory(std::string_view option, std::string_view path, Stop& stop)
{
    // The error_code form reports a working directory that is gone as a value rather than an
    // exception. An absolute path comes through as it is. Nothing here asks whether the path
    // exists.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(platform::FsPath(path), error);
    if (error) {
        // Not a usage error: the command line may be right and only the working directory gone, so
        // the caller gets a StartFailure and can end with another status.
        stop = StartFailure{"vantoli-pick: "
            + Printable("cannot take the relative " + std::string(option) + " " + std::string(path)
                + " from the working directory: " + error.message())};
        return std::nullopt;
    }
    return absolute;
}

// A directory as the walk will see it: absolute, without a trailing separator, so that excludes
// given the same way match it exactly.
std::optional<std::string> commandLineDir(std::string_view option, std::string_view dir, Stop& stop)
{
    // "--search=" arrives here with an empty value, which would otherwise be taken as the working
    // directory itself. Each return of nothing in this function goes with a filled stop.
    if (dir.empty()) {
        stop = usage(std::string(option) + (option == "--copy-to" ? " needs a folder" : " needs a directory"));
        return std::nullopt;
    }
    // A playlist and a set file hold one path a line.
    if (dir.find_first_of("\r\n") != std::string_view::npos) {
        stop = usage(std::string(option) + " takes no name that holds a line break");
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> absolute = fromWorkingDirectory(option, dir, stop);
    if (!absolute) {
        return std::nullopt;
    }
    // Works on the text alone: from /home/u, "a/../music/" becomes "/home/u/music/", and the loop
    // below takes off the last separator. Links are not resolved, so two names of one folder stay
    // different.
    std::string path = absolute->lexically_normal().string();
    // A root keeps its separator: "D:" alone would name the drive's current folder.
    const std::size_t root = path.size() >= 3 && path[1] == ':' ? 3 : 1;
    while (path.size() > root && platform::IsPathSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

// 2^64: a budget's byte count must be below it to be held by the count the summary shows.
constexpr double kByteCountLimit = 18446744073709551616.0;

// Refuses only an empty name, as "--set=" gives. The file is not opened here, so a missing one is
// not noticed during the parse.
Stop setFile(PickOptions& options, std::string_view, std::string_view value)
{
    if (value.empty()) {
        return usage("--set needs a file name");
    }
    options.setFile = std::string(value);
    return std::nullopt;
}

// A repeatable directory option: each one adds to its list.
template <StringList PickOptions::*Dirs>
Stop addDir(PickOptions& options, std::string_view option, std::string_view value)
{
    // Either dir is filled and the list grows, or stop is filled and the list stays as it was.
    Stop stop;
    const std::optional<std::string> dir = commandLineDir(option, value, stop);
    if (dir) {
        (options.*Dirs).push_back(*dir);
    }
    return stop;
}

// The megabytes a budget's unit stands for: K, M and G are 1024-based, as the bare number's
// megabyte of 1048576 bytes is.
double unitMegabytes(std::string_view& value)
{
    constexpr std::pair<char, double> kUnits[] = {{'K', 1.0 / 1024}, {'M', 1}, {'G', 1024}};
    for (const auto& [letter, megabytes] : kUnits) {
        // The second comparison is the lower-case letter: 'G' - 'A' + 'a' is 'g'. One letter at
        // most is taken off, as the function returns at the first match.
        if (!value.empty() && (value.back() == letter || value.back() == letter - 'A' + 'a')) {
            value.remove_suffix(1);
            return megabytes;
        }
    }
    // Without a unit the value stays whole and counts as megabytes.
    return 1;
}

// "1.5G" is cut to "1.5" with a unit of 1024, giving 1536 megabytes; "512K" gives 0.5. The unit
// has to come off first, so that ParseBudgetText sees the number alone.
Stop budget(PickOptions& options, std::string_view, std::string_view value)
{
    std::string_view number = value;
    const double unit = unitMegabytes(number);
    std::optional<double> megabytes = ParseBudgetText(number);
    if (megabytes) {
        *megabytes *= unit;
    }
    // Written as "not below the limit" so that a NaN, for which every such comparison is false, is
    // refused too. The limit falls at 17592186044416 megabytes, which is 2^64 bytes.
    if (!megabytes || *megabytes < 0 || !(*megabytes * kBytesPerMegabyte < kByteCountLimit)) {
        return usage(
            "--size needs a number of megabytes, or of K, M or G (1024-based), not \"" + std::string(value) + "\"");
    }
    options.budgetMegabytes = megabytes;
    return std::nullopt;
}

// The table lets --fill be repeated, so the last rule given holds.
Stop fillRule(PickOptions& options, std::string_view, std::string_view value)
{
    if (value == "first-misfit") {
        options.fillRule = FillRule::FirstMisfit;
    } else if (value == "best") {
        options.fillRule = FillRule::Best;
    } else {
        return usage("--fill takes first-misfit or best, not \"" + std::string(value) + "\"");
    }
    return std::nullopt;
}

Stop seed(PickOptions& options, std::string_view, std::string_view value)
{
    std::uint64_t number = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
    // All the text must be used up: "12x" stops at the x, and 18446744073709551616 sets the
    // status, being one too large. A sign or a leading space is not taken either, as from_chars
    // reads plain digits for an unsigned type.
    if (value.empty() || status != std::errc{} || end != value.data() + value.size()) {
        return usage("--seed needs a whole number from 0 to 18446744073709551615, not \"" + std::string(value) + "\"");
    }
    options.seed = number;
    return std::nullopt;
}

Stop outputFile(PickOptions& options, std::string_view option, std::string_view value)
{
    if (value.empty()) {
        return usage("--output needs a file name");
    }
    // Written as given, but only where that names a place.
    Stop stop;
    // Only the check matters here: the absolute path is thrown away and the user's own text is
    // kept. "-" means standard output and names no place to check.
    if (value != "-" && !fromWorkingDirectory(option, value, stop)) {
        return stop;
    }
    options.outputFile = std::string(value);
    return std::nullopt;
}

Stop listName(PickOptions& options, std::string_view, std::string_view value)
{
    // Checked first: "con.m3u" would otherwise be told that it has an extension, and "con" alone
    // that it is fine. A stick is read on Windows too, whatever this system is.
    if (IsDeviceName(value)) {
        return usage("--name cannot be \"" + std::string(value)
            + "\": Windows keeps that name for a device, so no playlist can have it there or on a stick");
    }
    // A name that would need changing is refused rather than quietly corrected, so the list has
    // the name the user typed or none.
    if (CheckListName(value) != ListNameVerdict::Keep) {
        return usage("--name takes a list name without path, extension or control characters, not \""
            + std::string(value) + "\"");
    }
    options.listName = std::string(value);
    return std::nullopt;
}

Stop copyTo(PickOptions& options, std::string_view option, std::string_view value)
{
    Stop stop;
    // On a bad folder this leaves copyTo empty, and the filled stop ends the parse before anyone
    // reads it.
    options.copyTo = commandLineDir(option, value, stop);
    return stop;
}

// An on/off option: given, it turns its flag on. Flag names the members that lead to it, followed
// in turn (&PickOptions::dialect, &PlaylistDialect::bom for one inside the dialect).
template <auto... Flag> Stop turnOn(PickOptions& options, std::string_view, std::string_view)
{
    (options.*....*Flag) = true;
    // The fold above applies the members from left to right, so dialect and bom give
    // (options.*dialect).*bom. No value is read: ParseArguments has already refused one.
    return std::nullopt;
}

Stop help(PickOptions&, std::string_view, std::string_view)
{
    return ShowHelp{};
}

Stop version(PickOptions&, std::string_view, std::string_view)
{
    return ShowVersion{};
}

// A count of one or more.
std::optional<std::size_t> positiveCount(std::string_view value)
{
    std::size_t count = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    // Zero parses well but is refused here, so a filled count is at least 1 and its users need no
    // case for 0.
    if (value.empty() || status != std::errc{} || end != value.data() + value.size() || count == 0) {
        return std::nullopt;
    }
    return count;
}

// An option whose value is such a count.
template <std::optional<std::size_t> PickOptions::*Count>
Stop count(PickOptions& options, std::string_view option, std::string_view value)
{
    // The slot is written before the check. A bad value leaves it empty, which does no harm, as
    // the returned error ends the parse and the options are dropped.
    std::optional<std::size_t>& slot = options.*Count;
    slot = positiveCount(value);
    if (!slot) {
        return usage(std::string(option) + " needs a whole number of 1 or more, not \"" + std::string(value) + "\"");
    }
    return std::nullopt;
}

// One of the words an option takes, or a message listing them.
template <typename Value, std::size_t N>
Stop choice(
    Value& slot, std::string_view option, std::string_view value, const std::pair<std::string_view, Value> (&words)[N])
{
    // Gathers the words passed over, so that after a miss on all of them the message can list
    // them: for --playlist it reads "m3u or m3u8 or none". On a match it is thrown away.
    std::string listed;
    for (const auto& [word, meaning] : words) {
        if (word == value) {
            slot = meaning;
            return std::nullopt;
        }
        listed += (listed.empty() ? "" : " or ") + std::string(word);
    }
    return usage(std::string(option) + " takes " + listed + ", not \"" + std::string(value) + "\"");
}

// The same six names stand in the message of formats below and in the --formats row of the table;
// a new type has to be added to all three.
constexpr std::string_view kFormats[] = {"mp3", "flac", "ogg", "opus", "m4a", "wav"};

Stop formats(PickOptions& options, std::string_view option, std::string_view value)
{
    // Clears the default first, so the list given replaces it instead of adding to it.
    options.formats.clear();
    // Runs while from is at most the size, not below it, so that an empty last piece is seen:
    // "mp3," has one at position 4, and it is refused like any unknown type. An empty value is
    // refused the same way.
    for (std::size_t from = 0; from <= value.size();) {
        // The last piece has no comma after it; min turns the "not found" into the end of the
        // text.
        const std::size_t end = std::min(value.find(',', from), value.size());
        const std::string format = platform::LowerAsciiText(value.substr(from, end - from));
        if (std::ranges::find(kFormats, format) == std::end(kFormats)) {
            return usage(std::string(option) + " takes a list of mp3, flac, ogg, opus, m4a and wav, not \""
                + std::string(value) + "\"");
        }
        // "FLAC,mp3,flac" keeps flac and mp3: letter case is already gone, a type named twice
        // counts once, and the order of first mention stays.
        if (std::ranges::find(options.formats, format) == options.formats.end()) {
            options.formats.push_back(format);
        }
        from = end + 1;
    }
    return std::nullopt;
}

Stop spread(PickOptions& options, std::string_view option, std::string_view value)
{
    // A list of one word: the option takes a value, yet "artist" is the only one accepted, and
    // nothing given here can turn the flag off again.
    return choice(options.spreadArtists, option, value, {std::pair<std::string_view, bool>{"artist", true}});
}

Stop playlistKind(PickOptions& options, std::string_view option, std::string_view value)
{
    using Kind = PlaylistDialect::Kind;
    return choice(options.dialect.kind, option, value,
        {std::pair<std::string_view, Kind>{"m3u", Kind::M3u}, {"m3u8", Kind::M3u8}, {"none", Kind::None}});
}

Stop playlistPaths(PickOptions& options, std::string_view option, std::string_view value)
{
    using Paths = PlaylistDialect::Paths;
    return choice(options.dialect.paths, option, value,
        {std::pair<std::string_view, Paths>{"relative", Paths::Relative}, {"absolute", Paths::Absolute}});
}

Stop lineEnds(PickOptions& options, std::string_view option, std::string_view value)
{
    return choice(
        options.dialect.crlf, option, value, {std::pair<std::string_view, bool>{"crlf", true}, {"lf", false}});
}

Stop separator(PickOptions& options, std::string_view option, std::string_view value)
{
    return choice(options.dialect.backslash, option, value,
        {std::pair<std::string_view, bool>{"slash", false}, {"backslash", true}});
}

Stop names(PickOptions& options, std::string_view option, std::string_view value)
{
    return choice(
        options.asciiNames, option, value, {std::pair<std::string_view, bool>{"fat", false}, {"ascii", true}});
}

Stop transcode(PickOptions& options, std::string_view option, std::string_view value)
{
    // AAC's file is .m4a, as --formats names it.
    std::string target(value);
    // The colon is part of the test so that only the whole word is replaced: "m4a:128" becomes
    // "aac:128", while "m4ax" is left for the check below to refuse. The message still quotes what
    // the user typed.
    if (target == "m4a" || target.starts_with("m4a:")) {
        target.replace(0, 3, "aac");
    }
    if (!IsConversionTarget(target)) {
        return usage(std::string(option)
            + " takes mp3, opus or aac (or m4a), each with :KBPS or without (mp3:32 to mp3:320, "
              "opus:6 to opus:256, aac:32 to aac:320), not \""
            + std::string(value) + "\"");
    }
    options.transcode = target;
    return std::nullopt;
}

// What this build can do, and this platform's ways, as the help tells them.
constexpr bool kWithMedia = VANTOLI_COMPANION_MEDIA != 0;
constexpr bool kOnWindows = platform::kPathSeparator == '\\';

constexpr std::string_view kAvoidRecentHelp = kOnWindows
    ? "draw the files of the last N runs onto the same target only once every\n"
      "other file is used up; the history is kept in DIR\\.vantoli-history with\n"
      "--copy-to, else in %LOCALAPPDATA%\\vantoli"
    : "draw the files of the last N runs onto the same target only once every\n"
      "other file is used up; the history is kept in DIR/.vantoli-history with\n"
      "--copy-to, else in $XDG_STATE_HOME/vantoli";
constexpr std::string_view kSeparatorHelp = kOnWindows
    ? "backslash (default on Windows) or slash between the folders of a path"
    : "slash (default on Linux) or backslash between the folders of a path";
constexpr std::string_view kDryRunHelp = kWithMedia
    ? "show the plan (files, the bytes each takes, the total against the budget,\n"
      "what is left free) and write nothing; with --transcode the files are\n"
      "converted into a temporary folder off the target, measured and deleted"
    : "show the plan (files, the bytes each takes, the total against the budget,\n"
      "what is left free) and write nothing";

constexpr std::string_view kDirectories = "Directories";
constexpr std::string_view kFilling = "Filling";
constexpr std::string_view kOutput = "Output";

// The order of the rows is the order of the help, and rows of one group must stay together, or
// HelpText prints the group's heading again. The two flags are whether an option may be repeated
// and whether it needs the media libraries. An option's fixed words are written out in its help,
// in its last column and in its handler, so a change to them has to reach all three.
constexpr OptionDeclaration kOptions[] = {
    {"--set", "", "FILE", kDirectories, "take the directories to search and to exclude from a set file (.vtl)", false,
        false, setFile, ""},
    {"--search", "", "DIR", kDirectories, "search DIR and everything below it (repeatable, in order)", true, false,
        addDir<&PickOptions::searchDirs>, ""},
    {"--exclude", "", "DIR", kDirectories, "skip DIR and everything below it (repeatable)", true, false,
        addDir<&PickOptions::excludeDirs>, ""},
    {"--size", "", "MB", kFilling,
        "the budget in megabytes of 1048576 bytes, or with a unit K, M or G of\n"
        "1024, 1048576 or 1073741824 bytes (512K, 1.5G); default 32, with --copy-to\n"
        "the free space of the target folder, and never more than that",
        false, false, budget, ""},
    {"--fill", "", "RULE", kFilling,
        "first-misfit: the first drawn file that does not fit ends the fill (default)\n"
        "best: set such a file aside and keep drawing until no file is left",
        true, false, fillRule, "first-misfit best"},
    {"--seed", "", "N", kFilling,
        "draw with seed N: the same seed, tree and options give the same playlist\n"
        "(without it a fresh seed is drawn and shown in the summary)",
        false, false, seed, ""},
    {"--formats", "", "LIST", kFilling,
        "the file types drawn, of mp3,flac,ogg,opus,m4a,wav, by extension in any\n"
        "letter case (default mp3)",
        false, false, formats, "mp3 flac ogg opus m4a wav"},
    {"--max-per-artist", "", "N", kFilling,
        "draw at most N files of one artist (a file without an artist\n"
        "tag is an artist of its own)",
        false, true, count<&PickOptions::maxPerArtist>, ""},
    {"--spread", "", "artist", kFilling,
        "order the drawn files so that no two neighbours share an artist\n"
        "wherever that can be",
        false, true, spread, "artist"},
    {"--albums", "", "", kFilling, "draw whole album folders, each fitted as one and listed in track order", false,
        false, turnOn<&PickOptions::albums>, ""},
    {"--avoid-recent", "", "N", kFilling, kAvoidRecentHelp, false, false, count<&PickOptions::avoidRecent>, ""},
    {"--output", "", "FILE", kOutput,
        "write the playlist to FILE (\"-\" for standard output); by default it goes\n"
        "to <Desktop>/NAME.m3u, as the window writes it",
        false, false, outputFile, ""},
    {"--name", "", "NAME", kOutput, "the list name, without path or extension (default vantoli)", false, false,
        listName, ""},
    {"--copy-to", "", "DIR", kOutput,
        "copy the chosen files into DIR as \"NNN - name\" in draw order, with names\n"
        "safe for FAT32 and exFAT, and write DIR/NAME.m3u with relative paths; the\n"
        "budget then counts the blocks the copies and the playlist take on DIR",
        false, false, copyTo, ""},
    {"--transcode", "", "CODEC[:KBPS]", kOutput,
        "with --copy-to, convert the files not already in CODEC (mp3, opus, aac) at\n"
        "or below KBPS on the way, with their tags and cover; the budget counts the\n"
        "converted copies as they land",
        false, true, transcode, "mp3 opus aac m4a"},
    {"--jobs", "", "N", kOutput, "with --transcode, convert on N threads (default: one a usable core)", false, true,
        count<&PickOptions::jobs>, ""},
    {"--playlist", "", "KIND", kOutput, "m3u (default), m3u8 (UTF-8 with #EXTM3U and #EXTINF lines) or none", false,
        false, playlistKind, "m3u m3u8 none"},
    {"--playlist-paths", "", "HOW", kOutput,
        "relative (to the playlist's folder) or absolute; by default relative with\n"
        "--copy-to, else absolute",
        false, false, playlistPaths, "relative absolute"},
    {"--line-ends", "", "END", kOutput, "crlf (default) or lf", false, false, lineEnds, "crlf lf"},
    {"--separator", "", "SEP", kOutput, kSeparatorHelp, false, false, separator, "slash backslash"},
    {"--bom", "", "", kOutput, "start the playlist with a UTF-8 byte-order mark", true, false,
        turnOn<&PickOptions::dialect, &PlaylistDialect::bom>, ""},
    {"--per-folder", "", "N", kOutput, "with --copy-to, at most N files a folder, in numbered folders 01, 02, ...",
        false, false, count<&PickOptions::perFolder>, ""},
    {"--names", "", "HOW", kOutput,
        "with --copy-to, fat (default): replace only what FAT forbids; ascii: also\n"
        "spell every name in ASCII (Lodz Muller for \u0141\u00f3d\u017a M\u00fcller)",
        false, false, names, "fat ascii"},
    {"--dry-run", "-n", "", kOutput, kDryRunHelp, true, false, turnOn<&PickOptions::dryRun>, ""},
    {"--estimate", "", "", kOutput,
        "with --dry-run --transcode, convert nothing and show the fill's estimates,\n"
        "marked with ~",
        true, true, turnOn<&PickOptions::estimate>, ""},
    {"--quiet", "-q", "", kOutput, "print nothing but errors: no progress, no summary", true, false,
        turnOn<&PickOptions::quiet>, ""},
    {"--json", "", "", kOutput, "print the summary as one JSON object on standard output", true, false,
        turnOn<&PickOptions::json>, ""},
    {"--help", "-h", "", kOutput, "show this help and exit", true, false, help, ""},
    {"--version", "-V", "", kOutput, "show the version and exit", true, false, version, ""},
};

// Takes whole names only: "--see" does not stand for --seed and is at best answered with a
// suggestion. The pointer leads into the constant table, so it stays valid as long as the program
// runs.
const OptionDeclaration* findOption(std::string_view option)
{
    const auto* const found = std::ranges::find_if(kOptions, [option](const OptionDeclaration& declared) {
        return declared.name == option || declared.shortName == option;
    });
    return found == std::end(kOptions) ? nullptr : &*found;
}

// The edits (a letter added, dropped or changed) that make one text of the other.
std::size_t editDistance(std::string_view from, std::string_view to)
{
    // One row of the edit-distance table is enough: row[j] holds the edits from the part of from
    // read so far to the first j letters of to. At the start nothing has been read, so reaching j
    // letters takes j additions.
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        // The loop writes over the row it reads from. diagonal saves the earlier row's value one
        // place to the left, which would be lost otherwise.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            // The cheapest of dropping a letter of from, adding one of to, or changing one into
            // the other, which is free where they are equal. "-seed" comes to 1 against "--seed",
            // for the missing dash.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The option an unknown one was most likely meant as: the only one it begins, or the one within two
// edits of it (a typo, a missing dash); nothing when none is, or when two are as near.
std::optional<std::string_view> nearestOption(std::string_view option)
{
    constexpr std::size_t kShortestPrefix = 4; // "--pe" and longer
    std::optional<std::string_view> begun;
    std::size_t begunCount = 0;
    std::optional<std::string_view> nearest;
    // One more than the two edits allowed, so the first option has to be within two to count at
    // all.
    std::size_t nearestEdits = 3;
    bool tie = false;
    for (const OptionDeclaration& declared : kOptions) {
        if (option.size() >= kShortestPrefix && declared.name.starts_with(option)) {
            begun = declared.name;
            ++begunCount;
        }
        const std::size_t edits = editDistance(option, declared.name);
        // A nearer option also clears an earlier tie, which was between options now beaten.
        if (edits < nearestEdits) {
            nearest = declared.name;
            nearestEdits = edits;
            tie = false;
        } else if (edits == nearestEdits && nearest) {
            // Reached at three edits too while nothing has been found; the test of nearest keeps
            // that from counting as a tie.
            tie = true;
        }
    }
    // A single option begun goes ahead of the edit count, since "--max" is many edits away from
    // --max-per-artist. "--se" begins four options, so the edits decide, and --set wins with one.
    if (begunCount == 1) {
        return begun;
    }
    return tie ? std::nullopt : nearest;
}

// Sees the options only once all are read. The rules are tried from the top and the first one
// broken is the one reported, so a command line with several conflicts shows them one at a time.
std::optional<UsageError> checkCombination(const PickOptions& options)
{
    if (options.copyTo && options.outputFile) {
        return usage("--output cannot go with --copy-to, which writes its playlist into the folder");
    }
    if (options.outputFile && options.listName) {
        return usage("--name cannot go with --output, which names the playlist file itself");
    }
    // An outputFile that was not given compares unequal to "-", so no separate test for it is
    // needed.
    if (options.json && options.outputFile == "-") {
        return usage("--json cannot go with --output -: both would use standard output");
    }
    if (!options.copyTo && options.transcode) {
        return usage("--transcode goes with --copy-to only");
    }
    // --copy-to is not named here because --transcode without it has already been refused above.
    if (options.estimate && (!options.dryRun || !options.transcode)) {
        return usage("--estimate goes with --dry-run --transcode only");
    }
    if (!options.copyTo && (options.perFolder || options.asciiNames)) {
        // When both were given, the message names --per-folder.
        return usage(std::string(options.perFolder ? "--per-folder" : "--names") + " goes with --copy-to only");
    }
    // With --dry-run the plan is still shown, and with --copy-to the files are still copied, so
    // "none" is refused only where neither was given.
    if (options.dialect.kind == PlaylistDialect::Kind::None && !options.copyTo && !options.dryRun) {
        return usage("--playlist none leaves nothing to do without --copy-to or --dry-run");
    }
    if (options.albums && options.maxPerArtist) {
        return usage("--max-per-artist cannot go with --albums, which takes whole albums");
    }
    if (options.albums && options.spreadArtists) {
        return usage("--spread cannot go with --albums, which keeps each album in track order");
    }
    // A set file may bring the directories. It has not been read yet, so whether it holds any
    // cannot be told here.
    if (!options.setFile && options.searchDirs.empty()) {
        return usage("nothing to search: give --search DIR or --set FILE");
    }
    return std::nullopt;
}

// The column where an option's help starts, and the spaces that lead to it.
constexpr std::size_t kHelpColumn = 24;

void appendOptionHelp(std::string& text, const OptionDeclaration& declared)
{
    // Six columns either way: the blanks take the place of "  -n, ", so that the long names line
    // up.
    std::string head = declared.shortName.empty() ? "      " : "  " + std::string(declared.shortName) + ", ";
    head += declared.name;
    if (!declared.argument.empty()) {
        head.append(" ").append(declared.argument);
    }
    // A head too long for its column gets a line of its own.
    text += head;
    // At least two spaces must part head and help. "      --search DIR" is 18 long and gets 6
    // spaces; "      --max-per-artist N" is 24 long, so its help starts on the next line. The test
    // also keeps the subtraction from wrapping.
    text += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    for (std::size_t from = 0; from < declared.help.size();) {
        const std::size_t end = std::min(declared.help.find('\n', from), declared.help.size());
        // The first line of the help already stands at the column; the lines after it need the
        // indent.
        if (from > 0) {
            text += std::string(kHelpColumn, ' ');
        }
        text.append(declared.help.substr(from, end - from)).append("\n");
        from = end + 1;
    }
}

} // namespace

std::span<const OptionDeclaration> OptionTable()
{
    return kOptions;
}

bool MediaBuilt()
{
    return kWithMedia;
}

std::string HelpText()
{
    std::string text = "Usage: vantoli-pick [OPTION]...\n"
                       "Build a random playlist of music files that fits a size budget, without a window.\n";
    std::string_view group;
    for (const OptionDeclaration& declared : kOptions) {
        // Comes before the heading is printed, so a group whose options were all left out would
        // show no empty heading.
        if (declared.needsMedia && !kWithMedia) {
            continue; // refused by this build, so not offered
        }
        if (declared.group != group) {
            group = declared.group;
            text.append("\n").append(group).append(":\n");
        }
        appendOptionHelp(text, declared);
    }
    text += "\nExit status: 0 on success, 1 when a set file cannot be read, the playlist cannot be written,\n"
            "a copy fails or standard output cannot be written, 2 on bad usage, 130 when interrupted\n";
    if (kOnWindows) {
        return text
            + "(Ctrl-C, Ctrl-Break, the console closed).\n"
              "\nText goes to a console in its own characters, whatever its code page; to a pipe or a file\n"
              "in UTF-8. A playlist (.m3u) is written in the ANSI code page, as the window writes it.\n";
    }
    return text + "(SIGINT), 143 when terminated (SIGTERM).\n";
}

// Starts at 1, since argv[0] is not an option. The first problem found ends the parse, so "--help"
// followed by an unknown option shows the help, while the other order reports the unknown option.
ParsedArguments ParseArguments(int argc, const char* const* argv, bool withMedia)
{
    PickOptions options;
    std::set<std::string_view> given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view option = argument;
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            // Cut at the first equals sign, so "--output=a=b" names the file "a=b". "--set=" gives
            // a value that is present but empty, which is not the same as a missing one. Short
            // options are not cut.
            option = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionDeclaration* declared = findOption(option);
        if (declared == nullptr && !argument.starts_with("-")) {
            return usage("unexpected argument \"" + std::string(argument) + "\"");
        }
        // Reached only by what starts with a dash. For "--sede=5" the message and the search for a
        // near name use "--sede", without the value.
        if (declared == nullptr) {
            const std::optional<std::string_view> meant = nearestOption(option);
            return usage("unknown option " + std::string(option)
                + (meant ? "; did you mean " + std::string(*meant) + "?" : std::string()));
        }
        if (declared->argument.empty() && value) {
            return usage(std::string(option) + " takes no value");
        }
        if (!declared->argument.empty() && !value) {
            if (i + 1 >= argc) {
                return usage(std::string(option) + " needs a value");
            }
            // The next argument is taken whatever it looks like, which is what lets "--output -"
            // work; it also means that "--set --json" reads --json as the file's name. Moving i on
            // keeps it from being read again as an option.
            value = argv[++i];
        }
        // Kept by the long name, so the short and the long form of an option count as the same
        // one. The insertion comes first in the test so that repeatable options are recorded too.
        if (!given.insert(declared->name).second && !declared->repeatable) {
            return usage(std::string(option) + " given twice");
        }
        // Goes by the parameter, not by kWithMedia, so the answer follows what the caller passes,
        // while HelpText goes by the build.
        if (declared->needsMedia && !withMedia) {
            return usage(std::string(option) + " is Linux-only: this build has no media libraries");
        }
        // An empty Stop means the value was stored and the parse goes on. Options without an
        // argument get an empty text for their value.
        if (Stop stop = declared->effect(options, option, value.value_or(""))) {
            return *stop;
        }
    }
    if (std::optional<UsageError> error = checkCombination(options)) {
        return *error;
    }
    return options;
}

} // namespace vantoli::companion
