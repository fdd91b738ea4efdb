#pragma once

#include "app/stick_run.h"
#include "app/stick_services.h"

#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace vantoli
{

// What a job on the worker thread hands to the window's thread: the observer's events and, last,
// the run's result. Progress is kept as its latest value only, so that a fast copy cannot flood the
// window; the worker is woken once for everything handed over until the window takes it.
class StickHandOff : public StickObserver
{
public:
    explicit StickHandOff(StickWorker& worker)
        : m_worker(worker)
    { }

    using Result = std::variant<StickPreviewResult, StickFillResult, StickEjectResult>;
    struct Batch
    {
        std::vector<StickFailure> warnings;
        std::optional<StickProgress> progress;
        std::optional<Result> result;
    };

    void progress(const StickProgress& progress) override;
    void warning(const StickFailure& warning) override;
    void finished(Result result);

    // Everything handed over since the last call, on the window's thread.
    Batch take();

private:
    template <typename Change> void hand(Change change);

    StickWorker& m_worker;
    std::mutex m_mutex;
    Batch m_pending;
    bool m_woken = false;
};

} // namespace vantoli
