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

// The Custom profile's choices as the window lists them. Converting needs the media libraries.
struct FormatChoice
{
    CustomChoices::Format format;
    std::string_view caption;
    bool converts;
};
inline constexpr FormatChoice kFormatChoices[] = {
    {CustomChoices::Format::AsTheyAre, "Every music file, as it is", false},
    {CustomChoices::Format::Mp3Only, "MP3 files only, as they are", false},
    {CustomChoices::Format::Mp3, "MP3, converted where needed", true},
    {CustomChoices::Format::Opus, "Opus, converted where needed", true},
    {CustomChoices::Format::Aac, "AAC, converted where needed", true},
};
struct FillRuleChoice
{
    FillRule rule;
    std::string_view caption;
};
inline constexpr FillRuleChoice kFillRuleChoices[] = {
    {FillRule::Best, "As full as it goes"},
    {FillRule::FirstMisfit, "Stop at the first file that does not fit"},
};
struct PlaylistChoice
{
    companion::PlaylistDialect::Kind kind;
    std::string_view caption;
};
inline constexpr PlaylistChoice kPlaylistChoices[] = {
    {companion::PlaylistDialect::Kind::M3u, "M3U"},
    {companion::PlaylistDialect::Kind::M3u8, "M3U8 (UTF-8, with titles)"},
    {companion::PlaylistDialect::Kind::None, "None"},
};

// The bitrates a converting format takes, as the companion accepts them.
struct KbpsRange
{
    std::size_t lowest = 0;
    std::size_t highest = 0;
};
// Nothing for a format that converts nothing.
std::optional<KbpsRange> KbpsRangeOf(CustomChoices::Format format);

// Which of the Custom profile's choices can be made with the others as they are.
struct CustomAvailable
{
    bool kbps = false; // the format converts
    bool artistRules = false; // spread and at most per artist: tags needed, and not with whole albums
};
CustomAvailable AvailableChoices(const CustomChoices& custom, bool withMedia);
// Whether the window offers a format: converting needs the media libraries.
constexpr bool FormatOffered(const FormatChoice& choice, bool withMedia)
{
    return withMedia || !choice.converts;
}

// The companion's options of a profile, before the source, the target, the budget and the seed go
// in. A build without the media libraries converts nothing and reads no tags: what needs them is
// left out, and ProfileNote says so.
companion::PickOptions ProfileOptions(StickProfile profile, const CustomChoices& custom, bool withMedia);

// What the window says beside the profile: what it does to the files, and what this build cannot.
std::string ProfileNote(StickProfile profile, const CustomChoices& custom, bool withMedia);

} // namespace vantoli
