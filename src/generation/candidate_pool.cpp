#include "generation/candidate_pool.h"

#include <algorithm>
#include <bit>

namespace vantoli
{

namespace
{

constexpr std::size_t kWordBits = 64;

std::size_t lowBit(std::size_t i)
{
    return i & (~i + 1);
}

// The position of the r-th set bit of `word` (0-based, from the lowest); r < its count of set bits.
unsigned selectBit(std::uint64_t word, unsigned r)
{
    unsigned position = 0;
    for (unsigned half = kWordBits / 2; half != 0; half /= 2) {
        const std::uint64_t low = word & ((std::uint64_t(1) << half) - 1);
        const auto lowCount = static_cast<unsigned>(std::popcount(low));
        if (r < lowCount) {
            word = low;
        } else {
            r -= lowCount;
            word >>= half;
            position += half;
        }
    }
    return position;
}

} // namespace

void CandidatePool::add(std::string_view path)
{
    if (m_chunks.empty() || m_chunks.back().capacity() - m_chunks.back().size() < path.size()) {
        m_chunks.emplace_back().reserve(std::max(kChunkBytes, path.size()));
    }
    std::string& chunk = m_chunks.back();
    chunk.append(path);
    m_ends.push_back((static_cast<std::uint64_t>(m_chunks.size() - 1) << 32) | chunk.size());
    m_textBytes += path.size();

    const std::size_t slot = m_ends.size() - 1;
    const std::size_t word = slot / kWordBits;
    if (word == m_present.size()) {
        // The new word's node covers the words (j - lowBit(j), j], its own still empty. Its
        // ancestors come later, each summing what lies below it then, so that adding a path
        // updates only the last node.
        m_present.push_back(0);
        if (m_tree.empty()) {
            m_tree.push_back(0);
        }
        const std::size_t j = word + 1;
        m_tree.push_back(static_cast<std::uint32_t>(prefixCount(j - 1) - prefixCount(j - lowBit(j))));
    }
    m_present[word] |= std::uint64_t(1) << (slot % kWordBits);
    addToWord(word, 1);
    ++m_remaining;
}

void CandidatePool::clear()
{
    m_chunks.clear();
    m_ends.clear();
    m_present.clear();
    m_tree.clear();
    m_textBytes = 0;
    m_remaining = 0;
    m_lookedUpK = kNoSlot;
}

std::string_view CandidatePool::entry(std::size_t slot) const
{
    const std::uint64_t end = m_ends[slot];
    const std::uint64_t chunk = end >> 32;
    // A path starts where the one before ends, or at the start of its chunk when that one is in an
    // earlier chunk.
    const std::uint64_t before = slot == 0 ? 0 : m_ends[slot - 1];
    const std::size_t begin = (before >> 32) == chunk ? static_cast<std::uint32_t>(before) : 0;
    return std::string_view(m_chunks[chunk]).substr(begin, static_cast<std::uint32_t>(end) - begin);
}

std::size_t CandidatePool::prefixCount(std::size_t words) const
{
    std::size_t sum = 0;
    for (std::size_t j = words; j != 0; j -= lowBit(j)) {
        sum += m_tree[j];
    }
    return sum;
}

void CandidatePool::addToWord(std::size_t word, std::int32_t delta)
{
    for (std::size_t j = word + 1; j < m_tree.size(); j += lowBit(j)) {
        m_tree[j] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_tree[j]) + delta);
    }
}

std::size_t CandidatePool::slotOf(std::size_t k) const
{
    if (k == m_lookedUpK) {
        return m_lookedUpSlot;
    }
    // Descend the tree for the word that holds the (k + 1)-th present slot, then find it in the word.
    const std::size_t words = m_present.size();
    std::size_t position = 0;
    std::size_t rest = k;
    for (std::size_t step = std::bit_floor(words); step != 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= words && m_tree[next] <= rest) {
            position = next;
            rest -= m_tree[next];
        }
    }
    m_lookedUpK = k;
    m_lookedUpSlot = position * kWordBits + selectBit(m_present[position], static_cast<unsigned>(rest));
    return m_lookedUpSlot;
}

void CandidatePool::removeAt(std::size_t k)
{
    const std::size_t slot = slotOf(k);
    m_present[slot / kWordBits] &= ~(std::uint64_t(1) << (slot % kWordBits));
    addToWord(slot / kWordBits, -1);
    --m_remaining;
    m_lookedUpK = kNoSlot;
}

std::size_t CandidatePool::heldBytes() const
{
    std::size_t text = 0;
    for (const std::string& chunk : m_chunks) {
        text += chunk.capacity();
    }
    return text + m_chunks.capacity() * sizeof(std::string) + m_ends.capacity() * sizeof(std::uint64_t)
        + m_present.capacity() * sizeof(std::uint64_t) + m_tree.capacity() * sizeof(std::uint32_t);
}

} // namespace vantoli
