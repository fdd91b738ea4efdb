#pragma once

#include "generation/candidate_pool.h"
#include "platform/random_source.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantoli
{

// The length of a drawn file, or nothing when it has vanished or cannot be read.
using FileSizer = std::function<std::optional<std::uint64_t>(const std::string& path)>;

enum class FillRule
{
    FirstMisfit, // the first draw that does not fit ends the fill, as the window does
    Best, // a draw that does not fit is set aside and the fill goes on until the pool is exhausted
};

// Draws from the pool, each draw uniform over what is left, into the end of the playlist while the
// running total stays within the budget (megabytes; nothing takes the misfit path at once). The
// rule says what a draw that does not fit does; a file that fits exactly is taken. A drawn file that
// cannot be sized is dropped from the pool and the fill goes on. Returns the total in bytes; when
// `countedSizes` is given, it receives the size counted for each file added, in playlist order.
std::uint64_t FillPlaylist(CandidatePool& pool, StringList& playlist, std::optional<double> budgetMegabytes,
    platform::RandomSource& random, const FileSizer& sizeOf, FillRule rule = FillRule::FirstMisfit,
    std::vector<std::uint64_t>* countedSizes = nullptr);

} // namespace vantoli
