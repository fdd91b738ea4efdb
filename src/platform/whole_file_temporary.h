#pragma once

#include <string>
#include <string_view>

namespace vantoli::platform
{

// The hidden name a whole-file write puts its bytes under before the rename: ".<name>.<16 hex
// digits>" beside the target, in `folder` (empty, or ending in a separator). A long name is cut to
// its first 64 bytes, back to the last ASCII byte so that no character of a multi-byte encoding is
// split, so that the temporary name fits wherever the target's own name does.
std::string TemporaryNameBeside(std::string_view folder, std::string_view name);

// The temporary name of a NewFile: its maker's prefix and this many letters and digits, short so
// that it fits in any folder the file's own name does.
inline constexpr std::size_t kNewFileRandomChars = 6;

} // namespace vantoli::platform
