#include "support/random_pick_run.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "platform/random_source.h"

namespace vantoli::testing
{

RandomPickOutcome RunRandomPick(const StringList& searchDirs, const std::string& budgetText, EventPump pumpEvents,
    std::function<void()> beforeFill, const StringList& excludeDirs, unsigned listingThreads)
{
    RandomPickOutcome outcome;
    PickHooks hooks;
    hooks.setCaption = [&outcome](std::string_view caption) {
        if (caption != kPickEmCaption) {
            ++outcome.spinnerSteps;
        }
    };
    hooks.budgetText = [&beforeFill, &budgetText] {
        if (beforeFill) {
            beforeFill();
        }
        return budgetText;
    };
    hooks.sizeOf = platform::ReadableFileLength;

    PickRun run;
    run.searchDirs = searchDirs;
    run.excludeDirs = excludeDirs;
    int statusStep = 0;
    platform::SeededRandom random(20261222);
    const auto lister = MakeWalkLister(run.excludeDirs, listingThreads);
    SpinnerObserver observer(
        statusStep, hooks.setCaption, pumpEvents ? std::move(pumpEvents) : [] { return true; });
    outcome.completed = RandomPick(run, observer, hooks, random, *lister);
    outcome.playlist = std::move(run.playlist);
    outcome.total = run.total;
    return outcome;
}

} // namespace vantoli::testing
