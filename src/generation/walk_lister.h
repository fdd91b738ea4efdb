#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <memory>

namespace vantoli
{

// The lister a pick run walks with: it reads listings ahead of the walk on ListingThreads() threads,
// but never below an excluded directory.
std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList& excludeDirs);

// The same with a given number of threads that list, the walk's own included; 0 or 1 lists on the
// walk's thread alone.
std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList& excludeDirs, unsigned threads);

} // namespace vantoli
