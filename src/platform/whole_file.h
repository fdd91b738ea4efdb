#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoli::platform
{

// Replaces the content of the file at `path` with `content`, whole or not at all: the bytes go to a
// hidden temporary file beside the target (beside the link's target when `path` is a symbolic link),
// are flushed to the disk, take the old file's permissions and are renamed over it. A failure leaves
// the previous file as it was and no temporary file behind. Where the folder is not writable but the
// file is, the file is rewritten in place. An existing target that is not an ordinary file is never
// replaced. False when nothing was written.
bool WriteFileWhole(const std::string& path, std::string_view content);

// The whole content of the ordinary file at `path`; nothing when it cannot be opened, is not an
// ordinary file (a FIFO or device is never waited on) or is too large to hold in memory.
std::optional<std::string> ReadFileWhole(const std::string& path);

// Makes sure `path` is a directory a playlist can be written into, creating it (and its missing
// parents) where it does not exist. False when it exists but is not a directory, or cannot be made.
bool EnsureDirectory(const std::string& path);

} // namespace vantoli::platform
