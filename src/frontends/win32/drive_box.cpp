/*
 * Fills a combo box with one row per drive, in the order of m_drives. Captions go to the box and
 * icons to m_icons at the same index, so a row number from the box finds both the drive and its
 * icon. The rows are made once, in the constructor.
 */
#include "drive_box.h"
#include "wide_text.h"

#include <algorithm>
#include <cwctype>

namespace vantoli::win32
{

namespace
{

// The volume label, asked only of local drives, without the system's "insert a disk" box for an
// empty one.
std::wstring volumeLabel(const std::wstring& root, UINT driveType)
{
    if (driveType == DRIVE_REMOTE || driveType == DRIVE_NO_ROOT_DIR) {
        return {};
    }
    wchar_t label[MAX_PATH + 1] = {};
    // The error mode belongs to the whole process, so the old one is put back right after the
    // query.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL known = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(oldMode);
    return known ? std::wstring(label) : std::wstring();
}

} // namespace

std::wstring DriveCaption(const std::string& root, const std::wstring& label)
{
    std::wstring caption = Widen(root);
    // A root "C:\" labelled "Music" becomes "c: [Music]"; a root without a colon in second place
    // keeps its full text.
    if (caption.size() >= 2 && caption[1] == L':') {
        caption = {static_cast<wchar_t>(std::towlower(caption[0])), L':'};
    }
    if (!label.empty()) {
        caption += L" [" + label + L"]";
    }
    return caption;
}

DriveBox::DriveBox(HWND comboBox, StringList drives)
    : m_box(comboBox)
    , m_drives(std::move(drives))
{
    for (const std::string& drive : m_drives) {
        const std::wstring root = Widen(drive);
        const UINT driveType = GetDriveTypeW(root.c_str());
        m_icons.push_back(DriveIcon(root, driveType));
        const std::wstring caption = DriveCaption(drive, volumeLabel(root, driveType));
        SendMessageW(m_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    }
}

std::string DriveBox::selected() const
{
    // With nothing selected the box answers CB_ERR, which is -1, and the result is an empty
    // string.
    const auto row = static_cast<int>(SendMessageW(m_box, CB_GETCURSEL, 0, 0));
    return row >= 0 && static_cast<std::size_t>(row) < m_drives.size() ? m_drives[static_cast<std::size_t>(row)]
                                                                       : std::string();
}

void DriveBox::select(const std::string& drive)
{
    // The match is exact, case included. An unknown drive gives -1, which clears the selection.
    const auto found = std::find(m_drives.begin(), m_drives.end(), drive);
    const WPARAM row
        = found == m_drives.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found - m_drives.begin());
    SendMessageW(m_box, CB_SETCURSEL, row, 0);
}

RowLook DriveBox::look(int row) const
{
    // A row outside the list, such as -1, gets icon -1 instead of reading past m_icons.
    const bool known = row >= 0 && static_cast<std::size_t>(row) < m_icons.size();
    return {0, known ? m_icons[static_cast<std::size_t>(row)] : -1, false};
}

} // namespace vantoli::win32
