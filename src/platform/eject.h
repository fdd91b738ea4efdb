#pragma once

#include "platform/removable_drives.h"

#include <memory>
#include <string>

namespace vantoli::platform
{

struct EjectResult
{
    bool unmounted = false; // nothing holds its file systems any more: it may be pulled out
    bool poweredOff = false; // and the system has let go of the device itself
    // Why it went no further, in the system's own words (udisksctl's error output); may be empty
    // when the system gave none.
    std::string reason;
};

// Ejects a drive, so that it can be pulled out without loss. The window holds one, and a test puts
// one of its own in its place.
class DriveEjector
{
public:
    virtual ~DriveEjector() = default;
    // Whether an eject can be asked for on this machine; where not, the drive is ejected elsewhere
    // (the file manager).
    virtual bool available() = 0;
    virtual EjectResult eject(const RemovableDrive& drive) = 0;
};

// The system's eject: udisks (the udisksctl on PATH) on Linux, safe removal on Windows.
std::unique_ptr<DriveEjector> SystemEjector();

} // namespace vantoli::platform
