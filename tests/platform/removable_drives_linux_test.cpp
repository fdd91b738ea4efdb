#include "platform/removable_drives_linux.h"

#include "support/mount_namespace.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

namespace vantoli::platform
{

void PrintTo(const RemovableDrive& drive, std::ostream* out)
{
    *out << "{root \"" << drive.root << "\", label \"" << drive.label << "\", " << drive.totalBytes << "/"
         << drive.freeBytes << " bytes, identity \"" << drive.identity << "\", device \"" << drive.device << "\"}";
}

namespace
{

// A machine with a fixed NVMe disk and a fixed SATA disk, a USB stick that reports itself not
// removable (as many do), a card reader, a removable USB disk, a phone and FUSE images, each mount
// as the kernel writes it in mountinfo: blanks, line breaks and backslashes in paths as \ooo.
constexpr const char* kMountTable = R"(22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw
23 22 0:21 / /proc rw,nosuid,nodev,noexec shared:12 - proc proc rw
24 22 0:22 / /sys rw,nosuid,nodev,noexec shared:7 - sysfs sysfs rw
25 22 0:23 / /media rw,nosuid,nodev shared:20 - tmpfs tmpfs rw
30 22 259:1 / /boot/efi rw,relatime shared:30 - vfat /dev/nvme0n1p1 rw
31 22 8:1 / /srv/music rw,relatime shared:31 master:2 - ext4 /dev/sda1 rw
40 25 8:17 / /media/anna/MY\040STICK rw,nosuid,nodev shared:40 - vfat /dev/sdb1 rw,uid=1000
41 22 179:0 / /mnt/card rw,relatime - exfat /dev/mmcblk0 rw
42 22 8:33 / /srv/backup\012copy rw,relatime shared:42 - ext4 /dev/sdc1 rw
43 25 0:50 / /media/anna/CAR rw,nosuid,nodev shared:43 - fuse.exfat /home/anna/car.img rw,user_id=1000
44 22 0:51 / /home/anna/image rw,nosuid,nodev shared:44 - fuse.exfat /home/anna/other.img rw,user_id=1000
45 22 8:17 /Music /home/anna/Music rw,nosuid,nodev shared:40 - vfat /dev/sdb1 rw,uid=1000
46 25 8:49 /DCIM /media/anna/PHOTOS rw,nosuid,nodev shared:46 - vfat /dev/sdd1 rw
47 25 8:49 / /media/anna/PHONE rw,nosuid,nodev shared:46 master:3 - vfat /dev/sdd1 rw
48 25 0:52 / /media/anna/auto rw,relatime shared:48 - autofs systemd-1 rw
49 22 8:65 / /run/media/bob/USB\134KEY rw,nosuid,nodev shared:49 - vfat /dev/sde1 rw
50 22 8:81 / /media/bob/SECRET rw,nosuid,nodev shared:50 - vfat /dev/sdf1 rw
51 22 8:97 / /media2/x rw,relatime shared:51 - ext4 /dev/sdg1 rw
)";

struct Fixture
{
    testing::TempTree tree;
    DriveTablePaths paths;

    Fixture()
    {
        paths.mountTable = tree.write("mountinfo", kMountTable);
        paths.sysfsRoot = tree.dir("sys");
        tree.dir("sys/dev/block");
        paths.byUuid = tree.dir("dev/disk/by-uuid");
        paths.byLabel = tree.dir("dev/disk/by-label");
        // The whole disks, with their removable flag; a partition has none of its own.
        disk("pci/nvme/block/nvme0n1", "259:0", '0', {{"nvme0n1p1", "259:1"}, {"nvme0n1p2", "259:2"}});
        disk("pci/ata1/block/sda", "8:0", '0', {{"sda1", "8:1"}});
        disk("pci/usb1/block/sdb", "8:16", '0', {{"sdb1", "8:17"}});
        disk("platform/mmc0/block/mmcblk0", "179:0", '1', {});
        disk("pci/usb2/block/sdc", "8:32", '1', {{"sdc1", "8:33"}});
        disk("pci/usb3/block/sdd", "8:48", '0', {{"sdd1", "8:49"}});
        disk("pci/usb4/block/sde", "8:64", '1', {{"sde1", "8:65"}});
        disk("pci/usb5/block/sdf", "8:80", '1', {{"sdf1", "8:81"}});
        disk("pci/ata2/block/sdg", "8:96", '0', {{"sdg1", "8:97"}});
        link("dev/disk/by-uuid/4A1B-2C3D", "sdb1");
        link("dev/disk/by-uuid/0b9e6c1a-77f2-4c5e-9d3a-5e1f0c2b8a11", "nvme0n1p2");
        link("dev/disk/by-uuid/6C3A-11F0", "mmcblk0");
        link("dev/disk/by-uuid/F00D-0001", "sde1");
        link("dev/disk/by-uuid/F00D-0000", "sde1"); // two: the first in byte order
        link("dev/disk/by-label/MY\\x20STICK", "sdb1");
        link("dev/disk/by-label/CARD", "mmcblk0");
        link("dev/disk/by-label/ROOT", "nvme0n1p2");
        link("dev/disk/by-label/Bob\\x27s\\x5ckey", "sde1");
    }

