#pragma once

#include "generation/playlist_fill.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantoli::companion
{

// What a dry run would do with one file.
struct PlanEntry
{
    std::string source;
    std::string target; // the copy's path inside the folder, or the playlist's entry
    std::uint64_t bytes = 0; // what it would take against the budget
    bool converted = false;
    bool estimated = false; // the bytes are the fill's estimate of the conversion, on the high side
};

// What one run did, for the closing line or the JSON object.
struct Summary
{
    // With a copy, what landed (in a dry run, what would): the files, and what they and the
    // playlist take on the folder's blocks.
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t budgetBytes = 0;
    bool budgetCapped = false; // cut down to the copy folder's free space from a larger --size
    std::uint64_t seed = 0;
    FillRule fillRule = FillRule::FirstMisfit;
    std::optional<std::string> playlist; // where it was written; nothing for standard output or a failure
    std::optional<std::string> copyTo;
    std::size_t copiedFiles = 0;
    std::size_t drawnFiles = 0; // with a copy: drawn in every round, those left out included
    bool dryRun = false;
    std::vector<PlanEntry> plan; // a dry run's
    std::optional<std::uint64_t> freeBytes; // a dry run's: left free on the folder, or of the budget
};

std::string SummaryLine(const Summary& summary);
std::string SummaryJson(const Summary& summary);
// A dry run's plan, one file a line: the bytes it takes, a tab, the target, a tab, the source.
std::string PlanText(const Summary& summary);

} // namespace vantoli::companion
