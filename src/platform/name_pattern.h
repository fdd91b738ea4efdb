#pragma once

#include <string_view>

namespace vantoli::platform
{

// A file-name pattern with "*" and "?", compared without regard to ASCII letter case as the file
// systems the program was made for do ("*.mp3" matches "A.MP3" and "b.Mp3").
bool MatchesPattern(std::string_view name, std::string_view pattern);

} // namespace vantoli::platform
