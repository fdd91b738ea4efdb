#pragma once

#include "generation/candidate_pool.h"
#include "generation/playlist_fill.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantoli
{

// The threads worth sizing files with on this machine: its usable cores, and only the caller's on two.
unsigned SizingThreads();

// The length `sizeOf` gives for each path, in the paths' order, read on `threads` threads at once
// (the caller's included): opening a file waits on the kernel, which serves several at a time.
std::vector<std::optional<std::uint64_t>> ReadFileLengths(
    const std::vector<std::string_view>& paths, const FileSizer& sizeOf, unsigned threads);

// The sizer of a fill from `pool`: a fill of a few draws sizes each drawn file alone; one that has
// drawn a 64th of the pool (at least 64 files) is likely to draw much of it, and has every file
// still in the pool sized at once on `threads` threads, in the pool's order, which is the walk's: a
// folder's files one after the other, where the draws jump about the disk. `sizeOf` reads one file's
// length and is called from those threads at once. The pool must outlive the sizer; it is looked at
// from the first draw on.
class ReadAheadSizer
{
public:
    ReadAheadSizer(const CandidatePool& pool, FileSizer sizeOf, unsigned threads);
    // On SizingThreads() threads.
    ReadAheadSizer(const CandidatePool& pool, FileSizer sizeOf);

    std::optional<std::uint64_t> operator()(const std::string& path);

private:
    static constexpr std::size_t kShareOfPool = 64;
    static constexpr std::size_t kLeastDraws = 64;

    const CandidatePool& m_pool;
    const FileSizer m_sizeOf;
    const unsigned m_threads;
    std::size_t m_drawsAlone = 0;
    std::size_t m_drawsBeforeReadAhead = 0; // 0 until the first draw
    std::unordered_map<std::string_view, std::optional<std::uint64_t>> m_readAhead; // views into the pool
};

} // namespace vantoli
