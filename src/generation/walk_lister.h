#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <memory>

namespace vantoli
{

// The lister a pick run walks with. It may read listings ahead of the walk, but never below an
// excluded directory.
std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList& excludeDirs);

} // namespace vantoli
