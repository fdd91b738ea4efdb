#pragma once

#include <optional>
#include <string>

namespace vantoli::media
{

// What a music file says about itself. Text is UTF-8 whatever the file held, with control characters
// (NUL, line ends) turned into spaces, so that a playlist line made from it stays one line.
struct Tags
{
    std::string artist, album, title;
    int track = 0;
    int year = 0;
    std::optional<double> seconds;
    int bitrateKbps = 0;
    std::string codec; // "mp3", "flac", "vorbis", "opus", "aac", "alac", "pcm", ...
};

// The file's tags and audio properties, or nothing when it cannot be read as audio.
std::optional<Tags> ReadTags(const std::string& path);

} // namespace vantoli::media
