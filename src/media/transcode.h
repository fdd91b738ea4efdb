#pragma once

#include "media/tags.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::media
{

enum class Codec
{
    Mp3,
    Opus,
    Aac
};

struct TranscodeTarget
{
    Codec codec;
    int kbps;
};

// "mp3", "opus", "aac", each with an optional ":KBPS" (MP3 32 to 320, Opus 6 to 256, AAC 32 to 320);
// nothing when malformed or out of range. Without KBPS: MP3 192, Opus 128, AAC 192.
std::optional<TranscodeTarget> ParseTranscodeTarget(std::string_view text);

// The extension of a copy in that codec: ".mp3", ".opus", ".m4a".
std::string_view TargetExtension(Codec codec);

// False when the source is already in the target's codec at or below its rate (or at a rate TagLib
// could not tell): such a file is copied as it is.
bool NeedsTranscode(const Tags& source, const TranscodeTarget& target);

// What a copy in the target's codec will take, on the high side: its duration at the target's rate,
// a margin for the container, the encoder's padding and its rate control, and room for the text
// tags. A cover is not counted: the tags do not tell its size. 0 when the source's duration is
// unknown, since then nothing is known but that it might fit.
std::uint64_t EstimateBytes(const Tags& source, const TranscodeTarget& target);

struct TranscodeOutcome
{
    enum class Status
    {
        Done,
        NotDecoding, // the source is not audio, or its demuxer or decoder reports an error before its end
        Failed, // the copy could not be made (the source unreadable, the target's folder full, ...)
        Stopped
    } status;
    std::string message;
};

// Writes a copy of `from` in the target's codec as the new file `to` (which must not exist), with
// the source's artist, album, title, track, year and front cover. `stop` is looked at between
// packets. On anything but Done, nothing is left at `to`. Calls on several threads run side by side.
// FFmpeg's own log is kept off the terminal: what it reports comes back in the message.
TranscodeOutcome Transcode(
    const std::string& from, const std::string& to, const TranscodeTarget& target, const std::atomic<bool>& stop);

} // namespace vantoli::media
