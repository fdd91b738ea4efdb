#pragma once

#include <string>
#include <string_view>

namespace vantoli::platform
{

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The prefix that a directory's entries are built on: the path without its trailing separators, so
// that entries read prefix + separator + name. A root ("/", "D:\") gives "" or "D:", and its entries
// "/name" or "D:\name", with a single separator.
std::string ListingPrefix(std::string_view dir);

// Whether a name could be one line of a playlist or a set file. Two scans for one character each:
// find_first_of searches the set once per character of the name, and every name of a walk passes here.
inline bool FitsOnOneLine(std::string_view name)
{
    return name.find('\n') == std::string_view::npos && name.find('\r') == std::string_view::npos;
}

} // namespace vantoli::platform
