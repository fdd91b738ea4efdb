#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli
{

// The hidden candidate pool: full paths in the order the walk found them. Paths are stored back to
// back in large chunks that are never moved, so that a growing pool copies no text and holds the
// window's event pump up for no long copy. Drawn entries are taken out of a bit set of the entries
// still present, with a Fenwick tree over the counts of its 64-bit words kept up to date as paths
// are added, so that finding and removing the k-th remaining entry costs O(log n) and keeps the
// others' order. The tree, one counter per 64 entries, stays in the processor's cache where one per
// entry would not.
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
    std::size_t textBytes() const { return m_textBytes; }
    std::size_t heldBytes() const;

private:
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;
    static constexpr std::size_t kNoSlot = ~std::size_t(0);

    std::string_view entry(std::size_t slot) const;
    std::size_t slotOf(std::size_t k) const;
    std::size_t prefixCount(std::size_t words) const;
    void addToWord(std::size_t word, std::int32_t delta);

    std::vector<std::string> m_chunks; // each filled up to its first capacity, never beyond
    // Where each slot's path ends: its chunk in the high 32 bits, the offset in that chunk in the low.
    std::vector<std::uint64_t> m_ends;
    std::size_t m_textBytes = 0;
    std::size_t m_remaining = 0;
    std::vector<std::uint64_t> m_present; // bit b of word w: slot 64 w + b is not taken out
    // Per word: the present slots in the words (j - lowBit(j), j]; 1-based, m_tree[0] unused.
    std::vector<std::uint32_t> m_tree;
    // The last lookup, since a draw reads an entry and then takes the same one out.
    mutable std::size_t m_lookedUpK = kNoSlot;
    mutable std::size_t m_lookedUpSlot = 0;
};

} // namespace vantoli
