/*
 * Gathers what the worker's thread reports into one batch under a mutex, which `take` empties on
 * the window's thread.
 */
#include "app/stick_hand_off.h"

#include <utility>

namespace vantoli
{

template <typename Change> void StickHandOff::hand(Change change)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        change(m_pending);
        wake = !std::exchange(m_woken, true);
    }
    // Called with the lock released, so a wake-up that leads straight to `take` does not find the
    // mutex held.
    if (wake) {
        m_worker.handedOver();
    }
}

void StickHandOff::progress(const StickProgress& progress)
{
    hand([&progress](Batch& pending) { pending.progress = progress; });
}

void StickHandOff::warning(const StickFailure& warning)
{
    hand([&warning](Batch& pending) { pending.warnings.push_back(warning); });
}

void StickHandOff::finished(Result result)
{
    hand([&result](Batch& pending) { pending.result = std::move(result); });
}

StickHandOff::Batch StickHandOff::take()
{
    const std::lock_guard lock(m_mutex);
    // The next hand-over wakes the worker again.
    m_woken = false;
    return std::exchange(m_pending, {});
}

} // namespace vantoli
