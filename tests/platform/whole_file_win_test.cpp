// The whole-file writer on Windows paths: what it leaves alone and where it writes straight through.
#include "platform/whole_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace vantoli::platform
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

// The read-only attribute is the owner's word that the file stays as it is: the rename over it must
// not replace it.
TEST(WholeFileWin, LeavesAFileMarkedReadOnly)
{
    TempTree tree;
    const std::string target = tree.write("set.vtl", "old");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteFileWhole(target, "new"));
    EXPECT_FALSE(WriteFileWhole(target, "new", WriteMode::ReplaceOrStream));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0U);
    EXPECT_EQ(NamesIn(tree.root()), std::vector<std::string>{"set.vtl"});
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WholeFileWin, WritesStraightThroughADeviceOnlyWhenAskedTo)
{
    EXPECT_TRUE(WriteFileWhole("NUL", "D:\\a.mp3\r\n", WriteMode::ReplaceOrStream));
    EXPECT_FALSE(WriteFileWhole("NUL", "D:\\a.mp3\r\n"));
    TempTree tree;
    const std::string folder = tree.dir("d");
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::ReplaceOrStream}) {
        EXPECT_FALSE(WriteFileWhole(folder, "new", mode));
        EXPECT_FALSE(WriteFileWhole(tree.path("missing/x.m3u"), "new", mode));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A target whose full path takes all of MAX_PATH but a few characters: the temporary name beside it
// must be no longer than the target's own.
TEST(WholeFileWin, WritesATargetWhosePathNearlyFillsMaxPath)
{
    TempTree tree;
    const std::size_t nameLength = MAX_PATH - 10 - tree.root().size() - 1;
    const std::string target = tree.path(std::string(nameLength, 'x'));
    ASSERT_TRUE(WriteFileWhole(target, "new"));
    ASSERT_TRUE(WriteFileWhole(target, "newer"));
    EXPECT_EQ(ReadBytes(target), "newer");
    EXPECT_EQ(NamesIn(tree.root()), std::vector<std::string>{std::string(nameLength, 'x')});
}

} // namespace
} // namespace vantoli::platform