    void disk(const std::string& place, const std::string& number, char removable,
        const std::vector<std::pair<std::string, std::string>>& partitions) const
    {
        const std::string folder = "sys/devices/" + place;
        tree.write(folder + "/removable", std::string(1, removable) + "\n");
        std::filesystem::create_symlink("../../devices/" + place, tree.path("sys/dev/block/" + number));
        for (const auto& [name, partitionNumber] : partitions) {
            tree.write(folder + "/" + name + "/partition", "1\n");
            std::filesystem::create_symlink(
                "../../devices/" + place + "/" + name, tree.path("sys/dev/block/" + partitionNumber));
        }
    }

    void link(const std::string& name, const std::string& kernelName) const
    {
        std::filesystem::create_symlink("../../" + kernelName, tree.path(name));
    }
};

// The space of each mount point that can be read; any other mount would show with one byte.
std::optional<DriveSpace> fixtureSpace(const std::string& root)
{
    static const std::map<std::string, DriveSpace> kSpaces = {
        {"/media/anna/MY STICK", {16'000'000'000, 12'500'000'000}},
        {"/mnt/card", {64'000'000'000, 63'000'000'000}},
        {"/srv/backup\ncopy", {1'000'000'000'000, 1}},
        {"/media/anna/CAR", {33'554'432, 33'030'144}},
        {"/media/anna/PHONE", {128'000'000'000, 0}},
        {"/run/media/bob/USB\\KEY", {8'000'000'000, 7'999'000'000}},
    };
    if (root == "/media/bob/SECRET") {
        return std::nullopt; // another user's: no right to look
    }
    const auto known = kSpaces.find(root);
    return known != kSpaces.end() ? known->second : DriveSpace{1, 1};
}

TEST(RemovableDrives, ListsStickCardsAndRemovableDisksFromTheMountTable)
{
    const Fixture fixture;
    const std::vector<RemovableDrive> expected = {
        // Below /media, though its disk says it is not removable; the bind mount of its folder later is the same stick.
        {"/media/anna/MY STICK", "MY STICK", 16'000'000'000, 12'500'000'000, "4A1B-2C3D", "/dev/sdb1"},
        // A removable whole disk, mounted elsewhere.
        {"/mnt/card", "CARD", 64'000'000'000, 63'000'000'000, "6C3A-11F0", "/dev/mmcblk0"},
        // A partition of a removable disk: no label nor UUID link, so its mount point's name and its number.
        {"/srv/backup\ncopy", "backup\ncopy", 1'000'000'000'000, 1, "8:33", "/dev/sdc1"},
        // FUSE, below /media: no block device behind it.
        {"/media/anna/CAR", "CAR", 33'554'432, 33'030'144, "0:50", "/home/anna/car.img"},
        // Mounted first as a bind mount of one folder, then whole: the whole one, in the first one's place.
        {"/media/anna/PHONE", "PHONE", 128'000'000'000, 0, "8:49", "/dev/sdd1"},
        {"/run/media/bob/USB\\KEY", "Bob's\\key", 8'000'000'000, 7'999'000'000, "F00D-0000", "/dev/sde1"},
    };
    EXPECT_EQ(RemovableDrives(fixture.paths, fixtureSpace), expected);
}

TEST(RemovableDrives, WithoutSysfsOrDeviceNamesOnlyTheMediaFolders)
{
    Fixture fixture;
    fixture.paths.sysfsRoot = fixture.tree.path("no-sys");
    fixture.paths.byUuid = fixture.tree.path("no-uuid");
    fixture.paths.byLabel = fixture.tree.path("no-label");
    const std::vector<RemovableDrive> expected = {
        {"/media/anna/MY STICK", "MY STICK", 16'000'000'000, 12'500'000'000, "8:17", "/dev/sdb1"},
        {"/media/anna/CAR", "CAR", 33'554'432, 33'030'144, "0:50", "/home/anna/car.img"},
        {"/media/anna/PHONE", "PHONE", 128'000'000'000, 0, "8:49", "/dev/sdd1"},
        {"/run/media/bob/USB\\KEY", "USB\\KEY", 8'000'000'000, 7'999'000'000, "8:65", "/dev/sde1"},
    };
    EXPECT_EQ(RemovableDrives(fixture.paths, fixtureSpace), expected);
}

TEST(RemovableDrives, NoMountTableNoDrives)
{
    Fixture fixture;
    fixture.paths.mountTable = fixture.tree.path("missing");
    EXPECT_TRUE(RemovableDrives(fixture.paths, fixtureSpace).empty());
}

TEST(SpaceOf, ReadsTotalAndFreeBytesOfTheFileSystem)
{
    if (const auto& why = testing::WhyNoMounts()) {
        GTEST_SKIP() << *why;
    }
    const testing::TempTree tree;
    const std::string stick = tree.dir("stick");
    const std::string report = testing::RunInOwnTmpfs(stick, 4 << 20, [&] {
        std::string failures;
        const std::string content(1 << 20, 'x');
        FILE* file = std::fopen((stick + "/song.mp3").c_str(), "wb");
        if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size()
            || std::fclose(file) != 0) {
            return std::string("could not write the file");
        }
        const std::optional<DriveSpace> space = SpaceOf(stick);
        if (!space) {
            return std::string("no space read");
        }
        // 4 MiB of tmpfs, one of them filled.
        if (space->totalBytes != 4u << 20 || space->freeBytes != 3u << 20) {
            failures = "space " + std::to_string(space->totalBytes) + "/" + std::to_string(space->freeBytes);
        }
        return failures;
    });
    EXPECT_EQ(report, "");
    EXPECT_FALSE(SpaceOf(tree.path("missing")).has_value());
}

} // namespace
} // namespace vantoli::platform
