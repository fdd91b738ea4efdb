#pragma once

#include "platform/string_list.h"
#include "support/temp_tree.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantoli
{

// What a file system can hold beyond folders and files, for the cases that use it.
struct TreeExtras
{
    // Makes a symbolic link at `link` to `target`; links to folders, to their ancestors and to files.
    std::function<bool(const std::string& target, const std::string& link)> makeLink;
    // Makes a folder unreadable to an unprivileged user.
    std::function<bool(const std::string& dir)> lockDir;
};

// A small random music tree and random directory lists over it, all drawn from one seed: nesting,
// empty folders, names that are prefixes of their siblings', directories named like music; search
// lists with duplicates, nested and missing entries; exclude lists holding search directories,
// prefixes of siblings' names and entries with a trailing separator.
struct WalkCase
{
    std::uint64_t seed = 0;
    StringList searchDirs;
    StringList excludeDirs;
    int pumpsBeforeStop = -1; // the walk is stopped by its pump after this many passes; -1 never
};

WalkCase MakeWalkCase(const testing::TempTree& tree, std::uint64_t seed, const TreeExtras& extras = {});

// The seeds to run: a fixed list, or VANTOLI_WALK_CASES fresh ones from VANTOLI_WALK_SEED (or a
// seed of the clock's, printed), for a longer run.
std::vector<std::uint64_t> WalkCaseSeeds(std::size_t fixedCount);

} // namespace vantoli
