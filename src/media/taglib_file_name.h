#pragma once

#include <taglib/tiostream.h>

#include <string>

namespace vantoli::media
{

// The name TagLib opens `path` by: its bytes on Linux, its wide form on Windows, where TagLib would
// read a plain string in the ANSI code page and miss every name that code page cannot hold.
TagLib::FileName TagLibFileName(const std::string& path);

} // namespace vantoli::media
