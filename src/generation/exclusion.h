#pragma once

#include "platform/string_list.h"

#include <algorithm>
#include <string_view>

namespace vantoli
{

// Whether a directory is left out of a walk with everything below it: its path equals an exclude
// entry, as text (letter case and trailing separators count).
inline bool IsExcluded(const StringList& excludeDirs, std::string_view dir)
{
    return std::find(excludeDirs.begin(), excludeDirs.end(), dir) != excludeDirs.end();
}

} // namespace vantoli
