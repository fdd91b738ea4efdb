/*
 * Runs DirWalker over search directories and gathers the results in a WalkOutcome. WalkInto does
 * the work: a recorder passes the walker's requests on to the lister, callbacks count directories
 * and pumps, and the pool is copied out at the end.
 */
#include "support/walk.h"
#include "generation/dir_walk.h"
#include "generation/random_pick.h"

namespace vantoli::testing
{

namespace
{

// Records the walk's own requests.
class WalkRecorder : public platform::DirLister
{
public:
    WalkRecorder(platform::DirLister& lister, StringList& walked)
        : m_lister(lister)
        , m_walked(walked)
    { }

    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override
    {
        // Noted before the call, so a directory whose listing fails is recorded too.
        m_walked.push_back(prefix);
        return m_lister.List(prefix, pattern, out);
    }

    void SkipBelow(const std::string& prefix) override { m_lister.SkipBelow(prefix); }

private:
    platform::DirLister& m_lister;
    StringList& m_walked;
};

} // namespace

void WalkInto(WalkOutcome& outcome, const StringList& searchDirs, const StringList& excludeDirs,
    platform::DirLister& lister, const WalkPump& pump)
{
    CandidatePool pool;
    WalkRecorder recorder(lister, outcome.walked);
    WalkCallbacks observer([&outcome] { ++outcome.directories; },
        [&outcome, &pump] {
            // Counted first, so the pump sees its own pass included; the entries of this walk are
            // not in outcome.pool yet.
            ++outcome.pumps;
            return !pump || pump(outcome);
        });
    DirWalker walker(excludeDirs, pool, observer, recorder);
    for (const std::string& dir : searchDirs) {
        if (!walker.DirWalk(kMp3Pattern, dir)) {
            // Nothing here sets this back to true, so a later walk into the same outcome keeps it
            // false.
            outcome.completed = false;
            break;
        }
    }
    // Runs after a stopped walk too, adding what was found so far behind earlier entries.
    const StringList entries = PoolEntries(pool);
    outcome.pool.insert(outcome.pool.end(), entries.begin(), entries.end());
}

WalkOutcome WalkWith(
    const StringList& searchDirs, const StringList& excludeDirs, platform::DirLister& lister, const WalkPump& pump)
{
    WalkOutcome outcome;
    WalkInto(outcome, searchDirs, excludeDirs, lister, pump);
    return outcome;
}

WalkOutcome Walk(const StringList& searchDirs, const StringList& excludeDirs)
{
    platform::SystemDirLister lister;
    return WalkWith(searchDirs, excludeDirs, lister);
}

StringList PoolEntries(const CandidatePool& pool)
{
    StringList entries;
    for (std::size_t i = 0; i < pool.count(); ++i) {
        entries.emplace_back(pool.item(i));
    }
    return entries;
}

} // namespace vantoli::testing
