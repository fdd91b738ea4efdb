#pragma once

#include "platform/string_list.h"

#include <optional>
#include <string_view>

namespace vantoli::testing
{

// A playlist file's bytes taken apart at each CR LF, so that a test compares them with the lines it
// expects rather than with text made the way the writer makes it. Nothing when the last line lacks
// its CR LF; a bare CR or LF stays inside its line, where that comparison finds it.
inline std::optional<StringList> PlaylistLines(std::string_view bytes)
{
    StringList lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 2);
    }
    return lines;
}

} // namespace vantoli::testing
