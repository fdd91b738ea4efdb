#include "media/transcode.h"

#include <charconv>
#include <cmath>

namespace vantoli::media
{
namespace
{

struct CodecRule
{
    std::string_view name; // as the option names it, and as ReadTags names a source in it
    Codec codec;
    int defaultKbps, lowestKbps, highestKbps;
    std::string_view extension;
    // The container's bytes beside the audio: headers, and per second the frame or page headers.
    std::uint64_t fixedBytes, bytesPerSecond;
};

constexpr CodecRule kRules[] = {
    {"mp3", Codec::Mp3, 192, 32, 320, ".mp3", 1024, 0},
    {"opus", Codec::Opus, 128, 6, 256, ".opus", 1024, 100},
    {"aac", Codec::Aac, 192, 32, 320, ".m4a", 2048, 200},
};

const CodecRule& RuleOf(Codec codec)
{
    for (const CodecRule& rule : kRules) {
        if (rule.codec == codec) {
            return rule;
        }
    }
    return kRules[0];
}

} // namespace

std::optional<TranscodeTarget> ParseTranscodeTarget(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    for (const CodecRule& rule : kRules) {
        if (rule.name != name) {
            continue;
        }
        if (colon == std::string_view::npos) {
            return TranscodeTarget{rule.codec, rule.defaultKbps};
        }
        const std::string_view digits = text.substr(colon + 1);
        int kbps = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), kbps);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || kbps < rule.lowestKbps
            || kbps > rule.highestKbps) {
            return std::nullopt;
        }
        return TranscodeTarget{rule.codec, kbps};
    }
    return std::nullopt;
}

std::string_view TargetExtension(Codec codec)
{
    return RuleOf(codec).extension;
}

bool NeedsTranscode(const Tags& source, const TranscodeTarget& target)
{
    return source.codec != RuleOf(target.codec).name || source.bitrateKbps > target.kbps;
}

std::uint64_t EstimateBytes(const Tags& source, const TranscodeTarget& target)
{
    if (!source.seconds || *source.seconds <= 0) {
        return 0;
    }
    const CodecRule& rule = RuleOf(target.codec);
    // Encoders pad the start and the end to whole frames; a rate control may overshoot a little.
    const double seconds = *source.seconds + 0.1;
    const double audioBytes = seconds * target.kbps * 1000 / 8 * 1.05;
    // The text tags, at worst in UTF-16, with their frames' headers. A cover is not counted: the
    // tags do not tell its size.
    const std::size_t tagBytes = 2 * (source.artist.size() + source.album.size() + source.title.size()) + 1024;
    return static_cast<std::uint64_t>(std::ceil(audioBytes + seconds * static_cast<double>(rule.bytesPerSecond)))
        + rule.fixedBytes + tagBytes;
}

} // namespace vantoli::media
