#include "generation/read_ahead_lister.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <system_error>

namespace vantoli
{

unsigned ListingThreads()
{
    // One worker beside the walk loses more to handing listings over than it gains: measured slower
    // than the walk alone on 100k and 1M files, where two workers are already faster.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 2 ? 1 : std::min(cores, 8U);
}

// A directory of the tree being walked. The thread that lists it fills in the listing and the
// children before it stores Ready; from then on only the walk's thread touches them. Every node is
// owned by its parent's children (the root by the lister) and freed by the walk's thread, except one
// pruned while a worker lists it, which that worker frees.
struct ReadAheadLister::Node
{
    enum class State
    {
        Queued,
        Listing,
        Ready,
        Taken,
    };

    std::string prefix;
    Node* parent = nullptr;
    std::size_t indexInParent = 0;
    std::string order; // sorts as the walk's pre-order: the parent's order, then this index, big-endian
    std::atomic<State> state = State::Queued;
    std::set<Node*, ByOrder>::iterator queuedAt; // valid while queued
    bool queued = false; // guarded by m_mutex, as are dropped and queuedAt
    bool dropped = false;

    bool listed = false;
    platform::DirId id;
    platform::DirListing listing;
    Children children; // the subdirectories that are not excluded, in listing order
    std::size_t passed = 0; // children the walk has gone past
};

bool ReadAheadLister::ByOrder::operator()(const Node* left, const Node* right) const
{
    return left->order < right->order;
}

ReadAheadLister::ReadAheadLister(
    StringList excludeDirs, unsigned workers, const ListerFactory& makeLister, std::size_t maxAhead)
    : m_excludeDirs(std::move(excludeDirs))
    , m_maxAhead(std::max<std::size_t>(maxAhead, 1))
    , m_ownLister(makeLister())
{
    for (unsigned i = 0; i < workers; ++i) {
        m_workerListers.push_back(makeLister());
    }
    for (const std::unique_ptr<platform::DirLister>& lister : m_workerListers) {
        try {
            m_workers.emplace_back([this, &lister = *lister] { work(lister); });
        } catch (const std::system_error&) {
            break; // fewer workers: the walk lists what nobody else does
        }
    }
}

ReadAheadLister::~ReadAheadLister()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workAvailable.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    std::unique_lock lock(m_mutex, std::defer_lock);
    prune(m_root, lock);
}

void ReadAheadLister::work(platform::DirLister& lister)
{
    std::string pattern;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        m_workAvailable.wait(lock, [this] { return m_stopping || (!m_queued.empty() && m_ahead < m_maxAhead); });
        --m_idleWorkers;
        if (m_stopping) {
            return;
        }
        // Publishing one listing and taking the next share one hold of the lock.
        while (!m_stopping && !m_queued.empty() && m_ahead < m_maxAhead) {
            Node* node = *m_queued.begin();
            unqueue(node);
            node->state.store(Node::State::Listing, std::memory_order_relaxed);
            ++m_ahead;
            pattern.assign(m_pattern);
            lock.unlock();

            platform::DirListing listing;
            const bool listed = lister.List(node->prefix, pattern, listing);
            Children children = listed ? childrenOf(*node, listing) : Children{};

            lock.lock();
            if (node->dropped) {
                --m_ahead;
                const std::unique_ptr<Node> orphan(node);
                continue;
            }
            node->id = listing.id;
            node->listed = listed;
            node->listing = std::move(listing);
            if (listed) {
                adopt(node, std::move(children));
            }
            node->state.store(Node::State::Ready, std::memory_order_release);
            if (node == m_awaited) {
                m_listingReady.notify_one();
            }
        }
    }
}

ReadAheadLister::Children ReadAheadLister::childrenOf(const Node& node, const platform::DirListing& listing) const
{
    Children children;
    children.reserve(listing.subdirs.size());
    for (std::uint32_t offset : listing.subdirs) {
        // The same path text the walk builds and compares with the exclude entries.
        std::string prefix = node.prefix + platform::kPathSeparator + std::string(listing.name(offset));
        if (std::find(m_excludeDirs.begin(), m_excludeDirs.end(), prefix) != m_excludeDirs.end()) {
            continue;
        }
        auto child = std::make_unique<Node>();
        child->prefix = std::move(prefix);
        children.push_back(std::move(child));
    }
    return children;
}

bool ReadAheadLister::reachesAncestor(const Node& node) const
{
    for (const Node* above = node.parent; above != nullptr; above = above->parent) {
        if (above->id == node.id) {
            return true;
        }
    }
    return false;
}

void ReadAheadLister::adopt(Node* node, Children&& children)
{
    // A directory that is one of its own ancestors is not entered by the walk; listing below it would
    // never end. Its ancestors cannot be freed meanwhile: that would drop it first, under the lock.
    if (children.empty() || reachesAncestor(*node)) {
        return;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i].get();
        child->parent = node;
        child->indexInParent = i;
        child->order.reserve(node->order.size() + 4);
        child->order.assign(node->order);
        for (int shift = 24; shift >= 0; shift -= 8) {
            child->order.push_back(static_cast<char>((i >> shift) & 0xFF));
        }
        child->queuedAt = m_queued.insert(child).first;
        child->queued = true;
    }
    const std::size_t wakeUps = std::min(children.size(), m_idleWorkers);
    node->children = std::move(children);
    for (std::size_t i = 0; i < wakeUps; ++i) {
        m_workAvailable.notify_one();
    }
}

