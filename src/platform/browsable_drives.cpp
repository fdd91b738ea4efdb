/*
 * Filters the mount table down to the places a user would browse, and finds which of them holds a
 * given path. The overload without arguments reads the mounts anew on each call and hands them to
 * the one that filters, which works on any list given to it.
 */
#include "platform/browsable_drives.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <array>

namespace vantoli::platform
{

namespace
{

bool isMemoryFileSystem(const std::string& fsType)
{
    return fsType == "tmpfs" || fsType == "ramfs" || fsType == "squashfs";
}

bool isSystemTree(std::string_view mountPoint)
{
    static constexpr std::array<std::string_view, 8> kSystemTrees
        = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib/docker", "/var/lib/containers"};
    // Must come before the search below, where "/run" would rule these out too.
    if (IsOrLiesBelow(mountPoint, "/run/media")) {
        return false; // where removable media are mounted for the user
    }
    return std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
        [mountPoint](std::string_view tree) { return IsOrLiesBelow(mountPoint, tree); });
}

} // namespace

StringList BrowsableDrives(const std::vector<Mount>& mounts)
{
    StringList drives;
    for (const Mount& mount : mounts) {
        // The root stays even on a memory file system or a squashfs image, but a pseudo file
        // system is dropped there as well.
        const bool isRoot = mount.mountPoint.size() == 1 && mount.mountPoint[0] == '/';
        if (mount.mountPoint.empty() || !FitsOnOneLine(mount.mountPoint) || IsPseudoFileSystem(mount.fsType)
            || (!isRoot && (isMemoryFileSystem(mount.fsType) || isSystemTree(mount.mountPoint)))) {
            continue;
        }
        // Several mounts can share one mount point; the first sets its place in the order.
        if (std::find(drives.begin(), drives.end(), mount.mountPoint) == drives.end()) {
            drives.push_back(mount.mountPoint);
        }
    }
    return drives;
}

StringList BrowsableDrives()
{
    return BrowsableDrives(ReadMounts());
}

std::string DriveOf(std::string_view path, const StringList& drives)
{
    std::string best;
    for (const std::string& drive : drives) {
        // With "/" and "/home" listed, "/home/a" gives "/home" whatever their order, as only a
        // longer match replaces the best.
        if (drive.size() > best.size() && IsOrLiesBelow(path, drive)) {
            best = drive;
        }
    }
    return best;
}

} // namespace vantoli::platform
