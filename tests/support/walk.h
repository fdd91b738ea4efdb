#pragma once

#include "generation/candidate_pool.h"
#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <functional>
#include <string>
#include <vector>

namespace vantoli::testing
{

// What the walks of some search directories gave, and what they asked of their lister. A second walk
// into the same outcome goes on from it.
struct WalkOutcome
{
    StringList pool; // in the walk's order
    int directories = 0; // entered, or passed over as ones that cannot be opened
    int pumps = 0;
    bool completed = true;
    StringList walked; // the directories the walk asked to list, in its order
};

// Called at each pass of the event pump with the outcome so far; false stops the walk.
using WalkPump = std::function<bool(const WalkOutcome& sofar)>;

// Walks the search directories in turn for "*.mp3" with the lister into `outcome`, until one walk is
// stopped.
void WalkInto(WalkOutcome& outcome, const StringList& searchDirs, const StringList& excludeDirs,
    platform::DirLister& lister, const WalkPump& pump = {});

// The same from a fresh start.
WalkOutcome WalkWith(const StringList& searchDirs, const StringList& excludeDirs, platform::DirLister& lister,
    const WalkPump& pump = {});

// The same on the system's lister, on the walk's thread.
WalkOutcome Walk(const StringList& searchDirs, const StringList& excludeDirs = {});

// The pool's entries in its order.
StringList PoolEntries(const CandidatePool& pool);

} // namespace vantoli::testing
