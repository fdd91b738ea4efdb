/*
 * Builds lists of full directory paths from text and from a directory listing. Both public
 * functions start from ListingPrefix, which takes off trailing separators, so they add a separator
 * themselves where one is needed. AncestorChain works on the text alone; SubdirectoriesByName asks
 * the lister and sorts what it reports.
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
        // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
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
    // The root keeps its separator, later cuts drop theirs: "/a//b" becomes "/a/b" and gives "/",
    // "/a", "/a/b". An empty prefix, left from "/", has no separator and gives just "/".
    const std::size_t firstSeparator = prefix.find(kPathSeparator);
    if (firstSeparator == std::string::npos) {
        return {prefix + kPathSeparator};
    }
    StringList chain{prefix.substr(0, firstSeparator + 1)};
    for (std::size_t at = prefix.find(kPathSeparator, firstSeparator + 1); at != std::string::npos;
         at = prefix.find(kPathSeparator, at + 1)) {
        chain.push_back(prefix.substr(0, at));
    }
    if (prefix.size() > firstSeparator + 1) {
        chain.push_back(prefix);
    }
    return chain;
}

std::optional<StringList> SubdirectoriesByName(DirLister& lister, std::string_view dir, DirListing& listing)
{
    const std::string prefix = ListingPrefix(dir);
    if (!lister.List(prefix, std::string_view(), listing)) {
        return std::nullopt;
    }
    StringList subdirs;
    subdirs.reserve(listing.subdirs.size());
    for (std::uint32_t offset : listing.subdirs) {
        subdirs.push_back(prefix + kPathSeparator + std::string(listing.name(offset)));
    }
    // The paths share one prefix, so comparing them whole orders them by name.
    std::sort(subdirs.begin(), subdirs.end(), byName);
    return subdirs;
}

} // namespace vantoli::platform
