/*
 * Supplies the logging listers and the comparison that the read-ahead tests share. The log's
 * factory makes listers that record each call and pass it to a system lister of their own, while
 * counters in the log show what is alive or in progress on any thread. The comparison walks a case
 * once on one thread, repeats it in six read-ahead set-ups, and gathers the differences as text.
 */
#include "generation/read_ahead_test_support.h"
#include "generation/walk_lister.h"

#include <algorithm>
#include <thread>

namespace vantoli
{

// It refers to its log without owning it, so the log must outlive each lister made from it. Its
// constructor and destructor keep the count of living listers.
class ListerLog::LoggedLister : public platform::DirLister
{
public:
    explicit LoggedLister(ListerLog& log)
        : m_log(log)
    {
        ++m_log.m_alive;
    }
    ~LoggedLister() override { --m_log.m_alive; }
    LoggedLister(const LoggedLister&) = delete;
    LoggedLister& operator=(const LoggedLister&) = delete;

    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override
    {
        {
            // The lock covers only the logging, not the listing, so that workers can list in
            // parallel. Logging comes before the delay, which lets started() include calls still
            // in progress.
            const std::lock_guard lock(m_log.m_mutex);
            m_log.m_listed.push_back(prefix);
        }
        ++m_log.m_running;
        if (m_log.m_delay.count() != 0) {
            std::this_thread::sleep_for(m_log.m_delay);
        }
        bool listed = false;
        // Only the exact path is refused; directories below it would be listed if asked for.
        if (prefix == m_log.m_refused) {
            // The caller may pass a listing that still holds earlier entries, which must not pass
            // for this directory's.
            out.clear();
        } else {
            listed = m_system.List(prefix, pattern, out);
        }
        --m_log.m_running;
        return listed;
    }

private:
    ListerLog& m_log;
    platform::SystemDirLister m_system;
};

ListerLog::ListerLog(std::chrono::microseconds delay, std::string refused)
    : m_delay(delay)
    , m_refused(std::move(refused))
{ }

ReadAheadLister::ListerFactory ListerLog::factory()
{
    // The function captures this log by pointer and must not be called after the log is gone.
    return [this] { return std::make_unique<LoggedLister>(*this); };
}

StringList ListerLog::listed() const
{
    // The copy is made under the lock because workers may still be appending.
    const std::lock_guard lock(m_mutex);
    return m_listed;
}

std::size_t ListerLog::started() const
{
    const std::lock_guard lock(m_mutex);
    return m_listed.size();
}

namespace
{

// Appends nothing when the two are equal, else the first index that differs. For a, b, c against
// a, x it reports entry 1, sizes 3 and 2, and "b" against "x".
template <typename T> void describe(std::string& report, const char* what, const T& expected, const T& got)
{
    if (expected == got) {
        return;
    }
    report += std::string(what) + " differ";
    const std::size_t common = std::min(expected.size(), got.size());
    std::size_t at = 0;
    while (at < common && expected[at] == got[at]) {
        ++at;
    }
    report += " from entry " + std::to_string(at) + " (" + std::to_string(expected.size()) + " against "
        + std::to_string(got.size()) + ")";
    // When one list is only the beginning of the other there is no pair to quote, and the sizes
    // tell the difference.
    if (at < common) {
        report += ": \"" + std::string(expected[at]) + "\" against \"" + std::string(got[at]) + "\"";
    }
    report += "; ";
}

} // namespace

std::string DifferencesFromSingleThread(const WalkCase& walkCase)
{
    using testing::WalkOutcome;
    using testing::WalkWith;
    // All walks of a case get this same pump, so they must also stop at the same pass. A negative
    // number lets them run to the end.
    const auto pump = [&walkCase](const WalkOutcome& sofar) {
        return walkCase.pumpsBeforeStop < 0 || sofar.pumps <= walkCase.pumpsBeforeStop;
    };
    platform::SystemDirLister single;
    const WalkOutcome expected = WalkWith(walkCase.searchDirs, walkCase.excludeDirs, single, pump);
    std::string report;
    for (const unsigned threads : {2U, 3U, 8U}) {
        for (const bool roomForOne : {false, true}) {
            WalkOutcome outcome;
            if (roomForOne) {
                // The walking thread counts as one of the threads, so 8 threads means 7 workers.
                // The final 1 is the room for listings ahead.
                ReadAheadLister lister(
                    walkCase.excludeDirs, threads - 1, [] { return std::make_unique<platform::SystemDirLister>(); }, 1);
                outcome = WalkWith(walkCase.searchDirs, walkCase.excludeDirs, lister, pump);
            } else {
                // Here the whole thread count is passed, not the number of workers.
                const auto lister = MakeWalkLister(walkCase.excludeDirs, threads);
                outcome = WalkWith(walkCase.searchDirs, walkCase.excludeDirs, *lister, pump);
            }
            std::string differences;
            describe(differences, "pools", expected.pool, outcome.pool);
            if (expected.directories != outcome.directories || expected.pumps != outcome.pumps
                || expected.completed != outcome.completed) {
                differences += "directories " + std::to_string(expected.directories) + " against "
                    + std::to_string(outcome.directories) + ", pumps " + std::to_string(expected.pumps) + " against "
                    + std::to_string(outcome.pumps) + ", completed " + std::to_string(expected.completed) + " against "
                    + std::to_string(outcome.completed) + "; ";
            }
            if (!differences.empty()) {
                report += "seed " + std::to_string(walkCase.seed) + ", " + std::to_string(threads) + " threads"
                    + (roomForOne ? ", one ahead" : "") + ": " + differences + "\n";
            }
        }
    }
    return report;
}

} // namespace vantoli
