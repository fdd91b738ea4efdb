#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantoli::platform
{

// A path of the core as std::filesystem takes it. On Windows the core's paths are UTF-8, which
// libstdc++ would read byte by byte as Latin-1 from a plain string (its path::string() gives UTF-8
// back); elsewhere they are the file system's own bytes.
inline std::filesystem::path FsPath(std::string_view path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

} // namespace vantoli::platform
