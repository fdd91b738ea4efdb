/*
 * Checks which mounts are offered as drives and which of those drives a path belongs to. Most
 * tests pass in a made-up mount or drive list, so their results do not depend on the machine; one
 * reads the real mounts.
 */
#include "platform/browsable_drives.h"

#include <gtest/gtest.h>

namespace vantoli::platform
{
namespace
{

TEST(BrowsableDrives, KeepsRootAndRealFileSystemsOnceInMountOrder)
{
    const std::vector<Mount> mounts = {
        {"/", "ext4", 1}, {"/proc", "proc", 2}, {"/sys", "sysfs", 3}, {"/sys/fs/cgroup", "tmpfs", 4},
        {"/sys/fs/cgroup/cpu", "cgroup", 5}, {"/dev", "devtmpfs", 6}, {"/dev/shm", "tmpfs", 7}, {"/run", "tmpfs", 8},
        {"/run/user/1000", "tmpfs", 9}, {"/run/media/anna/STICK", "vfat", 10}, {"/home", "ext4", 11},
        {"/tmp", "tmpfs", 12}, {"/boot/efi", "vfat", 13}, {"/snap/core/123", "squashfs", 14},
        {"/var/lib/docker/overlay2/abc/merged", "overlay", 15}, {"/mnt/music", "nfs4", 16},
        {"/home", "ext4", 17}, // mounted over itself
        {"/mnt/odd\nname", "ext4", 18}, {"/media/anna/CAR", "exfat", 19},
        {"/run2", "ext4", 20}, // beside /run, not in it
    };
    // The type alone does not decide: the vfat stick stays while the vfat /boot/efi goes, and the
    // stick stays although it lies below the dropped /run. The second /home adds no entry.
    EXPECT_EQ(BrowsableDrives(mounts),
        (StringList{"/", "/run/media/anna/STICK", "/home", "/mnt/music", "/media/anna/CAR", "/run2"}));
}

TEST(BrowsableDrives, KeepsAContainersOverlayRoot)
{
    // An overlay is kept at "/", though one deeper down is dropped above.
    EXPECT_EQ(BrowsableDrives({{"/", "overlay", 1}, {"/data", "ext4", 2}}), (StringList{"/", "/data"}));
}

TEST(BrowsableDrives, ThisMachineOffersItsRoot)
{
    const StringList drives = BrowsableDrives();
    // Calling front() on an empty list is undefined, so this must stop the test first.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
}

TEST(DriveOf, TakesTheDeepestDriveHoldingThePath)
{
    const StringList drives = {"/", "/home", "/home/anna/music", "/media/CAR"};
    const struct
    {
        const char* path;
        const char* drive;
    } cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/anna", "/home"},
        {"/home/anna/music", "/home/anna/music"},
        {"/home/anna/music/rock", "/home/anna/music"},
        {"/home/anna/musical", "/home"},
        {"/homework", "/"},
        {"/media/CARS", "/"},
    };
    // Whole path components count: "/homework" is not inside "/home".
    for (const auto& c : cases) {
        EXPECT_EQ(DriveOf(c.path, drives), c.drive) << c.path;
    }
    EXPECT_EQ(DriveOf("/etc", {"/home"}), "");
}

} // namespace
} // namespace vantoli::platform
