// Drives under wine: R: is a folder mapped as a floppy drive, which wine reports as removable, with
// the label and serial of the files .windows-label and .windows-serial in it
// (fixtures/map-drives.cmake); P: is a folder mapped as a plain drive, C: the prefix's own.
#include "platform/eject.h"
#include "platform/removable_drives.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vantoli::platform
{
namespace
{

constexpr std::uint64_t kMiB = 1 << 20;

TEST(RemovableDrives, ListsTheRemovableLetterAlone)
{
    ASSERT_EQ(GetDriveTypeW(L"R:\\"), static_cast<UINT>(DRIVE_REMOVABLE)) << "R: is not mapped as a floppy drive";
    ASSERT_EQ(GetDriveTypeW(L"P:\\"), static_cast<UINT>(DRIVE_FIXED)) << "P: is not mapped";

    const std::vector<RemovableDrive> drives = RemovableDrives();
    ASSERT_EQ(drives.size(), 1u);
    const RemovableDrive& stick = drives.front();
    EXPECT_EQ(stick.root, "R:\\");
    EXPECT_EQ(stick.label, "CAR STICK");
    EXPECT_EQ(stick.identity, "1A2B-3C4D");
    EXPECT_EQ(stick.device, "R:");

    // The folder's free space is its host file system's, which other programs change: what the
    // standard library reads of it, give or take 64 MiB.
    const std::filesystem::space_info host = std::filesystem::space("R:\\");
    EXPECT_EQ(stick.totalBytes, host.capacity);
    EXPECT_GT(stick.freeBytes, 0u);
    EXPECT_LE(stick.freeBytes, stick.totalBytes);
    EXPECT_LT(stick.freeBytes > host.available ? stick.freeBytes - host.available : host.available - stick.freeBytes,
        64 * kMiB);
}

TEST(SpaceOf, ReadsAnyFolderOfADriveAndNothingOfNoDrive)
{
    const std::optional<DriveSpace> space = SpaceOf("C:\\windows");
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->totalBytes, std::filesystem::space("C:\\").capacity);
    ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    EXPECT_FALSE(SpaceOf("Q:\\").has_value());
}

// The safe removal itself is not implemented by wine and ends the program: only a drive that is not
// there, which fails before it is asked for.
TEST(SafeRemoval, OfADriveThatIsNotThereFailsWithTheSystemsReason)
{
    ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    RemovableDrive gone;
    gone.root = "Q:\\";
    gone.device = "Q:";
    const std::unique_ptr<DriveEjector> ejector = SystemEjector();
    EXPECT_TRUE(ejector->available());
    const EjectResult result = ejector->eject(gone);
    EXPECT_FALSE(result.unmounted);
    EXPECT_FALSE(result.poweredOff);
    EXPECT_FALSE(result.reason.empty());
}

} // namespace
} // namespace vantoli::platform
