/*
 * Turns a stick's profile, or the window's Custom choices, into the companion's options and into
 * the note shown beside them. ProfileOptions sets up the three fixed profiles itself and leaves
 * Custom to customOptions; ProfileNote does the same with fixed texts and customSummary. Options
 * and texts are written separately, so a change to one needs the matching change in the other.
 * Without the media libraries both sides leave out converting and the artist rules.
 */
#include "app/stick_profiles.h"

#include <algorithm>
#include <iterator>

namespace vantoli
{
namespace
{

using Kind = companion::PlaylistDialect::Kind;
using Format = CustomChoices::Format;

struct ProfileNames
{
    StickProfile profile;
    std::string_view caption;
    std::string_view key;
};
// The captions are for display, but the keys are what StickProfileFromKey looks up: a renamed key
// would no longer match one kept earlier.
constexpr ProfileNames kProfileNames[] = {
    {StickProfile::CarStereo, "Car stereo", "car-stereo"},
    {StickProfile::Phone, "Phone", "phone"},
    {StickProfile::AnyPlayer, "Any player", "any-player"},
    {StickProfile::Custom, "Custom", "custom"},
};

const ProfileNames& namesOf(StickProfile profile)
{
    // Each StickProfile value has its row in the table, so the search finds one. A new value needs
    // a row too, because the result is dereferenced without a test for the end.
    return *std::ranges::find(kProfileNames, profile, &ProfileNames::profile);
}

// Every file type the companion draws.
const StringList kEveryFormat{"mp3", "flac", "ogg", "opus", "m4a", "wav"};

constexpr std::size_t kCarKbps = 192;
constexpr std::size_t kCarPerFolder = 99;

// Null stands for a format that copies files unchanged, and convertsIn rests on that. Otherwise
// the text is the part of the transcode option before the colon.
const char* codecOf(Format format)
{
    switch (format) {
    case Format::Mp3:
        return "mp3";
    case Format::Opus:
        return "opus";
    case Format::Aac:
        return "aac";
    case Format::AsTheyAre:
    case Format::Mp3Only:
        break;
    }
    return nullptr;
}

bool convertsIn(const CustomChoices& custom)
{
    return codecOf(custom.format) != nullptr;
}

companion::PickOptions customOptions(const CustomChoices& custom, bool withMedia)
{
    companion::PickOptions options;
    // A converting format without the media libraries falls back to copying: Opus then draws mp3
    // files and sets no transcode. With the libraries, Opus at 96 kbps draws from every type and
    // sets "opus:96".
    const bool converts = withMedia && convertsIn(custom);
    options.formats
        = custom.format == Format::Mp3Only || (!withMedia && convertsIn(custom)) ? StringList{"mp3"} : kEveryFormat;
    if (converts) {
        options.transcode = std::string(codecOf(custom.format)) + ":" + std::to_string(custom.kbps);
    }
    options.perFolder = custom.perFolder;
    options.asciiNames = custom.asciiNames;
    // The artist rules work from the tags, so without the media libraries they are dropped here
    // even when chosen.
    options.spreadArtists = withMedia && custom.spreadArtists;
    options.maxPerArtist = withMedia ? custom.maxPerArtist : std::nullopt;
    options.albums = custom.albums;
    options.avoidRecent = custom.avoidRecent;
    options.fillRule = custom.fillRule;
    options.dialect.kind = custom.playlist;
    return options;
}

// The Custom choices in a sentence: "Opus at 96 kbps, at most 50 files a folder, an M3U8 playlist."
std::string customSummary(const CustomChoices& custom, bool withMedia)
{
    std::string text;
    // The comma goes in front of a part when there is text already, so the parts below may be left
    // out in any combination.
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (!convertsIn(custom)) {
        add(custom.format == Format::Mp3Only ? "MP3 files only, as they are" : "Every music file as it is");
    } else if (withMedia) {
        add(std::string(custom.format == Format::Mp3 ? "MP3"
                    : custom.format == Format::Opus  ? "Opus"
                                                     : "AAC")
            + " at " + std::to_string(custom.kbps) + " kbps (other files converted)");
    } else {
        // The fallback customOptions makes for a converting format when the media libraries are
        // absent.
        add("MP3 files only, as they are");
    }
    if (custom.perFolder) {
        add("at most " + std::to_string(*custom.perFolder) + " files a folder");
    }
    if (custom.asciiNames) {
        add("names in ASCII");
    }
    if (custom.albums) {
        add("whole albums");
    }
    // Whole albums silence both artist rules here, in line with AvailableChoices, which does not
    // offer them together.
    if (withMedia && custom.spreadArtists && !custom.albums) {
        add("artists spread apart");
    }
    if (withMedia && custom.maxPerArtist && !custom.albums) {
        add("at most " + std::to_string(*custom.maxPerArtist) + " files an artist");
    }
    if (custom.avoidRecent) {
        add("the files of the last " + std::to_string(*custom.avoidRecent) + " runs drawn last");
    }
    add(custom.fillRule == FillRule::Best ? "filled as full as it goes" : "filled until a file does not fit");
    add(custom.playlist == Kind::M3u        ? "an M3U playlist"
            : custom.playlist == Kind::M3u8 ? "an M3U8 playlist"
                                            : "no playlist");
    return text + ".";
}

} // namespace

std::string_view StickProfileCaption(StickProfile profile)
{
    return namesOf(profile).caption;
}

std::string_view StickProfileKey(StickProfile profile)
{
    return namesOf(profile).key;
}

std::optional<StickProfile> StickProfileFromKey(std::string_view key)
{
    const auto* const found = std::ranges::find(kProfileNames, key, &ProfileNames::key);
    // Keys are compared whole and by case: "phone" gives Phone, while "Phone" gives nothing.
    return found == std::end(kProfileNames) ? std::nullopt : std::optional(found->profile);
}

std::optional<KbpsRange> KbpsRangeOf(Format format)
{
    switch (format) {
    case Format::Mp3:
    case Format::Aac:
        return KbpsRange{32, 320};
    case Format::Opus:
        return KbpsRange{6, 256};
    case Format::AsTheyAre:
    case Format::Mp3Only:
        break;
    }
    return std::nullopt;
}

CustomAvailable AvailableChoices(const CustomChoices& custom, bool withMedia)
{
    // The bitrate goes by the format alone, even without the media libraries; it is FormatOffered
    // that holds back the converting formats then.
    return {KbpsRangeOf(custom.format).has_value(), withMedia && !custom.albums};
}

companion::PickOptions ProfileOptions(StickProfile profile, const CustomChoices& custom, bool withMedia)
{
    companion::PickOptions options;
    options.fillRule = FillRule::Best; // a stick is filled as full as its room allows
    switch (profile) {
    case StickProfile::CarStereo:
        // The companion gives every MP3 that lands an ID3v2.3 tag where it has the tag library.
        options.formats = withMedia ? kEveryFormat : StringList{"mp3"};
        if (withMedia) {
            // Gives "mp3:192". ProfileNote states this bitrate and the 99 files a folder in plain
            // text, so the constants and the note must change together.
            options.transcode = "mp3:" + std::to_string(kCarKbps);
        }
        options.perFolder = kCarPerFolder;
        options.asciiNames = true;
        options.dialect.kind = Kind::M3u;
        break;
    case StickProfile::Phone:
        options.formats = kEveryFormat;
        options.dialect.kind = Kind::M3u8;
        break;
    case StickProfile::AnyPlayer:
        options.formats = kEveryFormat;
        options.dialect.kind = Kind::M3u;
        break;
    case StickProfile::Custom:
        // Replaces the whole struct, the fill rule set above included, since Custom brings its
        // own.
        options = customOptions(custom, withMedia);
        break;
    }
    return options;
}

std::string ProfileNote(StickProfile profile, const CustomChoices& custom, bool withMedia)
{
    switch (profile) {
    case StickProfile::CarStereo:
        if (!withMedia) {
            return "This build of Vantoli cannot convert music files or rewrite their tags, so Car stereo takes "
                   "MP3 files only and copies them as they are, at most 99 files a folder, with names in ASCII and "
                   "an M3U playlist.";
        }
        return "MP3 files of at most 192 kbps with ID3v2.3 tags (other files are converted), at most 99 files a "
               "folder, names in ASCII, an M3U playlist.";
    case StickProfile::Phone:
        return "Every music file as it is, with an M3U8 playlist that shows titles and artists.";
    case StickProfile::AnyPlayer:
        return "Every music file as it is, with an M3U playlist.";
    case StickProfile::Custom:
        break;
    }
    std::string note = customSummary(custom, withMedia);
    std::string lost;
    // Gathers the choices that were made but cannot be carried out. Opus with artists spread apart
    // names both converting and the artist rules, with a comma between; when nothing is lost, the
    // note stays as customSummary wrote it.
    if (!withMedia && convertsIn(custom)) {
        lost = "converting (MP3 files are copied as they are)";
    }
    if (!withMedia && (custom.spreadArtists || custom.maxPerArtist)) {
        lost += std::string(lost.empty() ? "" : ", ") + "the artist rules (they need the tags)";
    }
    if (!lost.empty()) {
        note += " This build of Vantoli cannot convert music files or read their tags, so it leaves out " + lost + ".";
    }
    return note;
}

} // namespace vantoli
