/*
 * Puts the companion's conversion questions to the media library: a function parses the target
 * text anew and hands the result on with the source's tags or, for a conversion, with the two
 * paths. Apart from IsConversionTarget they dereference the parsed target unchecked, so the text
 * must have passed that test first.
 */
#include "companion/conversion.h"

#include "media/transcode.h"

namespace vantoli::companion
{

bool IsConversionTarget(std::string_view target)
{
    return media::ParseTranscodeTarget(target).has_value();
}

std::string ConvertedExtension(std::string_view target)
{
    return std::string(media::TargetExtension(media::ParseTranscodeTarget(target)->codec));
}

bool NeedsConversion(const std::string& source, std::string_view target)
{
    const std::optional<media::Tags> tags = media::ReadTags(source);
    return !tags || media::NeedsTranscode(*tags, *media::ParseTranscodeTarget(target));
}

std::uint64_t ConvertedEstimate(const std::string& source, std::string_view target)
{
    const std::optional<media::Tags> tags = media::ReadTags(source);
    return tags ? media::EstimateBytes(*tags, *media::ParseTranscodeTarget(target)) : 0;
}

ConversionOutcome Convert(
    const std::string& from, const std::string& to, std::string_view target, const std::atomic<bool>& stop)
{
    const media::TranscodeOutcome outcome = media::Transcode(from, to, *media::ParseTranscodeTarget(target), stop);
    switch (outcome.status) {
    case media::TranscodeOutcome::Status::Done:
        return {ConversionStatus::Done, outcome.message};
    case media::TranscodeOutcome::Status::NotDecoding:
        return {ConversionStatus::NotDecoding, outcome.message};
    // ThisComputer does not come from here: a failure of the computer's resources arrives as
    // Failed too, and IsThisComputersFailure tells it apart by the message.
    case media::TranscodeOutcome::Status::Failed:
        return {ConversionStatus::Failed, outcome.message};
    case media::TranscodeOutcome::Status::Stopped:
        break;
    }
    return {ConversionStatus::Stopped, outcome.message};
}

} // namespace vantoli::companion
