#include "generation/random_pick.h"
#include "generation/budget.h"

namespace vantoli
{

bool RandomPick(
    PickRun& run, int& statusStep, const PickHooks& hooks, platform::RandomSource& random, platform::DirLister& lister)
{
    DirWalker walker(run.excludeDirs, run.pool, statusStep, hooks.setCaption, hooks.pumpEvents, lister);
    for (const std::string& searchDir : run.searchDirs) {
        if (!walker.DirWalk(kMp3Pattern, searchDir)) {
            return false;
        }
    }
    hooks.setCaption(kPickEmCaption);
    run.total = FillPlaylist(run.pool, run.playlist, ParseBudgetText(hooks.budgetText()), random, hooks.sizeOf);
    return true;
}

} // namespace vantoli
