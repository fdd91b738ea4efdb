#pragma once

#include "generation/dir_walk.h"
#include "generation/read_ahead_lister.h"
#include "generation/walk_cases.h"
#include "support/walk.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace vantoli
{

// Makes system listers that log what they list, for any thread: each call, the calls in progress,
// the listers alive. A lister may be slowed down, and may refuse one directory as if it could not be
// opened.
class ListerLog
{
public:
    explicit ListerLog(std::chrono::microseconds delay = {}, std::string refused = {});

    ReadAheadLister::ListerFactory factory();
    StringList listed() const; // every directory listed, in the order the calls began
    std::size_t started() const;
    std::size_t running() const { return m_running; }
    std::size_t alive() const { return m_alive; }

private:
    class LoggedLister;

    const std::chrono::microseconds m_delay;
    const std::string m_refused;
    mutable std::mutex m_mutex;
    StringList m_listed;
    std::atomic<std::size_t> m_running = 0;
    std::atomic<std::size_t> m_alive = 0;
};

// Walks the case on one thread, then with the read-ahead lister on 2, 3 and 8 threads, each with room
// for many listings ahead and for one, and describes where they differ: the pool entry for entry, the
// directories entered, the pump's passes, whether the walk completed. Empty when they agree.
std::string DifferencesFromSingleThread(const WalkCase& walkCase);

} // namespace vantoli
