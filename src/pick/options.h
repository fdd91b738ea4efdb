#pragma once

#include "generation/playlist_fill.h"
#include "platform/string_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vantoli::pick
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

ParsedArguments ParseArguments(int argc, const char* const* argv);

extern const char kHelpText[];

} // namespace vantoli::pick
