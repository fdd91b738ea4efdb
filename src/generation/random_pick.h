#pragma once

#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/playlist_fill.h"
#include "platform/dir_listing.h"
#include "platform/random_source.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli
{

inline constexpr std::string_view kMp3Pattern = "*.mp3";

// What a pick run asks of the caller that runs it once the walk is over.
struct PickHooks
{
    // Told first, when the walk is over; may be empty.
    std::function<void()> walkOver;
    // The size budget in megabytes, nothing for none, asked next (a window's user may edit it while
    // the walk yields).
    std::function<std::optional<double>()> budgetMegabytes;
    FileSizer sizeOf;
};

// One pick run's working lists. The directory lists are copies taken when the run starts, so edits
// made while the walk yields are for the next run.
struct PickRun
{
    StringList searchDirs;
    StringList excludeDirs;
    CandidatePool pool; // the hidden candidate pool
    std::vector<std::size_t> shareEnds; // where each search directory's entries end in the pool
    StringList playlist; // in draw order
    std::uint64_t total = 0;
};

// A run on copies of the two lists, taken as it starts. A relative entry is taken from the working
// directory, so that the pool holds full paths; entries are otherwise kept as their text, which the
// exclude test compares.
PickRun NewPickRun(const StringList& searchDirs, const StringList& excludeDirs);

// Walks every search directory in list order for the files matching `pattern` ("*.mp3", as the
// window draws) into the pool. False when the observer stopped the walk.
bool CollectCandidates(
    PickRun& run, WalkObserver& observer, platform::DirLister& lister, std::string_view pattern = kMp3Pattern);

// Collects the candidates, tells the hooks the walk is over, and fills the playlist within the budget
// they give. False when the observer stopped the walk: then no fill took place.
bool RandomPick(PickRun& run, WalkObserver& observer, const PickHooks& hooks, platform::RandomSource& random,
    platform::DirLister& lister);

} // namespace vantoli
