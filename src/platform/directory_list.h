#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <optional>
#include <string_view>

namespace vantoli::platform
{

// The chain of directories from the root down to `dir`, each a full path without a trailing
// separator except the root ("/", "D:\"); `dir` itself last. Repeated separators count as one.
StringList AncestorChain(std::string_view dir);

// The subdirectories of `dir` (a trailing separator is allowed), each a full path, ordered by name
// without regard to ASCII letter case; nothing when `dir` cannot be listed. `listing` lends its
// buffers, so that a browser that lists again and again reuses them.
std::optional<StringList> SubdirectoriesByName(DirLister& lister, std::string_view dir, DirListing& listing);

} // namespace vantoli::platform
