/*
 * Draws the rows of owner-drawn list and combo boxes and finds the shell icons shown in them. A
 * row's text is read back from the control by RowText and handed to DrawRow with a RowLook, whose
 * icon is an index into the list SmallShellIcons returns. FolderIcon and DriveIcon get such
 * indexes from the shell, with -1 for no icon, which DrawRow skips.
 */
#include "owner_draw.h"

#include <shellapi.h>

namespace vantoli::win32
{

std::wstring RowText(HWND control, int row)
{
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    const bool combo = lstrcmpiW(className, WC_COMBOBOXW) == 0;
    const auto index = static_cast<WPARAM>(row);
    const auto length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    // An empty row gives 0 and a row that does not exist gives -1; both end as empty text.
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied
        = SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    // The reported length may exceed the real one, so the count copied decides and also drops the
    // terminator.
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void DrawRow(const DRAWITEMSTRUCT& item, const std::wstring& text, const RowLook& look)
{
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The item is -1 when the list is empty or a combo box has no selection: there is only
    // background and focus to draw.
    if (item.itemID == static_cast<UINT>(-1)) {
        if ((item.itemState & ODS_FOCUS) != 0) {
            DrawFocusRect(dc, &item.rcItem);
        }
        return;
    }
    RECT place = item.rcItem;
    place.left += look.indent + 2;
    if (look.icon >= 0) {
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(SmallShellIcons(), &width, &height);
        const int top = place.top + (place.bottom - place.top - height) / 2;
        ImageList_Draw(SmallShellIcons(), look.icon, dc, place.left, top, ILD_TRANSPARENT);
        // With the row at 0, no indent and a 16-pixel icon, the icon starts at 2 and the text at
        // 21.
        place.left += width + 3;
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc,
        GetSysColor(disabled ? COLOR_GRAYTEXT
                : selected   ? COLOR_HIGHLIGHTTEXT
                             : COLOR_WINDOWTEXT));
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (look.pathText ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        DrawFocusRect(dc, &item.rcItem);
    }
}

// The list belongs to the system and is shared, so callers must not destroy it.
HIMAGELIST SmallShellIcons()
{
    static const HIMAGELIST icons = [] {
        SHFILEINFOW info{};
        return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"C:\\", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
            SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    }();
    return icons;
}

int FolderIcon(bool open)
{
    SHFILEINFOW info{};
    const UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0U);
    return SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags) != 0 ? info.iIcon : -1;
}

int DriveIcon(const std::wstring& root, UINT driveType)
{
    SHFILEINFOW info{};
    const UINT flags
        = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (driveType == DRIVE_REMOTE ? SHGFI_USEFILEATTRIBUTES : 0U);
    return SHGetFileInfoW(root.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags) != 0 ? info.iIcon : -1;
}

} // namespace vantoli::win32
