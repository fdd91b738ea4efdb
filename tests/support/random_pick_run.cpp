/*
 * Drives one RandomPick from its inputs to a finished outcome, wiring the hooks, the lister, the
 * random source and the walk's callbacks together.
 */
#include "support/random_pick_run.h"
#include "generation/budget.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "platform/random_source.h"

namespace vantoli::testing
{

RandomPickOutcome RunRandomPick(const StringList& searchDirs, const std::string& budgetText,
    std::function<bool()> pumpEvents, std::function<void()> beforeFill, const StringList& excludeDirs,
    unsigned listingThreads)
{
    RandomPickOutcome outcome;
    PickHooks hooks;
    hooks.walkOver = std::move(beforeFill);
    // Parsed when the run calls the hook, so it sees the caller's string as it is at that moment.
    hooks.budgetMegabytes = [&budgetText] { return ParseBudgetText(budgetText); };
    hooks.sizeOf = platform::ReadableFileLength;

    PickRun run;
    run.searchDirs = searchDirs;
    run.excludeDirs = excludeDirs;
    platform::SeededRandom random(20261222);
    const auto lister = MakeWalkLister(run.excludeDirs, listingThreads);
    // Calling an empty std::function throws, so a missing pump becomes one that lets the walk go
    // on.
    WalkCallbacks observer(
        [&outcome] { ++outcome.directories; }, pumpEvents ? std::move(pumpEvents) : [] { return true; });
    outcome.completed = RandomPick(run, observer, hooks, random, *lister);
    outcome.playlist = std::move(run.playlist);
    outcome.total = run.total;
    return outcome;
}

} // namespace vantoli::testing
