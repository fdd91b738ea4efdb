#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli
{

// The hidden candidate pool: full paths in the order the walk found them. Paths share one text
// buffer, and drawn entries are taken out through a Fenwick tree of the entries still present, so
// that finding and removing the k-th remaining entry costs O(log n) and keeps the others' order.
class CandidatePool
{
public:
    void add(std::string_view path);
    void clear();

    // The number of entries not taken out yet.
    std::size_t count() const { return m_remaining; }
    // The k-th remaining entry, in pool order; k < count().
    std::string_view item(std::size_t k) const { return entry(slotOf(k)); }
    void removeAt(std::size_t k);

    // The bytes held for the path text and for the bookkeeping, for the memory benchmark.
    std::size_t textBytes() const { return m_text.size(); }
    std::size_t heldBytes() const;

private:
    std::string_view entry(std::size_t slot) const;
    std::size_t slotOf(std::size_t k) const;
    void buildTree() const;
    std::size_t prefixCount(std::size_t slots) const;

    std::string m_text; // every path, back to back
    std::vector<std::uint64_t> m_ends; // where each slot's path ends in m_text
    std::size_t m_remaining = 0;
    // Built on the first draw; until then the pool is only appended to.
    mutable std::vector<std::uint32_t> m_tree;
    mutable bool m_treeBuilt = false;
};

} // namespace vantoli
