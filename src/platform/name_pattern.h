#pragma once

#include <string_view>

namespace vantoli::platform
{

// A file-name pattern with "*" and "?", compared without regard to ASCII letter case as the file
// systems the program was made for do ("*.mp3" matches "A.MP3" and "b.Mp3").
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Whether the file `name` (or the last part of a path) ends in "." and `extension` (given without its
// dot, and holding none), compared without regard to ASCII letter case: "A.MP3" has "mp3", and so
// has ".mp3"; "a.mp3.txt" and "mp3" have not.
bool HasExtension(std::string_view name, std::string_view extension);

} // namespace vantoli::platform
