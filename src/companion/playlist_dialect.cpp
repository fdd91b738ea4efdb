#include "companion/playlist_dialect.h"

#include "companion/name_text.h"
#include "generation/playlist_file.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <cmath>

namespace vantoli::companion
{
namespace
{

bool isUtf8(const std::string& bytes)
{
    std::string again;
    AppendUtf8(DecodeNameBytes(bytes), again);
    return again == bytes;
}

// The text of a tag on one line of valid UTF-8, whatever bytes it held.
std::string oneLine(const std::string& text)
{
    std::u32string characters = DecodeNameBytes(text);
    std::replace_if(
        characters.begin(), characters.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; }, U' ');
    std::string line;
    AppendUtf8(characters, line);
    return line;
}

// The file name without its folder and extension, shown where the tags give no artist or title.
std::string stemOf(const std::string& path)
{
    std::string name(platform::BaseName(path));
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

std::string extinf(const PlaylistEntry& entry)
{
    const long seconds = entry.seconds ? std::lround(*entry.seconds) : -1;
    const std::string shown
        = entry.artist.empty() || entry.title.empty() ? stemOf(entry.path) : entry.artist + " - " + entry.title;
    return "#EXTINF:" + std::to_string(seconds) + "," + oneLine(shown);
}

} // namespace

std::string DialectText(
    const std::vector<PlaylistEntry>& entries, const PlaylistDialect& dialect, std::vector<std::string>& leftOut)
{
    const char* lineEnd = dialect.crlf ? "\r\n" : "\n";
    std::string text = dialect.bom ? "\xEF\xBB\xBF" : "";
    const bool extended = dialect.kind == PlaylistDialect::Kind::M3u8;
    if (extended) {
        text.append("#EXTM3U").append(lineEnd);
    }
    for (const PlaylistEntry& entry : entries) {
        if (extended && (!isUtf8(entry.path) || entry.path.find_first_of("\r\n") != std::string::npos)) {
            leftOut.push_back(entry.path);
            continue;
        }
        if (extended) {
            text.append(extinf(entry)).append(lineEnd);
        }
        // Turned in UTF-8, where no byte of a letter is a separator's (in a double-byte code page
        // one may be); on Linux a backslash is a letter of the name and stays.
        std::string path = entry.path;
        if (dialect.backslash) {
            std::replace(path.begin(), path.end(), '/', '\\');
        } else if (platform::kPathSeparator == '\\') {
            std::replace(path.begin(), path.end(), '\\', '/');
        }
        if (extended) {
            text.append(path).append(lineEnd);
        } else if (!AppendPlaylistLine(text, path, lineEnd)) {
            // An m3u is read in the system's own encoding, as the window writes it: on Windows the ANSI
            // code page, which every path a walk lists has a form in.
            leftOut.push_back(entry.path);
        }
    }
    return text;
}

std::size_t EntryBytes(const PlaylistEntry& entry, const PlaylistDialect& dialect)
{
    std::vector<std::string> leftOut;
    return DialectText({entry}, dialect, leftOut).size() - HeaderBytes(dialect);
}

std::size_t HeaderBytes(const PlaylistDialect& dialect)
{
    std::vector<std::string> leftOut;
    return DialectText({}, dialect, leftOut).size();
}

} // namespace vantoli::companion
