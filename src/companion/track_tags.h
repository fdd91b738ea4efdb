#pragma once

#include <optional>
#include <string>

namespace vantoli::companion
{

// What the fill and the playlist need of a music file's tags. Text is one line of UTF-8.
struct TrackTags
{
    std::string artist;
    std::string album;
    std::string title;
    int track = 0;
    std::optional<double> seconds;
};

// The file's tags; nothing when it cannot be read as audio, or in a build without the media libraries.
std::optional<TrackTags> ReadTrackTags(const std::string& path);

} // namespace vantoli::companion
