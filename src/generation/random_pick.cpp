/*
 * Carries one PickRun from directory lists to playlist: its full-path directories steer the walk,
 * the walk fills its pool, and the fill draws from that pool. Nothing here empties the pool or the
 * share ends, so each run needs a new PickRun.
 */
#include "generation/random_pick.h"
#include "platform/full_path.h"

#include <algorithm>

namespace vantoli
{

PickRun NewPickRun(const StringList& searchDirs, const StringList& excludeDirs)
{
    PickRun run;
    run.searchDirs.resize(searchDirs.size());
    std::transform(searchDirs.begin(), searchDirs.end(), run.searchDirs.begin(), platform::FullPath);
    run.excludeDirs.resize(excludeDirs.size());
    std::transform(excludeDirs.begin(), excludeDirs.end(), run.excludeDirs.begin(), platform::FullPath);
    return run;
}

bool CollectCandidates(PickRun& run, WalkObserver& observer, platform::DirLister& lister, std::string_view pattern)
{
    DirWalker walker(run.excludeDirs, run.pool, observer, lister);
    for (const std::string& searchDir : run.searchDirs) {
        if (!walker.DirWalk(pattern, searchDir)) {
            return false;
        }
        // Ends are cumulative: directories adding 3, 0 and 2 files give 3, 3, 5.
        run.shareEnds.push_back(run.pool.count());
    }
    return true;
}

bool RandomPick(PickRun& run, WalkObserver& observer, const PickHooks& hooks, platform::RandomSource& random,
    platform::DirLister& lister)
{
    if (!CollectCandidates(run, observer, lister)) {
        return false;
    }
    if (hooks.walkOver) {
        hooks.walkOver();
    }
    // Unlike walkOver, budgetMegabytes is called untested, so an empty one throws
    // std::bad_function_call.
    run.total = FillPlaylist(run.pool, run.playlist, hooks.budgetMegabytes(), random, hooks.sizeOf);
    return true;
}

} // namespace vantoli
