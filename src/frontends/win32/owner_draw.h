#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace vantoli::win32
{

// How a row of an owner-drawn list or combo box is drawn: indented, with a small icon of the shell's
// image list, and its text cut in the middle (a path) or at its end.
struct RowLook
{
    int indent = 0; // pixels
    int icon = -1; // in SmallShellIcons(); -1 for none
    bool pathText = false;
};

// The text of row `row` of a list box or, for a combo box, of its list.
std::wstring RowText(HWND control, int row);

void DrawRow(const DRAWITEMSTRUCT& item, const std::wstring& text, const RowLook& look);

// The shell's small icons, and the ones for folders and drives in it.
HIMAGELIST SmallShellIcons();
int FolderIcon(bool open);
// A drive's icon, asked of the drive itself unless it is a network drive, which could keep the window
// waiting.
int DriveIcon(const std::wstring& root, UINT driveType);

} // namespace vantoli::win32
