#pragma once

#include "platform/string_list.h"

#include <string>

namespace vantoli
{

// A list box as the rules see it: its rows and its selected row (-1: none), kept by the list box's
// own rule. Adding at the end keeps the selected row; removing the selected row, clearing or filling
// it anew leaves none selected.
class ListBoxModel
{
public:
    const StringList& items() const { return m_items; }
    int selected() const { return m_selected; }

    // The user's choice; a row the list does not hold selects none.
    void select(int row);
    void add(std::string item);
    // Later rows move up one place; nothing happens when no row is selected.
    void removeSelected();
    void clear() { assign({}); }
    // Cleared, then each of `items` added.
    void assign(StringList items);

private:
    StringList m_items;
    int m_selected = -1;
};

} // namespace vantoli
