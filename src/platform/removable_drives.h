#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantoli::platform
{

// A stick, card or other removable drive that is mounted and can be filled.
struct RemovableDrive
{
    std::string root; // where its files are: the mount point, or "R:\"
    // As the system names it; on Linux else the mount point's last name, on Windows empty for a
    // volume without a label.
    std::string label;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0; // that this user may still fill
    // The same for the same stick from one mount to the next: the file system's UUID or else the
    // device number ("8:17") on Linux, the volume serial ("1A2B-3C4D") on Windows.
    std::string identity;
    std::string device; // what an eject names: the mounted device ("/dev/sdb1"), or the drive ("R:")

    bool operator==(const RemovableDrive&) const = default;
};

struct DriveSpace
{
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};

// The size and the room left for this user of the file system that holds `root`; nothing when the
// system cannot say (no such folder, no right to look).
std::optional<DriveSpace> SpaceOf(const std::string& root);

// This machine's removable drives and mounted sticks, in mount or letter order, each once. A drive
// whose space cannot be read (no medium, another user's) is left out: nobody here can fill it.
std::vector<RemovableDrive> RemovableDrives();

} // namespace vantoli::platform
