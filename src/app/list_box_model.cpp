/*
 * Holds a list's rows and its selected row together, so that the selected row is -1 or a row in
 * the list after each change.
 */
#include "app/list_box_model.h"

namespace vantoli
{

void ListBoxModel::select(int row)
{
    // In a list of three rows, 2 is kept, while 3 gives -1.
    m_selected = row >= 0 && static_cast<std::size_t>(row) < m_items.size() ? row : -1;
}

void ListBoxModel::add(std::string item)
{
    m_items.push_back(std::move(item));
}

void ListBoxModel::removeSelected()
{
    if (m_selected < 0) {
        return;
    }
    m_items.erase(m_items.begin() + m_selected);
    m_selected = -1;
}

void ListBoxModel::assign(StringList items)
{
    m_items = std::move(items);
    m_selected = -1;
}

} // namespace vantoli
