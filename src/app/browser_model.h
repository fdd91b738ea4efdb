#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantoli
{

// One step of the browser's tree, in twips: 8 pixels at 96 dpi. A front end converts the step, then
// multiplies, so that every step is as wide as the first.
inline constexpr int kBrowserIndentTwips = 120;

// One row of the directory browser as every front end draws it.
struct BrowserRow
{
    std::string shown; // a root as its whole path, any other directory by its own name
    int level = 0; // the steps of kBrowserIndentTwips it is indented: one for each level below the root
    bool openFolder = false; // the open directory and its ancestors; its subdirectories are closed
};

// The directory browser's model: one open directory, its ancestors from the root down to it
// (entries -n .. -1, the open directory being -1) and its subdirectories (entries 0 .. count - 1,
// ordered by name without regard to ASCII letter case), every entry a full path; and the rows that
// show them, the ancestors first.
class BrowserModel
{
public:
    explicit BrowserModel(platform::DirLister& lister)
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

    std::size_t rowCount() const { return m_ancestors.size() + m_subdirs.size(); }
    // Row `row` from the top; an empty row outside the rows.
    BrowserRow row(int row) const;
    // The open directory's row, highlighted as it opens.
    int openRow() const { return static_cast<int>(m_ancestors.size()) - 1; }
    // The entry that row `row` shows; the open directory's (-1) where no row (-1) is highlighted.
    int entryOfRow(int row) const;

private:
    platform::DirLister& m_lister;
    StringList m_ancestors;
    StringList m_subdirs;
    platform::DirListing m_listing;
};

} // namespace vantoli
