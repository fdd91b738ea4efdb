/*
 * Gets the tag's ID3v2.3 form from the media library's Id3v23Tag.
 */
#include "companion/copy_source.h"

#include "media/id3v23_tag.h"

namespace vantoli::companion
{

std::optional<std::string> Id3v23TagOf(const std::string& path, std::uint64_t tagBytes)
{
    return media::Id3v23Tag(path, tagBytes);
}

} // namespace vantoli::companion
