#pragma once

#include "platform/path_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace vantoli::companion
{

// The playlist a device reads: the window's plain list by default (CR LF, no byte-order mark).
struct PlaylistDialect
{
    enum class Kind
    {
        M3u,
        M3u8, // UTF-8, #EXTM3U first and an #EXTINF line before each entry
        None, // no playlist at all
    };
    enum class Paths
    {
        Usual, // relative to the copies' folder with --copy-to, else absolute
        Relative, // relative to the playlist's own folder
        Absolute,
    };
    Kind kind = Kind::M3u;
    Paths paths = Paths::Usual;
    bool crlf = true;
    bool backslash = platform::kPathSeparator == '\\'; // each platform's own separator by default
    bool bom = false;

    // The playlist file's extension, with its dot.
    const char* extension() const { return kind == Kind::M3u8 ? ".m3u8" : ".m3u"; }
};

// One entry: its path as the playlist names it (with "/"), and what an #EXTINF line shows.
struct PlaylistEntry
{
    std::string path;
    std::string artist;
    std::string title;
    std::optional<double> seconds;
};

// The playlist's bytes. An m3u8 leaves out, and adds to `leftOut`, each entry whose path is not
// UTF-8 or holds a line end, which it could not name.
std::string DialectText(
    const std::vector<PlaylistEntry>& entries, const PlaylistDialect& dialect, std::vector<std::string>& leftOut);

// The bytes an entry's lines take in that dialect; 0 for an entry it leaves out.
std::size_t EntryBytes(const PlaylistEntry& entry, const PlaylistDialect& dialect);

// The bytes the dialect puts before the first entry.
std::size_t HeaderBytes(const PlaylistDialect& dialect);

} // namespace vantoli::companion
