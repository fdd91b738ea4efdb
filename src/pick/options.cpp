/*
 * Turns the command line into one result: the options to run with, a request for help or the
 * version, or a message saying why the run cannot start. The main loop splits each argument into
 * option and value, handles flags itself and hands the rest to one function that checks and stores
 * a single value. Directories are made absolute on the way. Conflicts between options are looked
 * for only after the loop, so their order on the command line does not matter there. The first
 * problem found ends the parsing.
 */
#include "pick/options.h"

#include "generation/budget.h"
#include "generation/list_name.h"
#include "pick/name_text.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace vantoli::pick
{

// A const at namespace scope would be private to this source file; the extern declaration in
// options.h, included above, gives it external linkage.
const char kHelpText[] = R"(Usage: vantoli-pick [OPTION]...
Build a random playlist of MP3 files that fits a size budget, without a window.

Directories:
      --set FILE        take the directories to search and to exclude from a set file (.vtl)
      --search DIR      search DIR and everything below it (repeatable, in order)
      --exclude DIR     skip DIR and everything below it (repeatable)

Filling:
      --size MB         the budget in megabytes of 1048576 bytes (default 32; with --copy-to the
                        free space of the target folder, and never more than that)
      --fill RULE       first-misfit: the first drawn file that does not fit ends the fill (default)
                        best: set such a file aside and keep drawing until no file is left
      --seed N          draw with seed N: the same seed, tree and options give the same playlist
                        (without it a fresh seed is drawn and shown in the summary)

Output:
      --output FILE     write the playlist to FILE ("-" for standard output); by default it goes
                        to <Desktop>/NAME.m3u, as the window writes it
      --name NAME       the list name, without path or extension (default vantoli)
      --copy-to DIR     copy the chosen files into DIR as "NNN - name" in draw order, with names
                        safe for FAT32 and exFAT, and write DIR/NAME.m3u with relative paths; the
                        budget then counts the blocks the copies and the playlist take on DIR
  -q, --quiet           print nothing but errors: no progress, no summary
      --json            print the summary as one JSON object on standard output
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Exit status: 0 on success, 1 when a set file cannot be read, the playlist cannot be written or a
copy fails, 2 on bad usage, 130 when interrupted.
)";

namespace
{

// Messages can quote what the user typed, so the whole text goes through Printable before the
// prefix and the hint are put around it.
UsageError usage(const std::string& message)
{
    return UsageError{"vantoli-pick: " + Printable(message) + " (see --help)"};
}

using Refusal = std::optional<std::variant<UsageError, StartFailure>>;

// A path of the command line taken from the working directory, or why it cannot be: the folder
// the program was started in may have been removed since.
std::optional<std::filesystem::path> fromWorkingDirectory(
    std::string_view option, std::string_view path, Refusal& refusal)
{
    // The overload with an error code is used so that a missing working directory becomes a
    // StartFailure instead of an exception. An absolute path does not depend on that directory.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) {
        refusal = StartFailure{"vantoli-pick: "
            + Printable("cannot take the relative " + std::string(option) + " " + std::string(path)
                + " from the working directory: " + error.message())};
        return std::nullopt;
    }
    return absolute;
}

