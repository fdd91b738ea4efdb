/*
 * Packs names into one buffer and finds them again by offset; clear() empties the listing for the
 * next directory.
 */
#include "platform/dir_listing.h"

namespace vantoli::platform
{

void DirListing::clear()
{
    id = {};
    names.clear();
    subdirs.clear();
    files.clear();
}

void DirListing::addSubdir(std::string_view name)
{
    // Taken before the append, so it points at the name's first byte: "a" then "bc" get 0 and 2.
    subdirs.push_back(static_cast<std::uint32_t>(names.size()));
    names.append(name).push_back('\0');
}

void DirListing::addFile(std::string_view name)
{
    files.push_back(static_cast<std::uint32_t>(names.size()));
    names.append(name).push_back('\0');
}

} // namespace vantoli::platform
