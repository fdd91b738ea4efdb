#pragma once

#include "companion/options.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli
{

// What the stick is for, which decides what is drawn and how it lands.
enum class StickProfile
{
    CarStereo,
    Phone,
    AnyPlayer,
    Custom,
};
inline constexpr StickProfile kStickProfiles[]
    = {StickProfile::CarStereo, StickProfile::Phone, StickProfile::AnyPlayer, StickProfile::Custom};

std::string_view StickProfileCaption(StickProfile profile);
// The profile as the stick's history keeps it.
std::string_view StickProfileKey(StickProfile profile);
std::optional<StickProfile> StickProfileFromKey(std::string_view key);

// The choices of the Custom profile: each one of the companion's options.
struct CustomChoices
{
    enum class Format
    {
        AsTheyAre, // every type the companion draws, copied unchanged
        Mp3Only, // MP3 files only, copied unchanged
        Mp3,
        Opus,
        Aac,
    };
    Format format = Format::AsTheyAre;
    std::size_t kbps = 192; // with Mp3, Opus or Aac
    std::optional<std::size_t> perFolder;
    bool asciiNames = false;
    bool spreadArtists = false;
    std::optional<std::size_t> maxPerArtist;
    bool albums = false;
    std::optional<std::size_t> avoidRecent;
    FillRule fillRule = FillRule::Best;
    companion::PlaylistDialect::Kind playlist = companion::PlaylistDialect::Kind::M3u;
};

// The bitrates a converting format takes, as the companion accepts them.
struct KbpsRange
{
    std::size_t lowest = 0;
    std::size_t highest = 0;
};
// Nothing for a format that converts nothing.
std::optional<KbpsRange> KbpsRangeOf(CustomChoices::Format format);

// The companion's options of a profile, before the source, the target, the budget and the seed go
// in. A build without the media libraries converts nothing and reads no tags: what needs them is
// left out, and ProfileNote says so.
companion::PickOptions ProfileOptions(StickProfile profile, const CustomChoices& custom, bool withMedia);

// What the window says beside the profile: what it does to the files, and what this build cannot.
std::string ProfileNote(StickProfile profile, const CustomChoices& custom, bool withMedia);

} // namespace vantoli