// A directory as the walk will see it: absolute, without a trailing separator, so that excludes
// given the same way match it exactly.
std::optional<std::string> commandLineDir(std::string_view option, std::string_view dir, Refusal& refusal)
{
    // Refused here because an empty text names no directory and would otherwise be reported as a
    // working directory problem.
    if (dir.empty()) {
        refusal = usage(std::string(option) + (option == "--copy-to" ? " needs a folder" : " needs a directory"));
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> absolute = fromWorkingDirectory(option, dir, refusal);
    if (!absolute) {
        return std::nullopt;
    }
    // From /home/u, "mp3/../rock/" becomes "/home/u/mp3/../rock/", then "/home/u/rock/", and the
    // loop leaves "/home/u/rock". This works on the text alone, so the directory need not exist.
    // The size test keeps "/" from becoming empty.
    std::string path = absolute->lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// 2^64: a budget's byte count must be below it to be held by the count the summary shows.
constexpr double kByteCountLimit = 18446744073709551616.0;

bool takesValue(std::string_view option)
{
    // An option added here also needs a branch in apply, which accepts a name it does not know
    // without storing anything.
    constexpr std::string_view kValueOptions[]
        = {"--set", "--search", "--exclude", "--size", "--fill", "--seed", "--output", "--name", "--copy-to"};
    return std::ranges::find(kValueOptions, option) != std::end(kValueOptions);
}

// Serves only to refuse a value, as in "--json=1". The short forms are absent because an argument
// with a single dash is never split at "=".
bool isFlag(std::string_view option)
{
    return option == "--help" || option == "--version" || option == "--quiet" || option == "--json";
}

// Checks one value and stores it, returning nothing when it was accepted. A refused value ends the
// parsing, so the caller never sees partly filled options.
Refusal apply(PickOptions& options, std::string_view option, std::string_view value)
{
    // Works on a slot of any optional type and only tests it; the caller fills it after checking
    // the value. Since this test comes first, a second --size is reported as given twice even when
    // its number is malformed.
    const auto once = [&option](auto& slot) -> Refusal {
        if (slot) {
            return usage(std::string(option) + " given twice");
        }
        return std::nullopt;
    };
    Refusal refusal;
    if (option == "--set") {
        if (auto error = once(options.setFile)) {
            return error;
        }
        if (value.empty()) {
            return usage("--set needs a file name");
        }
        options.setFile = std::string(value);
    } else if (option == "--search" || option == "--exclude") {
        const std::optional<std::string> dir = commandLineDir(option, value, refusal);
        if (!dir) {
            return refusal;
        }
        (option == "--search" ? options.searchDirs : options.excludeDirs).push_back(*dir);
    } else if (option == "--size") {
        if (auto error = once(options.budgetMegabytes)) {
            return error;
        }
        const std::optional<double> megabytes = ParseBudgetText(value);
        // The comparison is written as a negated "less than" so that a NaN, for which it is false,
        // is refused too. With megabytes of 1048576 bytes, 17592186044416 is the first whole
        // number refused, as it makes exactly 2^64 bytes; 0 is accepted.
        if (!megabytes || *megabytes < 0 || !(*megabytes * kBytesPerMegabyte < kByteCountLimit)) {
            return usage("--size needs a number of megabytes, not \"" + std::string(value) + "\"");
        }
        options.budgetMegabytes = megabytes;
    } else if (option == "--fill") {
        if (value == "first-misfit") {
            options.fillRule = FillRule::FirstMisfit;
        } else if (value == "best") {
            options.fillRule = FillRule::Best;
        } else {
            return usage("--fill takes first-misfit or best, not \"" + std::string(value) + "\"");
        }
    } else if (option == "--seed") {
        if (auto error = once(options.seed)) {
            return error;
        }
        std::uint64_t seed = 0;
        const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), seed);
        // from_chars takes no sign or leading space for an unsigned number, so "-1" and "+1" fail.
        // "12x" parses as 12 but stops before the end, and 18446744073709551616 is out of range;
        // both are refused.
        if (value.empty() || status != std::errc{} || end != value.data() + value.size()) {
            return usage(
                "--seed needs a whole number from 0 to 18446744073709551615, not \"" + std::string(value) + "\"");
        }
        options.seed = seed;
    } else if (option == "--output") {
        if (auto error = once(options.outputFile)) {
            return error;
        }
        if (value.empty()) {
            return usage("--output needs a file name");
        }
        // Written as given, but only where that names a place.
        if (value != "-" && !fromWorkingDirectory(option, value, refusal)) {
            return refusal;
        }
        // The absolute path was only a test: "lists/a.m3u" is kept as typed.
        options.outputFile = std::string(value);
    } else if (option == "--name") {
        if (auto error = once(options.listName)) {
            return error;
        }
        if (CheckListName(value) != ListNameVerdict::Keep) {
            return usage("--name takes a list name without path, extension or control characters, not \""
                + std::string(value) + "\"");
        }
        options.listName = std::string(value);
    } else if (option == "--copy-to") {
        if (auto error = once(options.copyTo)) {
            return error;
        }
        options.copyTo = commandLineDir(option, value, refusal);
        // An empty slot here means that commandLineDir has already put its reason into refusal.
        if (!options.copyTo) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Runs on the complete options, since any of these conflicts can be completed by the last
// argument.
std::optional<UsageError> checkCombination(const PickOptions& options)
{
    if (options.copyTo && options.outputFile) {
        return usage("--output cannot go with --copy-to, which writes its playlist into the folder");
    }
    if (options.outputFile && options.listName) {
        return usage("--name cannot go with --output, which names the playlist file itself");
    }
    // An output that was not given compares unequal to "-", so --json alone passes.
    if (options.json && options.outputFile == "-") {
        return usage("--json cannot go with --output -: both would use standard output");
    }
    // A set file is enough at this point, though it has not been read; gatherDirectorySet later
    // refuses one that leaves nothing to search.
    if (!options.setFile && options.searchDirs.empty()) {
        return usage("nothing to search: give --search DIR or --set FILE");
    }
    return std::nullopt;
}

} // namespace

// Goes from left to right and stops at the first help or version request or the first error, so an
// error before --help wins over it and one after it is not seen.
ParsedArguments ParseArguments(int argc, const char* const* argv)
{
    PickOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string_view option = argument;
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            // Split at the first "=", so "--search=/a=b" gives the value "/a=b". "--set=" gives an
            // empty value that is still present, which apply refuses rather than taking the next
            // argument.
            option = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (value && isFlag(option)) {
            return usage(std::string(option) + " takes no value");
        }
        if (argument == "-h" || argument == "--help") {
            return ShowHelp{};
        }
        if (argument == "-V" || argument == "--version") {
            return ShowVersion{};
        }
        if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
            continue;
        }
        if (argument == "--json") {
            options.json = true;
            continue;
        }
        // By now the flags are dealt with, so what is left must take a value. An unknown "--foo=1"
        // is reported as "--foo", without its value.
        if (!takesValue(option)) {
            return usage(argument.starts_with("-") ? "unknown option " + std::string(option)
                                                   : "unexpected argument \"" + std::string(argument) + "\"");
        }
        if (!value) {
            if (i + 1 >= argc) {
                return usage(std::string(option) + " needs a value");
            }
            // The next argument is taken whatever it looks like, which lets "--output -" work; it
            // also means that "--output --json" names a file "--json".
            value = argv[++i];
        }
        if (Refusal refusal = apply(options, option, *value)) {
            // A refusal holds one of two types and the result one of five, so the visitor names
            // its return type to convert either into the wider variant.
            return std::visit([](auto& reason) -> ParsedArguments { return reason; }, *refusal);
        }
    }
    if (std::optional<UsageError> error = checkCombination(options)) {
        return *error;
    }
    return options;
}

} // namespace vantoli::pick
