#include "generation/candidate_pool.h"

#include <bit>

namespace vantoli
{

void CandidatePool::add(std::string_view path)
{
    m_text.append(path);
    m_ends.push_back(m_text.size());
    ++m_remaining;
    if (m_treeBuilt) {
        // The new node covers (i - lowbit(i), i]: itself plus the present slots before it in that range.
        const std::size_t i = m_ends.size();
        m_tree.push_back(static_cast<std::uint32_t>(1 + prefixCount(i - 1) - prefixCount(i - (i & (~i + 1)))));
    }
}

std::size_t CandidatePool::prefixCount(std::size_t slots) const
{
    std::size_t sum = 0;
    for (std::size_t i = slots; i != 0; i -= i & (~i + 1)) {
        sum += m_tree[i];
    }
    return sum;
}

void CandidatePool::clear()
{
    m_text.clear();
    m_ends.clear();
    m_tree.clear();
    m_remaining = 0;
    m_treeBuilt = false;
}

std::string_view CandidatePool::entry(std::size_t slot) const
{
    const std::size_t begin = slot == 0 ? 0 : m_ends[slot - 1];
    return std::string_view(m_text).substr(begin, m_ends[slot] - begin);
}

void CandidatePool::buildTree() const
{
    // Linear construction: every slot counts 1 (nothing was removed before the first draw), each
    // node adds itself to its parent.
    const std::size_t n = m_ends.size();
    m_tree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_tree[i] += 1;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) {
            m_tree[parent] += m_tree[i];
        }
    }
    m_treeBuilt = true;
}

std::size_t CandidatePool::slotOf(std::size_t k) const
{
    if (!m_treeBuilt) {
        buildTree();
    }
    // Descend the implicit tree for the smallest prefix holding k + 1 present slots.
    const std::size_t n = m_ends.size();
    std::size_t position = 0;
    std::size_t rest = k + 1;
    for (std::size_t step = std::bit_floor(n); step != 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= n && m_tree[next] < rest) {
            position = next;
            rest -= m_tree[next];
        }
    }
    return position; // 0-based slot index of the (position + 1)-th tree node
}

void CandidatePool::removeAt(std::size_t k)
{
    const std::size_t slot = slotOf(k);
    for (std::size_t i = slot + 1; i < m_tree.size(); i += i & (~i + 1)) {
        m_tree[i] -= 1;
    }
    --m_remaining;
}

std::size_t CandidatePool::heldBytes() const
{
    return m_text.capacity() + m_ends.capacity() * sizeof(std::uint64_t) + m_tree.capacity() * sizeof(std::uint32_t);
}

} // namespace vantoli
