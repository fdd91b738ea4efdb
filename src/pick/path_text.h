#pragma once

#include <string>

namespace vantoli::pick
{

// The last part of a path, after its last "/".
inline std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without its last part; empty for a bare name.
inline std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace vantoli::pick
