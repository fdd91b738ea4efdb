/*
 * Fetches a file's tags through media::ReadTags and repacks them as TrackTags.
 */
#include "companion/track_tags.h"

#include "media/tags.h"

namespace vantoli::companion
{

std::optional<TrackTags> ReadTrackTags(const std::string& path)
{
    const std::optional<media::Tags> tags = media::ReadTags(path);
    if (!tags) {
        return std::nullopt;
    }
    // Filled by position, so the order must match TrackTags' fields.
    return TrackTags{tags->artist, tags->album, tags->title, tags->track, tags->seconds};
}

} // namespace vantoli::companion
