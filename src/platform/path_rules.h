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

// How paths are written. POSIX: "/" between the parts. Windows: "\" or "/" between the parts, and a
// drive letter's colon before them ("C:\Music", "C:Music"); "\" is its own. Every helper below takes
// the style, the platform's by default, so that both are tested on either.
enum class PathStyle
{
    Posix,
    Windows,
};
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The separator the style writes.
constexpr char OwnSeparator(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

// Whether the character separates two parts of a path.
constexpr bool IsPathSeparator(char c, PathStyle style = kNativePathStyle)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// The prefix that a directory's entries are built on: the path without its trailing separators (the
// style's own), so that entries read prefix + separator + name. A root ("/", "D:\") gives "" or "D:",
// and its entries "/name" or "D:\name", with a single separator.
std::string ListingPrefix(std::string_view dir, PathStyle style = kNativePathStyle);

// `name` appended to `dir` with the style's own separator between them, unless `dir` ends in it
// already. The empty prefix of a POSIX root's entries gives "/name", as a listing does.
std::string JoinPath(std::string_view dir, std::string_view name, PathStyle style = kNativePathStyle);

// A path cut after its last separator, or on Windows after a drive's colon: the folder part with
// that separator, and the last part's name. Without a separator the whole path is the name; after a
// trailing one the name is empty.
struct PathParts
{
    std::string_view folder;
    std::string_view name;
};
PathParts SplitAtName(std::string_view path, PathStyle style = kNativePathStyle);

// The last part's name, as SplitAtName cuts it.
inline std::string_view BaseName(std::string_view path, PathStyle style = kNativePathStyle)
{
    return SplitAtName(path, style).name;
}

// The folder that holds the last part: the path before its last separator, with a root kept whole
// ("/x" gives "/", "C:\x" gives "C:\", "C:x" gives "C:"; a root is its own parent). Empty when the
// path has no separator. Text only: repeated separators and "." or ".." parts are left as they are.
std::string_view ParentOf(std::string_view path, PathStyle style = kNativePathStyle);

// Whether `path` lies below the directory `dir`, by text: `path` is longer and begins with `dir`, and
// a separator follows there or `dir` ends in one, as a root does ("/", "C:\"). The empty prefix of a
// POSIX root's entries holds every path that begins with a separator. Letter case counts.
bool LiesBelow(std::string_view path, std::string_view dir, PathStyle style = kNativePathStyle);

// Whether `path` is `dir` itself or lies below it.
inline bool IsOrLiesBelow(std::string_view path, std::string_view dir, PathStyle style = kNativePathStyle)
{
    return path == dir || LiesBelow(path, dir, style);
}

// Whether a name could be one line of a playlist or a set file. Two scans for one character each:
// find_first_of searches the set once per character of the name, and every name of a walk passes here.
inline bool FitsOnOneLine(std::string_view name)
{
    return name.find('\n') == std::string_view::npos && name.find('\r') == std::string_view::npos;
}

} // namespace vantoli::platform
