#include "generation/dir_walk.h"
#include "generation/exclusion.h"
#include "platform/path_rules.h"

namespace vantoli
{

DirWalker::DirWalker(
    const StringList& excludeDirs, CandidatePool& pool, WalkObserver& observer, platform::DirLister& lister)
    : m_excludeDirs(excludeDirs)
    , m_pool(pool)
    , m_observer(observer)
    , m_lister(lister)
{ }

bool DirWalker::DirWalk(std::string_view sPattern, const std::string& CurrDir)
{
    m_entered.clear();
    if (IsExcluded(m_excludeDirs, CurrDir)) {
        return true;
    }
    if (CurrDir.empty() || !platform::FitsOnOneLine(CurrDir)) {
        // A blank line of a damaged set file names no directory: it counts as one that cannot be
        // opened, never as the root of the drive. "/" still walks the root. Nor does a path given with
        // a line end in it, whose entries no playlist line could hold.
        m_observer.onDirectory();
        return true;
    }
    return walk(sPattern, CurrDir);
}

bool DirWalker::walk(std::string_view sPattern, const std::string& dir)
{
    m_observer.onDirectory();
    std::string path = platform::ListingPrefix(dir);
    if (m_depth == m_listings.size()) {
        m_listings.emplace_back();
    }
    platform::DirListing& listing = m_listings[m_depth];
    struct Deeper
    {
        std::size_t& depth;
        explicit Deeper(std::size_t& level)
            : depth(++level)
        { }
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    } deeper(m_depth);
    if (!m_lister.List(path, sPattern, listing)) {
        return true; // unreadable or gone: nothing below it counts
    }
    if (!m_entered.insert(listing.id).second) {
        m_lister.SkipBelow(path); // reached again through a link
        return true;
    }
    const std::size_t prefixLength = path.size();
    for (std::uint32_t offset : listing.subdirs) {
        const std::string subdir = path + platform::kPathSeparator + std::string(listing.name(offset));
        if (!m_observer.keepGoing()) {
            return false;
        }
        if (!IsExcluded(m_excludeDirs, subdir) && !walk(sPattern, subdir)) {
            return false;
        }
    }
    // Paths are built by appending to the directory's own, in one buffer reused for every file.
    for (std::uint32_t offset : listing.files) {
        path.resize(prefixLength);
        path.push_back(platform::kPathSeparator);
        path.append(listing.name(offset));
        m_pool.add(path);
    }
    return true;
}

} // namespace vantoli
