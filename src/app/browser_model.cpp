/*
 * Keeps the open directory's chain of ancestors beside its subdirectories and translates indexes
 * into them. open() replaces both lists together. entry() counts ancestors backwards with negative
 * indexes, while row() counts from the top, so a row is its entry shifted by the number of
 * ancestors.
 */
#include "app/browser_model.h"
#include "app/browser_rules.h"
#include "platform/directory_list.h"

#include <optional>

namespace vantoli
{

bool BrowserModel::open(std::string_view dir)
{
    StringList chain = platform::AncestorChain(dir);
    // The new lists stay local until the listing succeeds, so a failure keeps the old pair.
    std::optional<StringList> subdirs = platform::SubdirectoriesByName(m_lister, chain.back(), m_listing);
    if (!subdirs) {
        return false;
    }
    m_ancestors = std::move(chain);
    m_subdirs = std::move(*subdirs);
    return true;
}

std::string BrowserModel::entry(int index) const
{
    const auto ancestors = static_cast<int>(m_ancestors.size());
    if (index < 0 && index >= -ancestors) {
        return m_ancestors[m_ancestors.size() - static_cast<std::size_t>(-index)];
    }
    if (index >= 0 && static_cast<std::size_t>(index) < m_subdirs.size()) {
        return m_subdirs[static_cast<std::size_t>(index)];
    }
    return {};
}

BrowserRow BrowserModel::row(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rowCount()) {
        return {};
    }
    const auto ancestors = static_cast<int>(m_ancestors.size());
    if (row < ancestors) {
        return {ShownName(m_ancestors[static_cast<std::size_t>(row)], row == 0), row, true};
    }
    return {ShownName(m_subdirs[static_cast<std::size_t>(row - ancestors)], false), ancestors, false};
}

int BrowserModel::entryOfRow(int row) const
{
    // With three ancestors, row 2 gives -1 and row 3 gives 0.
    return row < 0 ? -1 : row - static_cast<int>(m_ancestors.size());
}

} // namespace vantoli
