/*
 * Cuts, joins and compares paths purely as text, without asking the file system. SplitAtName and
 * ParentOf rest on the same backward scan, so they agree on where the last name begins. Reading
 * accepts either separator on Windows, while ListingPrefix and JoinPath strip and add only the
 * style's own.
 */
#include "platform/path_rules.h"

namespace vantoli::platform
{

namespace
{

// Where the last part of the path begins: after its last separator, or a drive's colon on Windows.
std::size_t nameStart(std::string_view path, PathStyle style)
{
    for (std::size_t at = path.size(); at > 0; --at) {
        const char c = path[at - 1];
        if (IsPathSeparator(c, style) || (style == PathStyle::Windows && c == ':')) {
            return at;
        }
    }
    return 0;
}

} // namespace

std::string ListingPrefix(std::string_view dir, PathStyle style)
{
    while (!dir.empty() && dir.back() == OwnSeparator(style)) {
        dir.remove_suffix(1);
    }
    return std::string(dir);
}

std::string JoinPath(std::string_view dir, std::string_view name, PathStyle style)
{
    std::string joined(dir);
    if (joined.empty() || joined.back() != OwnSeparator(style)) {
        joined.push_back(OwnSeparator(style));
    }
    joined.append(name);
    return joined;
}

PathParts SplitAtName(std::string_view path, PathStyle style)
{
    const std::size_t start = nameStart(path, style);
    return {path.substr(0, start), path.substr(start)};
}

std::string_view ParentOf(std::string_view path, PathStyle style)
{
    const std::size_t start = nameStart(path, style);
    if (start == 0) {
        return {};
    }
    const std::size_t separator = start - 1;
    // The cut character stays where dropping it would change the folder meant: "C:\x" has its
    // separator at 2 behind a colon, so "C:\" is kept, while "C:\a\b" gives "C:\a".
    const bool driveColon = style == PathStyle::Windows && path[separator] == ':';
    const bool driveRoot = style == PathStyle::Windows && separator == 2 && path[1] == ':';
    const bool posixRoot = style == PathStyle::Posix && separator == 0;
    return path.substr(0, driveColon || driveRoot || posixRoot ? start : separator);
}

bool LiesBelow(std::string_view path, std::string_view dir, PathStyle style)
{
    if (path.size() <= dir.size() || path.substr(0, dir.size()) != dir) {
        return false;
    }
    // The size check above guarantees that path[dir.size()] exists; testing it keeps "/music2"
    // from counting as below "/music".
    return (!dir.empty() && IsPathSeparator(dir.back(), style)) || IsPathSeparator(path[dir.size()], style);
}

} // namespace vantoli::platform
