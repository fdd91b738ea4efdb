#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantoli
{

// The number of threads worth listing with on this machine: its cores, at most 8 (beyond that the
// kernel's directory locks, not the cores, bound a walk), and only the walk's own on two cores.
unsigned ListingThreads();

// A lister that reads directory listings on worker threads ahead of a walk, in the order the walk
// asks for them: once a directory has been listed, its subdirectories are queued (the first on top),
// except those equal to an exclude entry, which are never listed, and those below a directory that
// reached one of its own ancestors again through a link. The walk takes the listings in its own
// order; one it asks for that nobody has started, it lists itself, so it never waits on a queue.
// Listings read and not yet taken are held to a fixed number. A request that is not the next
// directory of the walk's tree starts a new tree (the next search directory); listings the walk went
// past (a directory it did not enter) are dropped. Workers are joined by the destructor, also when
// the walk was abandoned half-way.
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

private:
    struct Node;
    struct ByOrder
    {
        bool operator()(const Node* left, const Node* right) const;
    };
    using Children = std::vector<std::unique_ptr<Node>>;

    void work(platform::DirLister& lister);
    Children childrenOf(const Node& node, const platform::DirListing& listing) const;
    void adopt(Node* node, Children&& children);
    bool reachesAncestor(const Node& node) const;
    Node* locate(const std::string& prefix, std::string_view pattern);
    void passTo(Node* node);
    void prune(std::unique_ptr<Node>& slot, std::unique_lock<std::mutex>& lock);
    void releaseAhead();
    void releaseAheadLocked();
    void unqueue(Node* node);

    const StringList m_excludeDirs;
    const std::size_t m_maxAhead;
    std::unique_ptr<platform::DirLister> m_ownLister;
    std::vector<std::unique_ptr<platform::DirLister>> m_workerListers;
    std::vector<std::thread> m_workers;

    // The walk's own: the tree, and where in it the walk is.
    std::unique_ptr<Node> m_root;
    Node* m_current = nullptr; // the directory the walk took last

    std::mutex m_mutex; // guards what follows, and each node's place in the queue
    std::condition_variable m_workAvailable; // workers wait here for a queued directory and room ahead
    std::condition_variable m_listingReady; // the walk waits here for the directory a worker is listing
    bool m_stopping = false;
    std::string m_pattern; // written by the walk's thread only
    std::set<Node*, ByOrder> m_queued; // listed by nobody yet, the walk's next first
    Node* m_awaited = nullptr;
    std::size_t m_idleWorkers = 0;
    std::atomic<std::size_t> m_ahead = 0; // listings being read by workers, or read and not taken
};

} // namespace vantoli
