#include "generation/read_ahead_lister.h"
#include "generation/exclusion.h"
#include "platform/path_rules.h"
#include "platform/usable_cores.h"

#include <algorithm>
#include <system_error>

namespace vantoli
{

unsigned ListingThreads()
{
    // One worker beside the walk loses more to handing listings over than it gains: measured slower
    // than the walk alone on 100k and 1M files, where two workers are already faster.
    const unsigned cores = platform::UsableCores();
    return cores <= 2 ? 1 : std::min(cores, 8U);
}

// The identities of the directories a node lies below, nearest first; shared by siblings.
struct ReadAheadLister::Ancestry
{
    platform::DirId id;
    std::shared_ptr<const Ancestry> up;
};

struct ReadAheadLister::Node
{
    enum class State
    {
        Wanted,
        Listing,
        Ready,
        Taken,
        Dropped,
    };

    std::string prefix;
    std::string pattern;
    std::string order; // sorts as the walk's pre-order: the parent's order, then this index, big-endian
    std::shared_ptr<const Ancestry> above;

    std::atomic<State> state = State::Wanted;
    bool listed = false;
    platform::DirListing listing;
    std::vector<NodePtr> children; // the subdirectories wanted once it was listed
};

namespace
{

void AppendBigEndian(std::string& order, std::uint64_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        order.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

} // namespace

bool ReadAheadLister::ByOrder::less(const Node& left, const Node& right)
{
    return left.order < right.order;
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
}

void ReadAheadLister::work(platform::DirLister& lister)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        m_workAvailable.wait(lock, [this] { return m_stopping || (!m_queue.empty() && m_ahead < m_maxAhead); });
        --m_idleWorkers;
        if (m_stopping) {
            return;
        }
        const NodePtr node = *m_queue.begin(); // the walk's next
        m_queue.erase(m_queue.begin());
        node->state.store(Node::State::Listing, std::memory_order_relaxed);
        ++m_ahead;
        lock.unlock();

        platform::DirListing listing;
        const bool listed = lister.List(node->prefix, node->pattern, listing);
        std::vector<NodePtr> children = listed ? childrenOf(*node, listing) : std::vector<NodePtr>{};

        lock.lock();
        if (node->state.load(std::memory_order_relaxed) == Node::State::Dropped) {
            releaseAheadLocked();
            continue;
        }
        node->listed = listed;
        node->listing = std::move(listing);
        node->children = std::move(children);
        want(node->children);
        node->state.store(Node::State::Ready, std::memory_order_release);
        if (node.get() == m_awaited) {
            m_listingReady.notify_one();
        }
    }
}

std::vector<ReadAheadLister::NodePtr> ReadAheadLister::childrenOf(
    const Node& node, const platform::DirListing& listing) const
{
    // A directory that is one of its own ancestors is not entered by the walk; listing below it would
    // never end.
    for (const Ancestry* above = node.above.get(); above != nullptr; above = above->up.get()) {
        if (above->id == listing.id) {
            return {};
        }
    }
    std::vector<NodePtr> children;
    std::shared_ptr<const Ancestry> ancestry;
    for (std::uint32_t offset : listing.subdirs) {
        // The same path text the walk builds and tests against the exclude entries.
        std::string prefix = node.prefix + platform::kPathSeparator + std::string(listing.name(offset));
        if (IsExcluded(m_excludeDirs, prefix)) {
            continue;
        }
        if (ancestry == nullptr) {
            ancestry = std::make_shared<const Ancestry>(Ancestry{listing.id, node.above});
        }
        auto child = std::make_shared<Node>();
        child->prefix = std::move(prefix);
        child->pattern = node.pattern;
        child->order.reserve(node.order.size() + 4);
        child->order.assign(node.order);
        AppendBigEndian(child->order, children.size(), 4);
        child->above = ancestry;
        children.push_back(std::move(child));
    }
    return children;
}

void ReadAheadLister::want(const std::vector<NodePtr>& children)
{
    for (const NodePtr& child : children) {
        m_queue.insert(m_queue.end(), child);
    }
    const std::size_t wakeUps = std::min(children.size(), m_idleWorkers);
    for (std::size_t i = 0; i < wakeUps; ++i) {
        m_workAvailable.notify_one();
    }
}

