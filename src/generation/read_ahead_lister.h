#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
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

// A lister that reads directory listings on worker threads ahead of a walk. Once a directory is
// listed, its subdirectories are wanted, in the walk's order, except those an exclude entry skips and
// those below a directory that is one of its own ancestors. The walk files the subdirectories of each
// directory it takes under their paths; its request for a path takes the listing filed there, waits
// for it while a worker reads it, or else lists the directory itself. So a listing handed out is
// always one of the path asked for, read during this run, and handed out once, whatever order the
// walk asks in. Listings read and not yet taken are held to a fixed number. Workers are joined by the
// destructor, also when the walk was abandoned half-way.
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
    struct ByOrder
    {
        using is_transparent = void;
        bool operator()(const NodePtr& left, const NodePtr& right) const { return less(*left, *right); }
        bool operator()(const Node* left, const NodePtr& right) const { return less(*left, *right); }
        bool operator()(const NodePtr& left, const Node* right) const { return less(*left, *right); }
        static bool less(const Node& left, const Node& right);
    };

    void work(platform::DirLister& lister);
    std::vector<NodePtr> childrenOf(const Node& node, const platform::DirListing& listing) const;
    void want(const std::vector<NodePtr>& children);
    void take(NodePtr node);
    void unfile(const Node& node);
    void drop(Node& node);
    void releaseAhead();
    void releaseAheadLocked();

    const StringList m_excludeDirs;
    const std::size_t m_maxAhead;
    std::unique_ptr<platform::DirLister> m_ownLister;
    std::vector<std::unique_ptr<platform::DirLister>> m_workerListers;
    std::vector<std::thread> m_workers;

    // Who frees a node: nodes are shared, and the last holder to let go frees it. The holders are the
    // walk's index (until the walk takes the node or drops it), the queue (while it is wanted), the
    // worker listing it, its parent's children and m_lastTaken. A node's path, pattern, order and
    // ancestry are set before it is shared and never change. Its state is atomic and moves under
    // m_mutex, except from Ready, where only the walk's thread moves it; its listing and children are
    // written by the thread that lists it before the state says Ready (or, for the walk's own, Taken),
    // and read after that by the walk's thread only.
    std::unordered_map<std::string_view, NodePtr> m_index; // the walk's own: by each node's own path
    NodePtr m_lastTaken; // the walk's own: the directory it took last, for SkipBelow
    std::uint64_t m_trees = 0; // the walk's own: search directories begun, the first part of every order

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_workAvailable; // workers wait here for a wanted directory and room ahead
    std::condition_variable m_listingReady; // the walk waits here for the directory a worker is reading
    bool m_stopping = false;
    std::set<NodePtr, ByOrder> m_queue; // wanted and not yet started, in the walk's order
    std::size_t m_idleWorkers = 0;
    const Node* m_awaited = nullptr;
    std::atomic<std::size_t> m_ahead = 0; // listings being read by workers, or read and not yet taken
};

} // namespace vantoli
