#include "companion/conversion.h"

namespace vantoli::companion
{

// Without the media libraries --transcode is refused as the options are read, so these are never
// reached with a target.
bool IsConversionTarget(std::string_view)
{
    return false;
}

std::string ConvertedExtension(std::string_view)
{
    return {};
}

bool NeedsConversion(const std::string&, std::string_view)
{
    return false;
}

std::uint64_t ConvertedEstimate(const std::string&, std::string_view)
{
    return 0;
}

ConversionOutcome Convert(const std::string&, const std::string&, std::string_view, const std::atomic<bool>&)
{
    return {ConversionStatus::Failed, "this build converts nothing"};
}

} // namespace vantoli::companion
