#pragma once

#include "generation/dir_walk.h"
#include "generation/read_ahead_lister.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantoli::testing
{

struct RandomPickOutcome
{
    bool completed = false; // false when the event pump stopped the walk
    StringList playlist; // in draw order
    std::uint64_t total = 0;
    int directories = 0; // entered, or passed over as ones that cannot be opened
};

// One whole pick run as the window makes it: the lister the window walks with, the real file sizes,
// a fixed seed. `pumpEvents` stands for the window's event pump (it may change the tree), and
// `beforeFill` runs once the walk is over, where the run reads the budget text. The lister reads on
// `listingThreads` threads, the walk's own included: by default as many as the window's would.
RandomPickOutcome RunRandomPick(const StringList& searchDirs, const std::string& budgetText,
    std::function<bool()> pumpEvents = {}, std::function<void()> beforeFill = {}, const StringList& excludeDirs = {},
    unsigned listingThreads = ListingThreads());

} // namespace vantoli::testing
