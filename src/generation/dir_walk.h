#pragma once

#include "generation/candidate_pool.h"
#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace vantoli
{

// What a walk tells, and asks, as it goes.
class WalkObserver
{
public:
    virtual ~WalkObserver() = default;
    // A directory is entered.
    virtual void onDirectory() = 0;
    // Just before each subdirectory is entered: pending events may run; false stops the walk.
    virtual bool keepGoing() = 0;
};

// An observer made of two functions, for a caller that counts what the walk does or stops it.
class WalkCallbacks : public WalkObserver
{
public:
    WalkCallbacks(std::function<void()> directoryEntered, std::function<bool()> keepGoing)
        : m_directoryEntered(std::move(directoryEntered))
        , m_keepGoing(std::move(keepGoing))
    { }

    void onDirectory() override { m_directoryEntered(); }
    bool keepGoing() override { return m_keepGoing(); }

private:
    std::function<void()> m_directoryEntered;
    std::function<bool()> m_keepGoing;
};

// Collects every file matching a pattern below a directory into the candidate pool, post-order:
// a directory's subdirectories first, in listing order, then its own files. Directories equal to an
// exclude entry are skipped with their subtrees; one that cannot be opened is skipped likewise, and so
// are an empty path and one holding a line end; a directory already walked (by device and inode) in
// the same search directory is not entered again.
class DirWalker
{
public:
    DirWalker(const StringList& excludeDirs, CandidatePool& pool, WalkObserver& observer, platform::DirLister& lister);

    // Walks one search directory. False when the observer asked the walk to stop.
    bool DirWalk(std::string_view sPattern, const std::string& CurrDir);

private:
    bool walk(std::string_view sPattern, const std::string& dir);

    struct DirIdHash
    {
        std::size_t operator()(const platform::DirId& id) const noexcept
        {
            return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
        }
    };

    const StringList& m_excludeDirs;
    CandidatePool& m_pool;
    WalkObserver& m_observer;
    platform::DirLister& m_lister;
    std::unordered_set<platform::DirId, DirIdHash> m_entered; // the directories of the current search directory
    // One listing for each depth of the walk, whose buffers serve every directory listed at that depth
    // in turn; a deque, which never moves the ones the walk's outer levels hold.
    std::deque<platform::DirListing> m_listings;
    std::size_t m_depth = 0;
};

} // namespace vantoli
