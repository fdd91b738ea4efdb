#pragma once

#include "app/browser_model.h"
#include "owner_draw.h"
#include "platform/dir_listing.h"

#include <windows.h>

#include <string>

namespace vantoli::win32
{

// The directory browser over an owner-drawn list box: the open directory's ancestors from the root
// down, indented one step each with open folders, then its subdirectories with closed ones.
class DirBox
{
public:
    explicit DirBox(HWND listBox);

    // Opens `dir` and highlights it; false, with nothing changed, when it cannot be listed.
    bool open(const std::string& dir);
    std::string path() const { return m_dirs.path(); }
    // The highlighted entry's full path: the open directory when nothing is highlighted.
    std::string highlightedPath() const;

    RowLook look(int row, int dpi) const;

private:
    void fill();

    HWND m_box;
    platform::SystemDirLister m_lister;
    BrowserModel m_dirs;
};

} // namespace vantoli::win32
