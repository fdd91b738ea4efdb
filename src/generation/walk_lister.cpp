/*
 * Chooses how the walk lists directories: plainly on its own thread, or through a ReadAheadLister
 * with extra threads.
 */
#include "generation/walk_lister.h"
#include "generation/read_ahead_lister.h"

namespace vantoli
{

std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList& excludeDirs)
{
    return MakeWalkLister(excludeDirs, ListingThreads());
}

std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList& excludeDirs, unsigned threads)
{
    if (threads <= 1) {
        return std::make_unique<platform::SystemDirLister>();
    }
    // The walk's own thread counts as one, so 4 threads means 3 extra.
    return std::make_unique<ReadAheadLister>(
        excludeDirs, threads - 1, [] { return std::make_unique<platform::SystemDirLister>(); });
}

} // namespace vantoli
