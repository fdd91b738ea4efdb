#include "platform/whole_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vantoli::platform
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

TEST(WholeFile, ReplacesTheTargetKeepingItsPermissionsAndLeavesNoTemporary)
{
    TempTree tree;
    const std::string target = tree.write("d/set.vtl", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileWhole(target, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640U);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("d")), {}), 1);
}

TEST(WholeFile, WritesThroughASymbolicLinkAndKeepsTheLink)
{
    TempTree tree;
    const std::string real = tree.write("real/session.vtl", "old");
    const std::string link = tree.path("session.vtl");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteFileWhole(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new");
}

TEST(WholeFile, NeverReplacesOrWaitsOnAFifo)
{
    TempTree tree;
    const std::string fifo = tree.path("session.vtl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(WriteFileWhole(fifo, "new"));
    EXPECT_FALSE(ReadFileWhole(fifo).has_value());
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(WholeFile, AFailedWriteLeavesTheOldFile)
{
    TempTree tree;
    const std::string target = tree.write("d/x.m3u", "old");
    EXPECT_FALSE(WriteFileWhole(tree.path("missing-folder/x.m3u"), "new"));
    EXPECT_FALSE(WriteFileWhole(tree.path("d"), "new")); // a directory is not an ordinary file
    EXPECT_EQ(ReadBytes(target), "old");
}

TEST(WholeFile, EnsureDirectoryCreatesMissingFoldersOnly)
{
    TempTree tree;
    EXPECT_TRUE(EnsureDirectory(tree.path("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("a/b/c")));
    EXPECT_FALSE(EnsureDirectory(tree.write("file", "x")));
}

} // namespace
} // namespace vantoli::platform
