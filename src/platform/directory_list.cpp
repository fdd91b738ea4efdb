/*
 * Models a directory browser's entries on top of a lister. Opening a directory first works out its
 * chain of ancestors, then has the lister fill a listing, turns the subdirectory names into sorted
 * full paths, and only then replaces the stored chain and entries. Lookups by index read those two
 * lists.
 */
#include "platform/directory_list.h"
#include "platform/ascii_case.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <cstddef>

namespace vantoli::platform
{

namespace
{

// Names in the order a person looks for them; names equal but for case keep a fixed order.
bool byName(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII whatever the
        // sign of char.
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

StringList AncestorChain(std::string_view dir)
{
    std::string prefix;
    for (char c : ListingPrefix(dir)) {
        if (c != kPathSeparator || prefix.empty() || prefix.back() != kPathSeparator) {
            prefix.push_back(c);
        }
    }
    // "/usr//lib" is "/usr/lib" by now and yields "/", "/usr", "/usr/lib".
    const std::size_t firstSeparator = prefix.find(kPathSeparator);
    if (firstSeparator == std::string::npos) {
        return {prefix + kPathSeparator};
    }
    StringList chain{prefix.substr(0, firstSeparator + 1)};
    for (std::size_t at = prefix.find(kPathSeparator, firstSeparator + 1); at != std::string::npos;
         at = prefix.find(kPathSeparator, at + 1)) {
        chain.push_back(prefix.substr(0, at));
    }
    // A bare root is in the chain already and must not be added twice.
    if (prefix.size() > firstSeparator + 1) {
        chain.push_back(prefix);
    }
    return chain;
}

bool DirectoryList::open(std::string_view dir)
{
    StringList chain = AncestorChain(dir);
    const std::string prefix = ListingPrefix(chain.back());
    // The empty pattern matches no file name, so only subdirectories are gathered.
    if (!m_lister.List(prefix, std::string_view(), m_listing)) {
        return false;
    }
    StringList subdirs;
    subdirs.reserve(m_listing.subdirs.size());
    for (std::uint32_t offset : m_listing.subdirs) {
        subdirs.push_back(prefix + kPathSeparator + std::string(m_listing.name(offset)));
    }
    std::sort(subdirs.begin(), subdirs.end(), byName);
    m_ancestors = std::move(chain);
    m_subdirs = std::move(subdirs);
    return true;
}

std::string DirectoryList::entry(int index) const
{
    const auto ancestors = static_cast<int>(m_ancestors.size());
    if (index < 0 && index >= -ancestors) {
        // With three ancestors, -1 reads element 2, the open directory, and -3 element 0, the
        // root.
        return m_ancestors[m_ancestors.size() - static_cast<std::size_t>(-index)];
    }
    if (index >= 0 && static_cast<std::size_t>(index) < m_subdirs.size()) {
        return m_subdirs[static_cast<std::size_t>(index)];
    }
    return {};
}

} // namespace vantoli::platform
