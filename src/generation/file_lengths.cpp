#include "generation/file_lengths.h"
#include "platform/thread_files.h"
#include "platform/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vantoli
{

unsigned SizingThreads()
{
    // Each opens and closes its files in a table of its own, so that more threads keep gaining where
    // listing stops at the kernel's directory locks; one on two cores, as for listing.
    const unsigned cores = platform::UsableCores();
    return cores <= 2 ? 1 : cores;
}

std::vector<std::optional<std::uint64_t>> ReadFileLengths(
    const std::vector<std::string_view>& paths, const FileSizer& sizeOf, unsigned threads)
{
    std::vector<std::optional<std::uint64_t>> lengths(paths.size());
    // Small batches taken in turn, so that a thread held up by a slow file holds up little.
    static constexpr std::size_t kBatch = 64;
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        std::string path;
        for (std::size_t begin = next.fetch_add(kBatch); begin < paths.size(); begin = next.fetch_add(kBatch)) {
            for (std::size_t i = begin; i < std::min(begin + kBatch, paths.size()); ++i) {
                path.assign(paths[i]);
                lengths[i] = sizeOf(path);
            }
        }
    };
    std::vector<std::thread> workers;
    const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1U) - 1, paths.size() / kBatch);
    for (std::size_t i = 0; i < wanted; ++i) {
        try {
            workers.emplace_back([&work] {
                platform::OwnOpenFileTable();
                work();
            });
        } catch (const std::system_error&) {
            break; // fewer threads: the caller reads what nobody else does
        }
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return lengths;
}

ReadAheadSizer::ReadAheadSizer(const CandidatePool& pool, FileSizer sizeOf, unsigned threads)
    : m_pool(pool)
    , m_sizeOf(std::move(sizeOf))
    , m_threads(threads)
{ }

ReadAheadSizer::ReadAheadSizer(const CandidatePool& pool, FileSizer sizeOf)
    : ReadAheadSizer(pool, std::move(sizeOf), SizingThreads())
{ }

std::optional<std::uint64_t> ReadAheadSizer::operator()(const std::string& path)
{
    if (!m_readAhead.empty()) {
        if (const auto known = m_readAhead.find(path); known != m_readAhead.end()) {
            return known->second;
        }
    }
    if (m_drawsBeforeReadAhead == 0) {
        m_drawsBeforeReadAhead = std::max(kLeastDraws, m_pool.count() / kShareOfPool);
    }
    if (m_threads > 1 && m_readAhead.empty() && ++m_drawsAlone >= m_drawsBeforeReadAhead) {
        std::vector<std::string_view> paths(m_pool.count());
        for (std::size_t k = 0; k < paths.size(); ++k) {
            paths[k] = m_pool.item(k);
        }
        const std::vector<std::optional<std::uint64_t>> lengths = ReadFileLengths(paths, m_sizeOf, m_threads);
        m_readAhead.reserve(paths.size());
        for (std::size_t k = 0; k < paths.size(); ++k) {
            m_readAhead.emplace(paths[k], lengths[k]);
        }
        if (const auto known = m_readAhead.find(path); known != m_readAhead.end()) {
            return known->second;
        }
    }
    return m_sizeOf(path);
}

} // namespace vantoli
