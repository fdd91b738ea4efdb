#pragma once

#include "owner_draw.h"
#include "platform/string_list.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vantoli::win32
{

// The drive box over an owner-drawn drop-down list: each drive by its letter and volume label, with
// its icon.
class DriveBox
{
public:
    DriveBox(HWND comboBox, StringList drives);

    const StringList& drives() const { return m_drives; }
    // The selected drive's root, empty when none is selected.
    std::string selected() const;
    void select(const std::string& drive);

    RowLook look(int row) const;

private:
    HWND m_box;
    StringList m_drives;
    std::vector<int> m_icons;
};

// What the box shows for a drive: its letter in lower case and a colon, and its label in brackets
// when it has one ("c: [System]").
std::wstring DriveCaption(const std::string& root, const std::wstring& label);

} // namespace vantoli::win32
