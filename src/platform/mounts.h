#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantoli::platform
{

struct Mount
{
    std::string mountPoint;
    std::string fsType;
    std::uint64_t device = 0; // as stat reports st_dev for files on it
};

// The mounted file systems, in mount order ("/proc/self/mountinfo" on Linux).
std::vector<Mount> ReadMounts();

// Linux: a line of a mount table in the format of /proc/self/mountinfo, with what only it tells.
struct MountTableEntry
{
    Mount mount;
    std::string source; // what was mounted: "/dev/sdb1"
    std::string root; // the folder of the file system seen there: "/" but for a bind mount
};
std::vector<MountTableEntry> ReadMountTable(const std::string& mountTable);

// Kernel and virtual file systems that hold no music and must never be walked (proc, sysfs, ...).
bool IsPseudoFileSystem(const std::string& fsType);

} // namespace vantoli::platform
