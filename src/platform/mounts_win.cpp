#include "platform/mounts.h"

#include <windows.h>

#include <cstring>

namespace vantoli::platform
{

// The drive roots ("C:\", "D:\", ...) in letter order. The file system and the volume serial number
// (the device of every DirId on the volume) are asked of local drives only: a network drive that is
// not connected would keep the caller waiting, and an empty card reader must not bring up a dialog.
std::vector<Mount> ReadMounts()
{
    std::vector<Mount> mounts;
    char roots[4 * 26 + 2];
    const DWORD length = GetLogicalDriveStringsA(sizeof roots, roots);
    if (length == 0 || length >= sizeof roots) {
        return mounts;
    }
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (const char* root = roots; *root != '\0'; root += std::strlen(root) + 1) {
        Mount mount;
        mount.mountPoint = root;
        char fsName[MAX_PATH + 1];
        DWORD serial = 0;
        if (GetDriveTypeA(root) != DRIVE_REMOTE
            && GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, fsName, sizeof fsName)) {
            mount.fsType = fsName;
            mount.device = serial;
        }
        mounts.push_back(std::move(mount));
    }
    SetErrorMode(oldMode);
    return mounts;
}

} // namespace vantoli::platform
