#include "companion/copy_source.h"

namespace vantoli::companion
{

// Without the tag library an MP3 lands with the tag it has.
std::optional<std::string> Id3v23TagOf(const std::string&, std::uint64_t)
{
    return std::nullopt;
}

} // namespace vantoli::companion
