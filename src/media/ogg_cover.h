#pragma once

#include <string>

namespace vantoli::media
{

// Adds `image` (of type `mimeType`) as the front cover of the Ogg file at `path`, in its Vorbis
// comment, since FFmpeg's Ogg muxer writes no picture. False, with the reason, when it cannot.
bool AddOggCover(const std::string& path, const std::string& mimeType, const std::string& image, std::string& why);

} // namespace vantoli::media