bool ReadAheadLister::List(const std::string& prefix, std::string_view pattern, platform::DirListing& out)
{
    Node* node = locate(prefix, pattern);
    Node::State state = node->state.load(std::memory_order_acquire);
    if (state == Node::State::Queued) {
        std::unique_lock lock(m_mutex);
        if (node->state.load(std::memory_order_relaxed) == Node::State::Queued) {
            // Nobody has started it: waiting for a worker to get to it would only add a hand-over.
            unqueue(node);
            node->state.store(Node::State::Listing, std::memory_order_relaxed);
            lock.unlock();
            const bool listed = m_ownLister->List(prefix, pattern, out);
            Children children = listed ? childrenOf(*node, out) : Children{};
            lock.lock();
            node->id = out.id;
            node->listed = listed;
            if (listed) {
                adopt(node, std::move(children));
            }
            node->state.store(Node::State::Taken, std::memory_order_relaxed);
            m_current = node;
            return listed;
        }
        state = node->state.load(std::memory_order_relaxed);
    }
    if (state == Node::State::Listing) {
        std::unique_lock lock(m_mutex);
        m_awaited = node;
        m_listingReady.wait(lock, [node] { return node->state.load(std::memory_order_relaxed) == Node::State::Ready; });
        m_awaited = nullptr;
    }
    releaseAhead();
    out = std::move(node->listing);
    node->state.store(Node::State::Taken, std::memory_order_relaxed);
    m_current = node;
    return node->listed;
}

void ReadAheadLister::releaseAhead()
{
    if (m_ahead.fetch_sub(1) == m_maxAhead) {
        // A worker may be waiting for room; taking the lock orders this with its test.
        {
            const std::lock_guard lock(m_mutex);
        }
        m_workAvailable.notify_one();
    }
}

ReadAheadLister::Node* ReadAheadLister::locate(const std::string& prefix, std::string_view pattern)
{
    if (m_root != nullptr && pattern == m_pattern) {
        // The walk goes on in pre-order: the next directory is a child of the last one taken or of one
        // of its ancestors, the first such child it has not gone past.
        for (Node* above = m_current; above != nullptr; above = above->parent) {
            const std::string& parentPrefix = above->prefix;
            if (prefix.size() <= parentPrefix.size() || prefix[parentPrefix.size()] != platform::kPathSeparator
                || prefix.compare(0, parentPrefix.size(), parentPrefix) != 0) {
                continue;
            }
            for (std::size_t i = above->passed; i < above->children.size(); ++i) {
                Node* child = above->children[i].get();
                if (child != nullptr && child->prefix == prefix) {
                    passTo(child);
                    return child;
                }
            }
            break;
        }
    }
    // A new tree: the next search directory, or a walk that went its own way.
    std::unique_lock lock(m_mutex, std::defer_lock);
    prune(m_root, lock);
    m_current = nullptr;
    if (!lock.owns_lock()) {
        lock.lock(); // workers read the pattern
    }
    m_pattern.assign(pattern);
    m_root = std::make_unique<Node>();
    m_root->prefix = prefix;
    return m_root.get();
}

void ReadAheadLister::passTo(Node* node)
{
    // Everything between the last directory taken and this one in pre-order was passed over: the
    // rest of the subtrees the walk has left, and the subtrees of directories it did not enter.
    std::unique_lock lock(m_mutex, std::defer_lock);
    Node* parent = node->parent;
    for (Node* left = m_current; left != parent;) {
        Node* above = left->parent;
        above->passed = left->indexInParent + 1;
        prune(above->children[left->indexInParent], lock);
        left = above;
    }
    for (std::size_t i = parent->passed; i < node->indexInParent; ++i) {
        prune(parent->children[i], lock);
    }
    parent->passed = node->indexInParent;
}

void ReadAheadLister::prune(std::unique_ptr<Node>& slot, std::unique_lock<std::mutex>& lock)
{
    Node* node = slot.get();
    if (node == nullptr) {
        return;
    }
    switch (node->state.load(std::memory_order_acquire)) {
    case Node::State::Queued:
    case Node::State::Listing:
        if (!lock.owns_lock()) {
            lock.lock();
        }
        if (node->state.load(std::memory_order_relaxed) == Node::State::Queued) {
            unqueue(node);
            break;
        }
        if (node->state.load(std::memory_order_relaxed) == Node::State::Listing) {
            node->dropped = true;
            static_cast<void>(slot.release()); // the worker listing it frees it when it is done
            return;
        }
        releaseAheadLocked();
        break;
    case Node::State::Ready:
        if (lock.owns_lock()) {
            releaseAheadLocked();
        } else {
            releaseAhead();
        }
        break;
    case Node::State::Taken:
        break;
    }
    for (std::unique_ptr<Node>& child : node->children) {
        prune(child, lock);
    }
    slot.reset();
}

void ReadAheadLister::releaseAheadLocked()
{
    if (m_ahead.fetch_sub(1) == m_maxAhead) {
        m_workAvailable.notify_one();
    }
}

void ReadAheadLister::unqueue(Node* node)
{
    if (node->queued) { // a search directory's own node never is
        m_queued.erase(node->queuedAt);
        node->queued = false;
    }
}

} // namespace vantoli
