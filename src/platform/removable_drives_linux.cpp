/*
 * Picks mounts from the mount table in one pass, keeping one per device, then makes a second pass
 * over the picks for their space, identity and label. Selection rests on the mount point's path
 * and on sysfs; the link folders are searched only for a device whose space could be read. The
 * helpers keep no state and report a failed lookup as an empty string or nothing, which the caller
 * turns into a fallback. Table locations and the space query are passed in, and the overload
 * without parameters supplies the system's own.
 */
#include "platform/removable_drives_linux.h"

#include "platform/mounts.h"

#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vantoli::platform
{

namespace
{

namespace fs = std::filesystem;

// Strictly below: "/media/stick" is below "/media", but "/media" itself, "/media/" and
// "/mediafoo/x" are not. `folder` must come without a trailing slash, because the separator is
// looked for right after it.
bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Trailing slashes are skipped, so "/media/stick/" gives "stick"; an empty path or one of slashes
// alone gives an empty string.
std::string lastName(const std::string& path)
{
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return std::string();
    }
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

// The device number as sysfs names it: "8:17".
std::string deviceNumber(std::uint64_t device)
{
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The target as the link stores it, often relative, so callers take only its last name. Empty when
// the link is missing or cannot be read.
std::string linkTarget(const std::string& link)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.string();
}

// The digit's value 0 to 15, or -1 for any other character, which lets the caller test before it
// combines two digits.
int hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// udev writes blanks and other bytes unsafe in a name as \xHH in /dev/disk/by-label.
std::string udevUnescape(const std::string& name)
{
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A cut-off or malformed escape fails this test and is copied as it stands. "My\x20Stick"
        // becomes "My Stick": 2 * 16 + 0 is 32, a blank.
        const bool escaped = name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && hexDigit(name[i + 2]) >= 0
            && hexDigit(name[i + 3]) >= 0;
        if (escaped) {
            result.push_back(static_cast<char>(hexDigit(name[i + 2]) * 16 + hexDigit(name[i + 3])));
            // The loop's own step adds the fourth character of the escape.
            i += 3;
        } else {
            result.push_back(name[i]);
        }
    }
    return result;
}

// The name in `folder` (by-uuid, by-label) of the link to the block device `kernelName`; the first
// in byte order should there be two.
std::string nameLinkingTo(const std::string& folder, const std::string& kernelName)
{
    std::string found;
    std::error_code error;
    // A folder that is missing or stops being readable ends the loop without throwing. Directory
    // order is unspecified, so the smallest name is kept to give the same answer on each run.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (lastName(linkTarget(entry->path().string())) == kernelName && (found.empty() || name < found)) {
            found = name;
        }
    }
    return found;
}

struct BlockDevice
{
    std::string kernelName; // "sdb1"
    bool removable = false;
};

// What sysfs says of the block device major:minor: its kernel name, and whether its whole disk (a
// partition's parent) is removable.
std::optional<BlockDevice> blockDevice(const std::string& sysfsRoot, const std::string& number)
{
    const std::string node = sysfsRoot + "/dev/block/" + number;
    const std::string target = linkTarget(node);
    if (target.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    // The node is a link into the device tree, where a partition's folder lies in its disk's.
    const std::string disk = fs::exists(node + "/partition", error) ? node + "/.." : node;
    // The system follows the link before it applies "..", so this reaches the disk's folder in the
    // device tree and not /dev/block. If the file cannot be read, the '0' below stays and the disk
    // counts as not removable.
    std::ifstream flag(disk + "/removable");
    char removable = '0';
    flag >> removable;
    return BlockDevice{lastName(target), removable == '1'};
}

bool isBelowMediaRoot(const std::string& mountPoint, const std::vector<std::string>& mediaRoots)
{
    return std::any_of(mediaRoots.begin(), mediaRoots.end(),
        [&](const std::string& mediaRoot) { return isBelow(mountPoint, mediaRoot); });
}

} // namespace

std::optional<DriveSpace> SpaceOf(const std::string& root)
{
    struct statvfs space
    {
    };
    if (::statvfs(root.c_str(), &space) != 0) {
        return std::nullopt;
    }
    // Both counts are in units of f_frsize, and widening them first keeps the product in 64 bits.
    // f_bavail leaves out blocks reserved for privileged users.
    return DriveSpace{static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize,
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize};
}

std::vector<RemovableDrive> RemovableDrives(const DriveTablePaths& paths, const SpaceQuery& spaceOf)
{
    struct Candidate
    {
        // Points into `entries`, which must therefore outlive the candidates and stay unchanged.
        const MountTableEntry* entry;
        std::optional<BlockDevice> block;
    };
    const std::vector<MountTableEntry> entries = ReadMountTable(paths.mountTable);
    std::vector<Candidate> chosen;
    for (const MountTableEntry& entry : entries) {
        const Mount& mount = entry.mount;
        if (IsPseudoFileSystem(mount.fsType)) {
            continue;
        }
        // FUSE and other file systems of no block device (major 0) have nothing in sysfs.
        std::optional<BlockDevice> block = blockDevice(paths.sysfsRoot, deviceNumber(mount.device));
        // A mount below a media root is kept even without a block device; anywhere else the
        // removable flag is required.
        if (!isBelowMediaRoot(mount.mountPoint, paths.mediaRoots) && !(block && block->removable)) {
            continue;
        }
        auto same = std::find_if(chosen.begin(), chosen.end(),
            [&](const Candidate& candidate) { return candidate.entry->mount.device == mount.device; });
        // A later mount of a known device replaces the earlier one only if that one shows a mere
        // subfolder, say "/photos", and the new one shows "/". The device keeps its place in the
        // order, and its block data still holds because the device number is the same.
        if (same == chosen.end()) {
            chosen.push_back({&entry, std::move(block)});
        } else if (same->entry->root != "/" && entry.root == "/") {
            same->entry = &entry;
        }
    }
    std::vector<RemovableDrive> drives;
    for (const Candidate& candidate : chosen) {
        const Mount& mount = candidate.entry->mount;
        // Asked once per device, after duplicates are gone; if it fails, the device is dropped and
        // its other mounts are not tried.
        const std::optional<DriveSpace> space = spaceOf(mount.mountPoint);
        if (!space) {
            continue;
        }
        RemovableDrive drive;
        drive.root = mount.mountPoint;
        drive.device = candidate.entry->source;
        drive.totalBytes = space->totalBytes;
        drive.freeBytes = space->freeBytes;
        const std::string kernelName = candidate.block ? candidate.block->kernelName : std::string();
        if (!kernelName.empty()) {
            drive.identity = nameLinkingTo(paths.byUuid, kernelName);
            drive.label = udevUnescape(nameLinkingTo(paths.byLabel, kernelName));
        }
        // Without a block device or a UUID link, the device number serves as identity.
        if (drive.identity.empty()) {
            drive.identity = deviceNumber(mount.device);
        }
        if (drive.label.empty()) {
            drive.label = lastName(mount.mountPoint);
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::vector<RemovableDrive> RemovableDrives()
{
    return RemovableDrives(DriveTablePaths(), [](const std::string& root) { return SpaceOf(root); });
}

} // namespace vantoli::platform
