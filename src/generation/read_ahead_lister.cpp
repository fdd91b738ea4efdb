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

// The identities of the directories a node lies below, nearest first; shared by siblings, never changed.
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
    std::shared_ptr<const Ancestry> above;

    State state = State::Wanted;
    bool listed = false;
    platform::DirListing listing;
    std::vector<NodePtr> children; // filed when it was listed, so that they can be dropped with it
};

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
        const NodePtr node = std::move(m_queue.back());
        m_queue.pop_back();
        if (node->state != Node::State::Wanted) {
            continue; // the walk listed it itself, or dropped it
        }
        node->state = Node::State::Listing;
        ++m_ahead;
        lock.unlock();

        platform::DirListing listing;
        const bool listed = lister.List(node->prefix, node->pattern, listing);
        std::vector<NodePtr> children = listed ? childrenOf(*node, listing) : std::vector<NodePtr>{};

        lock.lock();
        if (node->state == Node::State::Dropped) {
            releaseAhead();
            continue;
        }
        node->listed = listed;
        node->listing = std::move(listing);
        if (listed) {
            file(*node, std::move(children));
        }
        node->state = Node::State::Ready;
        if (node.get() == m_awaited) {
            m_listingReady.notify_one();
        }
    }
}

std::vector<ReadAheadLister::NodePtr> ReadAheadLister::childrenOf(
    const Node& node, const platform::DirListing& listing) const
{
    std::vector<NodePtr> children;
    children.reserve(listing.subdirs.size());
    for (std::uint32_t offset : listing.subdirs) {
        // The same path text the walk builds and tests against the exclude entries.
        std::string prefix = node.prefix + platform::kPathSeparator + std::string(listing.name(offset));
        if (IsExcluded(m_excludeDirs, prefix)) {
            continue;
        }
        auto child = std::make_shared<Node>();
        child->prefix = std::move(prefix);
        child->pattern = node.pattern;
        children.push_back(std::move(child));
    }
    return children;
}

void ReadAheadLister::file(Node& node, std::vector<NodePtr> children)
{
    // A directory that is one of its own ancestors is not entered by the walk; listing below it would
    // never end.
    for (const Ancestry* above = node.above.get(); above != nullptr; above = above->up.get()) {
        if (above->id == node.listing.id) {
            return;
        }
    }
    if (children.empty()) {
        return;
    }
    const auto ancestry = std::make_shared<const Ancestry>(Ancestry{node.listing.id, node.above});
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        (*child)->above = ancestry;
        const auto [at, added] = m_index.try_emplace((*child)->prefix, *child);
        if (!added) {
            // Left over from an earlier search directory's walk: this one is newer.
            const NodePtr older = at->second;
            drop(*older);
            m_index.emplace((*child)->prefix, *child);
        }
        m_queue.push_back(*child);
    }
    const std::size_t wakeUps = std::min(children.size(), m_idleWorkers);
    node.children = std::move(children);
    for (std::size_t i = 0; i < wakeUps; ++i) {
        m_workAvailable.notify_one();
    }
}

bool ReadAheadLister::List(const std::string& prefix, std::string_view pattern, platform::DirListing& out)
{
    std::unique_lock lock(m_mutex);
    NodePtr node;
    if (const auto filed = m_index.find(prefix); filed != m_index.end() && filed->second->pattern == pattern) {
        node = filed->second;
        m_index.erase(filed);
    }
    if (node != nullptr && node->state == Node::State::Listing) {
        m_awaited = node.get();
        m_listingReady.wait(lock, [&node] { return node->state != Node::State::Listing; });
        m_awaited = nullptr;
    }
    if (node != nullptr && node->state == Node::State::Ready) {
        node->state = Node::State::Taken;
        out = std::move(node->listing);
        releaseAhead();
        takeLast(std::move(node));
        return m_lastTaken->listed;
    }
    // Nobody has read it: waiting for a worker to get to it would only add a hand-over.
    if (node == nullptr) {
        node = std::make_shared<Node>(); // a search directory, the top of a tree of its own
        node->prefix = prefix;
        node->pattern = pattern;
    }
    node->state = Node::State::Taken;
    lock.unlock();
    const bool listed = m_ownLister->List(prefix, pattern, out);
    std::vector<NodePtr> children = listed ? childrenOf(*node, out) : std::vector<NodePtr>{};
    lock.lock();
    node->listed = listed;
    node->listing.id = out.id;
    if (listed) {
        file(*node, std::move(children));
    }
    takeLast(std::move(node));
    return listed;
}

void ReadAheadLister::SkipBelow(const std::string& prefix)
{
    const std::lock_guard lock(m_mutex);
    if (m_lastTaken == nullptr || m_lastTaken->prefix != prefix) {
        return;
    }
    for (const NodePtr& child : m_lastTaken->children) {
        drop(*child);
    }
}

void ReadAheadLister::drop(Node& node)
{
    // Only a filed node is dropped: one the walk has taken out of the index is the walk's.
    const auto filed = m_index.find(node.prefix);
    if (filed == m_index.end() || filed->second.get() != &node) {
        return;
    }
    m_index.erase(filed);
    if (node.state == Node::State::Ready) {
        node.listing = {};
        releaseAhead();
        for (const NodePtr& child : node.children) {
            drop(*child);
        }
    }
    node.state = Node::State::Dropped; // a worker still reading it gives its room back when done
}

void ReadAheadLister::takeLast(NodePtr node)
{
    // The children of the directory taken before are filed or gone by now; held on, they would keep
    // their own children, which a stale queue entry may hold, alive too.
    if (m_lastTaken != nullptr) {
        m_lastTaken->children.clear();
    }
    m_lastTaken = std::move(node);
}

void ReadAheadLister::releaseAhead()
{
    if (m_ahead-- == m_maxAhead) {
        m_workAvailable.notify_one(); // a worker may be waiting for room
    }
}

} // namespace vantoli
