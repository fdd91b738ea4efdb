#pragma once

#include "platform/string_list.h"

namespace vantoli
{

// The directory set: the directories to search, in walk order, and those left out with everything
// below them.
struct DirectorySet
{
    StringList searchDirs;
    StringList excludeDirs;

    friend bool operator==(const DirectorySet&, const DirectorySet&) = default;
};

} // namespace vantoli
