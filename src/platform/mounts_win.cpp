#include "platform/mounts.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <cwchar>

namespace vantoli::platform
{

// The drive roots ("C:\", "D:\", ...) in letter order. The file system and the volume serial number
// (the device of every DirId on the volume) are asked of local drives only: a network drive that is
// not connected would keep the caller waiting, and an empty card reader must not bring up a dialog.
std::vector<Mount> ReadMounts()
{
    std::vector<Mount> mounts;
    wchar_t roots[4 * 26 + 2];
    const DWORD length = GetLogicalDriveStringsW(sizeof roots / sizeof roots[0], roots);
    if (length == 0 || length >= sizeof roots / sizeof roots[0]) {
        return mounts;
    }
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (const wchar_t* root = roots; *root != L'\0'; root += std::wcslen(root) + 1) {
        Mount mount;
        mount.mountPoint = Narrow(root).value_or(std::string());
        wchar_t fsName[MAX_PATH + 1];
        DWORD serial = 0;
        if (GetDriveTypeW(root) != DRIVE_REMOTE
            && GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, fsName, MAX_PATH + 1)) {
            mount.fsType = Narrow(fsName).value_or(std::string());
            mount.device = serial;
        }
        mounts.push_back(std::move(mount));
    }
    SetErrorMode(oldMode);
    return mounts;
}

} // namespace vantoli::platform
