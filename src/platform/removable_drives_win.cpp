#include "platform/removable_drives.h"

#include "platform/mounts.h"
#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace vantoli::platform
{

namespace
{

// No dialog for a card reader without a card, on this thread only: others may want theirs.
class QuietErrors
{
public:
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_old); }
    ~QuietErrors() { SetThreadErrorMode(m_old, nullptr); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    DWORD m_old = 0;
};

// Whether the fixed drive `root` ("E:\") is a disk on the USB bus: many USB disks, and some sticks,
// say they are fixed.
bool onUsbBus(const std::wstring& root)
{
    const std::wstring volume = L"\\\\.\\" + root.substr(0, 2);
    // No access asked: enough for a query of the device's properties, and open to every user.
    HANDLE device
        = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        return false;
    }
    const HandleCloser closer(device);
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // The descriptor's fixed part, then the strings it points into.
    alignas(STORAGE_DEVICE_DESCRIPTOR) unsigned char buffer[1024] = {};
    DWORD returned = 0;
    if (!DeviceIoControl(
            device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer, sizeof buffer, &returned, nullptr)
        || returned < offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(STORAGE_BUS_TYPE)) {
        return false;
    }
    STORAGE_DEVICE_DESCRIPTOR descriptor;
    std::memcpy(&descriptor, buffer, sizeof descriptor);
    return descriptor.BusType == BusTypeUsb;
}

std::string serialText(DWORD serial)
{
    char text[10];
    std::snprintf(text, sizeof text, "%04lX-%04lX", (serial >> 16) & 0xFFFFUL, serial & 0xFFFFUL);
    return text;
}

} // namespace

std::optional<DriveSpace> SpaceOf(const std::string& root)
{
    const std::optional<std::wstring> wideRoot = Widen(root);
    ULARGE_INTEGER freeToCaller{};
    ULARGE_INTEGER total{};
    if (!wideRoot || !GetDiskFreeSpaceExW(wideRoot->c_str(), &freeToCaller, &total, nullptr)) {
        return std::nullopt;
    }
    return DriveSpace{total.QuadPart, freeToCaller.QuadPart};
}

// The drive letters of removable type, and the fixed ones on the USB bus, that hold a volume.
std::vector<RemovableDrive> RemovableDrives()
{
    std::vector<RemovableDrive> drives;
    const QuietErrors quiet;
    for (const Mount& mount : ReadMounts()) {
        const std::optional<std::wstring> root = Widen(mount.mountPoint);
        if (!root || root->size() < 2) {
            continue;
        }
        const UINT type = GetDriveTypeW(root->c_str());
        if (type != DRIVE_REMOVABLE && !(type == DRIVE_FIXED && onUsbBus(*root))) {
            continue;
        }
        wchar_t label[MAX_PATH + 1];
        DWORD serial = 0;
        if (!GetVolumeInformationW(root->c_str(), label, MAX_PATH + 1, &serial, nullptr, nullptr, nullptr, 0)) {
            continue; // no medium in it
        }
        const std::optional<DriveSpace> space = SpaceOf(mount.mountPoint);
        if (!space) {
            continue;
        }
        RemovableDrive drive;
        drive.root = mount.mountPoint;
        drive.label = Narrow(label).value_or(std::string());
        drive.totalBytes = space->totalBytes;
        drive.freeBytes = space->freeBytes;
        drive.identity = serialText(serial);
        drive.device = mount.mountPoint.substr(0, 2);
        drives.push_back(std::move(drive));
    }
    return drives;
}

} // namespace vantoli::platform
