#pragma once

#include "companion/playlist_dialect.h"
#include "generation/playlist_fill.h"
#include "platform/string_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vantoli::companion
{

struct PickOptions
{
    std::optional<std::string> setFile;
    StringList searchDirs; // from the command line, made absolute
    StringList excludeDirs;
    std::optional<double> budgetMegabytes; // nothing: the window's preset, or the free space when copying
    FillRule fillRule = FillRule::FirstMisfit;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> outputFile; // "-" is standard output
    std::optional<std::string> listName;
    std::optional<std::string> copyTo;
    bool quiet = false;
    bool json = false;
    StringList formats{"mp3"}; // the extensions drawn, lower case, without the dot
    PlaylistDialect dialect;
    std::optional<std::size_t> perFolder; // files a numbered folder holds at most
    bool asciiNames = false;
    std::optional<std::size_t> maxPerArtist;
    bool spreadArtists = false;
    bool albums = false; // an album folder's files drawn and fitted together
    std::optional<std::size_t> avoidRecent; // runs whose files are drawn only once the others are used up
    bool dryRun = false;
    bool estimate = false; // a dry run that converts counts the fill's estimates instead
    std::optional<std::string> transcode; // CODEC[:KBPS], with --copy-to
    std::optional<std::size_t> jobs; // conversion threads; by default one a usable core
};

struct ShowHelp
{
};
struct ShowVersion
{
};
// Bad usage: the one-line message names the option.
struct UsageError
{
    std::string message;
};
// Good usage that cannot be carried out, such as a relative path with no working directory to take
// it from; the one-line message says why.
struct StartFailure
{
    std::string message;
};

using ParsedArguments = std::variant<PickOptions, ShowHelp, ShowVersion, UsageError, StartFailure>;

// What an option does to the options so far: nothing when the parse goes on, else how it ends.
using OptionEffect
    = std::optional<ParsedArguments> (*)(PickOptions& options, std::string_view option, std::string_view value);

// One option of the command line, declared once: the parser, --help and the manual page's check
// all read it from OptionTable().
struct OptionDeclaration
{
    std::string_view name; // "--size"
    std::string_view shortName; // "-q", or empty
    std::string_view argument; // what its value stands for in the help ("MB"); empty for a flag
    std::string_view group; // the heading of the help it is listed under
    std::string_view help; // its lines in the help, separated by '\n'
    bool repeatable = false; // given twice, the later one counts or adds; else it is refused
    bool needsMedia = false; // reads or converts audio, which only the Linux build can
    OptionEffect effect = nullptr;
    std::string_view words; // the values it takes, for a shell's completion ("m3u m3u8 none"); empty for any
};

std::span<const OptionDeclaration> OptionTable();

// Whether this build has the media libraries.
bool MediaBuilt();

ParsedArguments ParseArguments(int argc, const char* const* argv, bool withMedia = MediaBuilt());

std::string HelpText();

} // namespace vantoli::companion
