#include "companion/track_tags.h"

namespace vantoli::companion
{

// A build without the media libraries refuses the options that need tags; the playlist's #EXTINF
// lines then show file names and no duration.
std::optional<TrackTags> ReadTrackTags(const std::string&)
{
    return std::nullopt;
}

} // namespace vantoli::companion
