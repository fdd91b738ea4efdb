#include "platform/eject.h"

#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <initguid.h>
#include <setupapi.h>
#include <winioctl.h>

#include <optional>
#include <vector>

namespace vantoli::platform
{

namespace
{

// The disk number and type of the storage device behind `path` (a volume "\\.\E:" or a disk's
// interface path), the same for a volume and for the disk that holds it.
std::optional<STORAGE_DEVICE_NUMBER> deviceNumberOf(const wchar_t* path, DWORD& error)
{
    HANDLE device = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return std::nullopt;
    }
    const HandleCloser closer(device);
    STORAGE_DEVICE_NUMBER number{};
    DWORD returned = 0;
    if (!DeviceIoControl(
            device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &returned, nullptr)) {
        error = GetLastError();
        return std::nullopt;
    }
    return number;
}

// The device instance of the disk with that number, among the disks present.
std::optional<DEVINST> diskInstance(const STORAGE_DEVICE_NUMBER& wanted)
{
    HDEVINFO disks
        = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (disks == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const ScopedHandle<SetupDiDestroyDeviceInfoList> owner(disks);
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(disks, nullptr, &GUID_DEVINTERFACE_DISK, index, &interfaceData);
         ++index) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(disks, &interfaceData, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            continue;
        }
        std::vector<SP_DEVICE_INTERFACE_DETAIL_DATA_W> detailSpace(
            size / sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + 1);
        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail = detailSpace.data();
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (!SetupDiGetDeviceInterfaceDetailW(disks, &interfaceData, detail, size, nullptr, &info)) {
            continue;
        }
        DWORD ignored = 0;
        const std::optional<STORAGE_DEVICE_NUMBER> number = deviceNumberOf(detail->DevicePath, ignored);
        if (number && number->DeviceType == wanted.DeviceType && number->DeviceNumber == wanted.DeviceNumber) {
            return info.DevInst;
        }
    }
    return std::nullopt;
}

// The system's safe removal, as "Safely Remove Hardware" asks for it: of the device that holds the
// drive's disk (the USB device, the card reader), which Windows then stops and lets go of.
class SafeRemoval : public DriveEjector
{
public:
    bool available() override { return true; }

    EjectResult eject(const RemovableDrive& drive) override
    {
        EjectResult result;
        const std::optional<std::wstring> letter = Widen(drive.device);
        if (!letter) {
            result.reason = SystemErrorText(ERROR_INVALID_NAME);
            return result;
        }
        DWORD error = ERROR_SUCCESS;
        const std::optional<STORAGE_DEVICE_NUMBER> number = deviceNumberOf((L"\\\\.\\" + *letter).c_str(), error);
        if (!number) {
            result.reason = SystemErrorText(error);
            return result;
        }
        const std::optional<DEVINST> disk = diskInstance(*number);
        DEVINST holder = 0;
        if (!disk || CM_Get_Parent(&holder, *disk, 0) != CR_SUCCESS) {
            result.reason = SystemErrorText(ERROR_NOT_FOUND);
            return result;
        }
        PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
        wchar_t vetoName[MAX_PATH] = {};
        const CONFIGRET outcome = CM_Request_Device_EjectW(holder, &veto, vetoName, MAX_PATH, 0);
        if (outcome == CR_SUCCESS && veto == PNP_VetoTypeUnknown) {
            result.unmounted = true;
            result.poweredOff = true;
        } else if (veto != PNP_VetoTypeUnknown || outcome == CR_REMOVE_VETOED) {
            // Something holds a file or the volume open; the name is the program or device that does.
            result.reason = SystemErrorText(ERROR_DEVICE_IN_USE);
            const std::string holderName = Narrow(vetoName).value_or(std::string());
            if (!holderName.empty()) {
                result.reason += ": " + holderName;
            }
        } else {
            result.reason = "CONFIGRET " + std::to_string(outcome);
        }
        return result;
    }
};

} // namespace

std::unique_ptr<DriveEjector> SystemEjector()
{
    return std::make_unique<SafeRemoval>();
}

} // namespace vantoli::platform
