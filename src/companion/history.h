#pragma once

#include "platform/string_list.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace vantoli::companion
{

// The files earlier runs onto one target picked, the latest run last.
struct History
{
    std::vector<StringList> runs;

    // The files of the last `count` runs.
    std::set<std::string> recent(std::size_t count) const;
    // Adds a run, keeping the last `keep` runs.
    void add(const StringList& files, std::size_t keep);
};

// Where the history of a target lives: DIR/.vantoli-history beside the copies (it travels with the
// stick), else a file in $XDG_STATE_HOME/vantoli (~/.local/state/vantoli) named after the
// playlist's path.
std::string HistoryPath(const std::optional<std::string>& copyTo, const std::string& playlistPath);

// The history a file holds: empty when there is none; nothing when it cannot be read or is not a
// history file.
std::optional<History> ReadHistory(const std::string& path);

// The bytes of a history file: a first line "vantoli-history 1", then each run as a line "run"
// followed by its files, one a line, with "\" written "\\" and a line end "\n".
std::string HistoryText(const History& history);

} // namespace vantoli::companion
