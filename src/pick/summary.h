#pragma once

#include "generation/playlist_fill.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantoli::pick
{

// What one run did, for the closing line or the JSON object.
struct Summary
{
    std::size_t files = 0;
    std::uint64_t bytes = 0; // with a copy: what the copies and the playlist take on the folder's blocks
    std::uint64_t budgetBytes = 0;
    std::uint64_t seed = 0;
    FillRule fillRule = FillRule::FirstMisfit;
    std::optional<std::string> playlist; // where it was written; nothing for standard output or a failure
    std::optional<std::string> copyTo;
    std::size_t copiedFiles = 0;
};

std::string SummaryLine(const Summary& summary);
std::string SummaryJson(const Summary& summary);

} // namespace vantoli::pick
