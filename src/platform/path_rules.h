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

// Whether `c` separates a path's parts: "/" and, on Windows, "\\" as well.
inline bool IsPathSeparator(char c)
{
    return c == '/' || (kPathSeparator == '\\' && c == '\\');
}

// The last part of a path: what follows its last separator (the whole path when it has none).
std::string_view BaseName(std::string_view path);

// The path without its last part and the separator before it; empty when it has no separator.
std::string_view ParentPath(std::string_view path);

// `name` inside the folder `folder`, joined by the platform's separator.
std::string JoinPath(std::string_view folder, std::string_view name);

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