bool ReadAheadLister::List(const std::string& prefix, std::string_view pattern, platform::DirListing& out)
{
    NodePtr node;
    if (const auto filed = m_index.find(prefix); filed != m_index.end() && filed->second->pattern == pattern) {
        node = std::move(filed->second);
        m_index.erase(filed);
    }
    Node::State state = node == nullptr ? Node::State::Wanted : node->state.load(std::memory_order_acquire);
    if (state == Node::State::Wanted || state == Node::State::Listing) {
        std::unique_lock lock(m_mutex);
        state = node == nullptr ? Node::State::Wanted : node->state.load(std::memory_order_relaxed);
        if (state == Node::State::Wanted) {
            // Nobody has started it: waiting for a worker to get to it would only add a hand-over.
            if (node == nullptr) {
                node = std::make_shared<Node>(); // a search directory, the top of a tree of its own
                node->prefix = prefix;
                node->pattern = pattern;
                AppendBigEndian(node->order, m_trees++, 8);
            } else {
                m_queue.erase(node);
            }
            node->state.store(Node::State::Taken, std::memory_order_relaxed);
            lock.unlock();
            node->listed = m_ownLister->List(prefix, pattern, out);
            std::vector<NodePtr> children = node->listed ? childrenOf(*node, out) : std::vector<NodePtr>{};
            lock.lock();
            node->children = std::move(children);
            want(node->children);
            lock.unlock();
            take(std::move(node));
            return m_lastTaken->listed;
        }
        m_awaited = node.get();
        m_listingReady.wait(
            lock, [&node] { return node->state.load(std::memory_order_relaxed) == Node::State::Ready; });
        m_awaited = nullptr;
    }
    releaseAhead();
    out = std::move(node->listing);
    node->state.store(Node::State::Taken, std::memory_order_relaxed);
    take(std::move(node));
    return m_lastTaken->listed;
}

void ReadAheadLister::take(NodePtr node)
{
    // The children of the directory taken before are the walk's to find in the index by now.
    if (m_lastTaken != nullptr) {
        m_lastTaken->children.clear();
    }
    for (const NodePtr& child : node->children) {
        const auto [at, added] = m_index.try_emplace(child->prefix, child);
        if (!added) {
            // Left over from an earlier search directory's walk: this one is newer.
            drop(*at->second);
            m_index.erase(at);
            m_index.emplace(child->prefix, child);
        }
    }
    m_lastTaken = std::move(node);
}

void ReadAheadLister::SkipBelow(const std::string& prefix)
{
    if (m_lastTaken == nullptr || m_lastTaken->prefix != prefix) {
        return;
    }
    for (const NodePtr& child : m_lastTaken->children) {
        unfile(*child);
        drop(*child);
    }
}

void ReadAheadLister::unfile(const Node& node)
{
    const auto filed = m_index.find(node.prefix);
    if (filed != m_index.end() && filed->second.get() == &node) {
        m_index.erase(filed);
    }
}

void ReadAheadLister::drop(Node& node)
{
    const std::lock_guard lock(m_mutex);
    std::vector<Node*> below = {&node};
    while (!below.empty()) {
        Node* dropped = below.back();
        below.pop_back();
        switch (dropped->state.load(std::memory_order_acquire)) {
        case Node::State::Wanted:
            if (const auto queued = m_queue.find(dropped); queued != m_queue.end()) {
                m_queue.erase(queued);
            }
            break;
        case Node::State::Listing: // the worker reading it gives its room back when it is done
            break;
        case Node::State::Ready:
            dropped->listing = {};
            releaseAheadLocked();
            for (const NodePtr& child : dropped->children) {
                below.push_back(child.get());
            }
            break;
        case Node::State::Taken:
        case Node::State::Dropped:
            continue;
        }
        dropped->state.store(Node::State::Dropped, std::memory_order_relaxed);
    }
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

void ReadAheadLister::releaseAheadLocked()
{
    if (m_ahead.fetch_sub(1) == m_maxAhead) {
        m_workAvailable.notify_one();
    }
}

} // namespace vantoli
