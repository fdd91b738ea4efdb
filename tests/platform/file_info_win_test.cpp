// What a fill may take: the length of a file that this process can open for reading, on Windows.
#include "platform/file_info.h"
#include "platform/win_handle.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace vantoli::platform
{
namespace
{

using testing::TempTree;

TEST(FileInfoWin, TheLengthOfAFileThatCannotBeReadIsNothing)
{
    TempTree tree;
    const std::string open = tree.file("open.mp3", 1234);
    const std::string held = tree.file("held.mp3", 99);
    const std::string folder = tree.dir("folder.mp3");
    EXPECT_EQ(ReadableFileLength(open), std::optional<std::uint64_t>(1234));
    EXPECT_EQ(ReadableFileLength(held), std::optional<std::uint64_t>(99));
    EXPECT_EQ(ReadableFileLength(folder), std::nullopt);
    EXPECT_EQ(ReadableFileLength(tree.path("missing.mp3")), std::nullopt);
    EXPECT_EQ(ReadableFileLength("NUL"), std::nullopt); // a device

    // Another program holding the file open without sharing it: it cannot be read now.
    const HANDLE holder
        = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        const HandleCloser closer(holder);
        EXPECT_EQ(ReadableFileLength(held), std::nullopt);
        EXPECT_EQ(OrdinaryFileLength(held), std::optional<std::uint64_t>(99)); // its attributes still tell
    }
    EXPECT_EQ(ReadableFileLength(held), std::optional<std::uint64_t>(99));
}

} // namespace
} // namespace vantoli::platform
