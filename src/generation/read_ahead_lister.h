#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vantoli
{

// The number of threads worth listing with on this machine: its usable cores, at most 8 (beyond that
// the kernel's directory locks, not the cores, bound a walk), and only the walk's own on two cores.
unsigned ListingThreads();

// A lister that reads directory listings on worker threads ahead of a walk. Every listing read ahead
// is filed under its directory's path. The walk's request for a path takes the listing filed there,
// waits for it while a worker reads it, or else lists the directory itself: a listing handed out is
// always one of the path asked for, read during this run, and handed out once, whatever order the
// walk asks in. Once a directory is listed, its subdirectories are filed as wanted, the first on top,
// except those an exclude entry skips and those below a directory that is one of its own ancestors.
// Listings read and not yet taken are held to a fixed number. Workers are joined by the destructor,
// also when the walk was abandoned half-way.
class ReadAheadLister : public platform::DirLister
{
public:
    using ListerFactory = std::function<std::unique_ptr<platform::DirLister>()>;
    static constexpr std::size_t kDefaultMaxAhead = 4096;

    // `makeLister` is called once for the walk's own thread and once for each worker, each lister
    // being used by one thread only.
    ReadAheadLister(StringList excludeDirs, unsigned workers, const ListerFactory& makeLister,
        std::size_t maxAhead = kDefaultMaxAhead);
    ~ReadAheadLister() override;
    ReadAheadLister(const ReadAheadLister&) = delete;
    ReadAheadLister& operator=(const ReadAheadLister&) = delete;

    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override;
    void SkipBelow(const std::string& prefix) override;

private:
    struct Ancestry;
    struct Node;
    using NodePtr = std::shared_ptr<Node>;

    void work(platform::DirLister& lister);
    std::vector<NodePtr> childrenOf(const Node& node, const platform::DirListing& listing) const;
    void file(Node& node, std::vector<NodePtr> children);
    void drop(Node& node);
    void takeLast(NodePtr node);
    void releaseAhead();

    const StringList m_excludeDirs;
    const std::size_t m_maxAhead;
    std::unique_ptr<platform::DirLister> m_ownLister;
    std::vector<std::unique_ptr<platform::DirLister>> m_workerListers;
    std::vector<std::thread> m_workers;

    // Who frees a node: nodes are shared, and the last holder to let go frees it. The holders are the
    // index (until the walk takes the node or it is dropped), the queue (until a worker pops it), the
    // worker listing it, its parent's children, and m_lastTaken. A node's path, pattern and ancestry
    // are set before it is filed and never change; everything else of a node, and all that follows
    // here, is guarded by m_mutex. A worker reads its listing into a listing of its own, outside the
    // lock, and moves it into the node under it.
    std::mutex m_mutex;
    std::condition_variable m_workAvailable; // workers wait here for a wanted directory and room ahead
    std::condition_variable m_listingReady; // the walk waits here for the directory a worker is reading
    bool m_stopping = false;
    std::unordered_map<std::string_view, NodePtr> m_index; // by the node's own path: wanted or read, not taken
    std::vector<NodePtr> m_queue; // wanted and not yet started, the walk's next on top (stale ones skipped)
    std::size_t m_ahead = 0; // listings being read by workers, or read and not yet taken
    std::size_t m_idleWorkers = 0;
    const Node* m_awaited = nullptr;
    NodePtr m_lastTaken; // the directory the walk took last, for SkipBelow
};

} // namespace vantoli
