#include "platform/whole_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

namespace vantoli::platform
{
namespace
{

using testing::NamesIn;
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
    EXPECT_EQ(NamesIn(tree.path("d")).size(), 1U);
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

// The hidden temporary file beside the target is named after it; a target name of up to the 255
// bytes a file system takes must still leave room for that name.
TEST(WholeFile, WritesUnderTheLongestNamesAndLeavesNoTemporary)
{
    for (const std::size_t length : {200U, 250U, 255U}) {
        SCOPED_TRACE(length);
        TempTree tree;
        const std::string target = tree.path("d/" + std::string(length, 'x'));
        tree.dir("d");
        ASSERT_TRUE(WriteFileWhole(target, "new"));
        ASSERT_TRUE(WriteFileWhole(target, "newer")); // replacing an existing file, too
        EXPECT_EQ(ReadBytes(target), "newer");
        EXPECT_EQ(NamesIn(tree.path("d")).size(), 1U);
    }
}

// A link that leads back to itself names no file to write: it is left as it is. A link to nowhere
// yet is written through: its target is made.
TEST(WholeFile, RefusesALinkLoopAndWritesThroughALinkToNothingYet)
{
    TempTree tree;
    const std::string self = tree.path("self.m3u");
    const std::string ping = tree.path("ping.m3u");
    const std::string pong = tree.path("pong.m3u");
    ASSERT_EQ(::symlink("self.m3u", self.c_str()), 0);
    ASSERT_EQ(::symlink("pong.m3u", ping.c_str()), 0);
    ASSERT_EQ(::symlink("ping.m3u", pong.c_str()), 0);
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::ReplaceOrStream}) {
        EXPECT_FALSE(WriteFileWhole(self, "new", mode));
        EXPECT_FALSE(WriteFileWhole(ping, "new", mode));
    }
    EXPECT_EQ(std::filesystem::read_symlink(self), "self.m3u");
    EXPECT_EQ(std::filesystem::read_symlink(ping), "pong.m3u");
    EXPECT_EQ(std::filesystem::read_symlink(pong), "ping.m3u");
    EXPECT_EQ(NamesIn(tree.root()).size(), 3U);

    const std::string dangling = tree.path("dangling.m3u");
    ASSERT_EQ(::symlink("made/by the write.m3u", dangling.c_str()), 0);
    tree.dir("made");
    ASSERT_TRUE(WriteFileWhole(dangling, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(tree.path("made/by the write.m3u")), "new");
}

// The companion's --output: a pipe or a character device takes the bytes as they come; a block
// device, a directory or a missing folder does not, and the window's writes take none of them.
TEST(WholeFile, WritesStraightThroughAPipeOrCharacterDeviceOnlyWhenAskedTo)
{
    TempTree tree;
    const std::string fifo = tree.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader is there first, as a player's is, so the open does not wait; the bytes fit the pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const bool written = WriteFileWhole(fifo, "/a.mp3\r\n/b.mp3\r\n", WriteMode::ReplaceOrStream);
    char received[64] = {};
    const ssize_t got = ::read(reader, received, sizeof received);
    ::close(reader);
    EXPECT_EQ(std::string(received, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "/a.mp3\r\n/b.mp3\r\n");
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    EXPECT_TRUE(WriteFileWhole("/dev/null", "/a.mp3\r\n", WriteMode::ReplaceOrStream));
    EXPECT_FALSE(WriteFileWhole("/dev/full", "/a.mp3\r\n", WriteMode::ReplaceOrStream)); // a failed write
    EXPECT_FALSE(WriteFileWhole("/dev/null", "/a.mp3\r\n"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    tree.dir("d");
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::ReplaceOrStream}) {
        EXPECT_FALSE(WriteFileWhole(tree.path("d"), "new", mode));
        EXPECT_FALSE(WriteFileWhole(tree.path("missing/x.m3u"), "new", mode));
    }
    EXPECT_TRUE(std::filesystem::is_empty(tree.path("d")));
    EXPECT_FALSE(std::filesystem::exists(tree.path("missing")));
    if (::geteuid() == 0) {
        // A node of the loop device's number; nothing is written to it, so no device needs to be there.
        const std::string block = tree.path("block");
        ASSERT_EQ(::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
        EXPECT_FALSE(WriteFileWhole(block, "new", WriteMode::ReplaceOrStream));
        EXPECT_TRUE(std::filesystem::is_block_file(block));
    }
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
