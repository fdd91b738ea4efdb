#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <string>
#include <string_view>

namespace vantoli::platform
{

// The chain of directories from the root down to `dir`, each a full path without a trailing
// separator except the root ("/", "D:\"); `dir` itself last. Repeated separators count as one.
StringList AncestorChain(std::string_view dir);

// The model of the directory browser: one open directory, its ancestors from the root down to it
// (entries -n .. -1, the open directory being -1) and its subdirectories (entries 0 .. count - 1,
// ordered by name without regard to ASCII letter case), every entry a full path.
class DirectoryList
{
public:
    explicit DirectoryList(DirLister& lister)
        : m_lister(lister)
    { }

    // Opens `dir` (a trailing separator is allowed). False, with nothing changed, when it cannot be
    // listed.
    bool open(std::string_view dir);

    // The open directory; empty until one was opened.
    std::string path() const { return m_ancestors.empty() ? std::string() : m_ancestors.back(); }
    const StringList& ancestors() const { return m_ancestors; }
    const StringList& subdirs() const { return m_subdirs; }
    // The full path of entry `index` (-n .. count - 1); empty outside that range.
    std::string entry(int index) const;

private:
    DirLister& m_lister;
    StringList m_ancestors;
    StringList m_subdirs;
    DirListing m_listing;
};

} // namespace vantoli::platform
