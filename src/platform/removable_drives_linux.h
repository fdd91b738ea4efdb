#pragma once

#include "platform/removable_drives.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantoli::platform
{

// Where the system tells of mounts, block devices and their names; a test points them at fixtures.
struct DriveTablePaths
{
    std::string mountTable = "/proc/self/mountinfo";
    std::string sysfsRoot = "/sys";
    // Where the desktop mounts what it finds plugged in: every mount below one of these is a stick.
    std::vector<std::string> mediaRoots = {"/media", "/run/media"};
    std::string byUuid = "/dev/disk/by-uuid";
    std::string byLabel = "/dev/disk/by-label";
};

using SpaceQuery = std::function<std::optional<DriveSpace>(const std::string& root)>;

// The mounts below the media roots, and those of a disk that the kernel marks removable (of a
// partition, its whole disk), each device once, at its first mount of the whole file system.
std::vector<RemovableDrive> RemovableDrives(const DriveTablePaths& paths, const SpaceQuery& spaceOf);

} // namespace vantoli::platform
