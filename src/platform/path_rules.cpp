#include "platform/path_rules.h"

namespace vantoli::platform
{

std::string ListingPrefix(std::string_view dir)
{
    while (!dir.empty() && dir.back() == kPathSeparator) {
        dir.remove_suffix(1);
    }
    return std::string(dir);
}

namespace
{

std::size_t lastSeparator(std::string_view path)
{
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            return i - 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string_view BaseName(std::string_view path)
{
    const std::size_t separator = lastSeparator(path);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view ParentPath(std::string_view path)
{
    const std::size_t separator = lastSeparator(path);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && !IsPathSeparator(path.back())) {
        path.push_back(kPathSeparator);
    }
    return path.append(name);
}

} // namespace vantoli::platform
