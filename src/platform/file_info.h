#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantoli::platform
{

// The length of the ordinary file at `path` (links followed), or nothing when there is none there.
std::optional<std::uint64_t> OrdinaryFileLength(const std::string& path);

// The length of the ordinary file at `path` (links followed) when this process can open it for
// reading, else nothing: what a fill may put on a playlist.
std::optional<std::uint64_t> ReadableFileLength(const std::string& path);

// Whether anything at all has the name `path`, a dangling link included.
bool AnyEntryAt(const std::string& path);

// Whether `path` names an ordinary file that a set file may be read from: not a directory, FIFO or
// device (opening those could block), and on Windows not marked hidden or system.
bool IsOrdinaryFile(const std::string& path);

} // namespace vantoli::platform
