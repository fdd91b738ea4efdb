/*
 * Shows a BrowserModel in a list box. Opening a directory changes the model first and then refills
 * the box from it, so list rows and model rows share their numbers, on which highlightedPath() and
 * look() rely.
 */
#include "dir_box.h"
#include "app/control_tables.h"
#include "wide_text.h"

namespace vantoli::win32
{

DirBox::DirBox(HWND listBox)
    : m_box(listBox)
    , m_dirs(m_lister)
{ }

bool DirBox::open(const std::string& dir)
{
    if (!m_dirs.open(dir)) {
        return false;
    }
    fill();
    return true;
}

void DirBox::fill()
{
    // Redrawing is off while the rows are replaced, to avoid flicker; the box is then invalidated
    // to paint once.
    SendMessageW(m_box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_box, LB_RESETCONTENT, 0, 0);
    for (int row = 0; row < static_cast<int>(m_dirs.rowCount()); ++row) {
        const std::wstring shown = Widen(m_dirs.row(row).shown);
        SendMessageW(m_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    // The chain from the root stays in view, however far down the last listing was scrolled.
    SendMessageW(m_box, LB_SETTOPINDEX, 0, 0);
    // LB_RESETCONTENT dropped the selection, so it is set again after the rows are in.
    SendMessageW(m_box, LB_SETCURSEL, static_cast<WPARAM>(m_dirs.openRow()), 0);
    SendMessageW(m_box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_box, nullptr, TRUE);
}

std::string DirBox::highlightedPath() const
{
    const auto row = static_cast<int>(SendMessageW(m_box, LB_GETCURSEL, 0, 0));
    return m_dirs.entry(m_dirs.entryOfRow(row));
}

RowLook DirBox::look(int row, int dpi) const
{
    const BrowserRow shown = m_dirs.row(row);
    return {shown.level * TwipsToPixels(kBrowserIndentTwips, dpi), FolderIcon(shown.openFolder), false};
}

} // namespace vantoli::win32
