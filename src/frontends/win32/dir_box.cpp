#include "dir_box.h"
#include "wide_text.h"
#include "app/browser_rules.h"
#include "app/control_tables.h"

namespace vantoli::win32
{

namespace
{

// One step of the tree, in twips: 8 pixels at 96 dpi.
constexpr int kIndentTwips = 120;

} // namespace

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
    SendMessageW(m_box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_box, LB_RESETCONTENT, 0, 0);
    const StringList& ancestors = m_dirs.ancestors();
    for (std::size_t level = 0; level < ancestors.size(); ++level) {
        const std::wstring shown = Widen(ShownName(ancestors[level], level == 0));
        SendMessageW(m_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    for (const std::string& subdir : m_dirs.subdirs()) {
        const std::wstring shown = Widen(ShownName(subdir, false));
        SendMessageW(m_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    // The chain from the root stays in view, however far down the last listing was scrolled.
    SendMessageW(m_box, LB_SETTOPINDEX, 0, 0);
    SendMessageW(m_box, LB_SETCURSEL, ancestors.size() - 1, 0);
    SendMessageW(m_box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_box, nullptr, TRUE);
}

std::string DirBox::highlightedPath() const
{
    const auto row = static_cast<int>(SendMessageW(m_box, LB_GETCURSEL, 0, 0));
    const int ancestors = static_cast<int>(m_dirs.ancestors().size());
    return m_dirs.entry(row < 0 ? -1 : row - ancestors);
}

RowLook DirBox::look(int row, int dpi) const
{
    const int ancestors = static_cast<int>(m_dirs.ancestors().size());
    const bool isAncestor = row < ancestors;
    const int depth = isAncestor ? row : ancestors;
    return {depth * TwipsToPixels(kIndentTwips, dpi), FolderIcon(isAncestor), false};
}

} // namespace vantoli::win32
