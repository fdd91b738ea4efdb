#include "sets/set_file.h"
#include "support/mount_namespace.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

const StringList kSearchBefore = {"/music", "/more music"};
const StringList kExcludeBefore = {"/music/old"};

// A set whose file is far larger than the small file systems below can hold.
StringList largeSet()
{
    return StringList(1000, "/music/" + std::string(100, 'x'));
}

TEST(SetFilePosix, AFifoCountsAsMissingAndIsNeverWaitedOn)
{
    TempTree tree;
    const std::string fifo = tree.path("session.vtl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    StringList search = kSearchBefore;
    StringList exclude = kExcludeBefore;
    EXPECT_EQ(LoadSetFile(fifo, search, exclude), SetLoad::Missing);
    EXPECT_EQ(search, kSearchBefore);
    EXPECT_EQ(exclude, kExcludeBefore);
}

// Run in a child process: gives up root for the unprivileged "nobody" account, since root reads
// any file, then loads a set file that exists but cannot be opened.
[[noreturn]] void loadLockedFileAsNobody(const std::string& path)
{
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::_Exit(3);
    }
    if (::open(path.c_str(), O_RDONLY) >= 0) {
        std::_Exit(4); // still privileged: the test would prove nothing
    }
    StringList search = kSearchBefore;
    StringList exclude = kExcludeBefore;
    const bool failed = LoadSetFile(path, search, exclude) == SetLoad::Failed;
    std::_Exit(failed && search == kSearchBefore && exclude == kExcludeBefore ? 0 : 1);
}

TEST(SetFilePosix, AFileThatCannotBeOpenedLeavesTheListsAsTheyWere)
{
    TempTree tree;
    ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
    const std::string path = tree.write("locked.vtl", " 1 \r\n/new\r\n 0 \r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EXIT(loadLockedFileAsNobody(path), ::testing::ExitedWithCode(0), "");
}

// Run in a child process: saves a large set under a file size limit, so the write is cut short.
[[noreturn]] void saveUnderASizeLimit(const std::string& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::_Exit(3);
    }
    std::_Exit(SaveSetFile(path, largeSet(), {}) ? 1 : 0);
}

TEST(SetFilePosix, ASaveCutShortKeepsTheOldFile)
{
    TempTree tree;
    const std::string path = tree.path("set.vtl");
    ASSERT_TRUE(SaveSetFile(path, kSearchBefore, kExcludeBefore));
    const std::optional<std::string> before = ReadBytes(path);
    EXPECT_EXIT(saveUnderASizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(NamesIn(tree.root()), std::vector<std::string>{"set.vtl"});
}

// A small tmpfs, filled up, stands for a full stick. It is mounted in a mount namespace of the test
// program's own, so that a crash leaves no mount behind on the machine.
class FullFileSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs root (CI runs as root)";
        }
        m_mountPoint = m_tree.dir("stick");
        std::string why;
        ASSERT_TRUE(testing::EnterOwnMountNamespace(why)) << why;
        ASSERT_TRUE(testing::MountTmpfs(m_mountPoint, 64 * 1024, why)) << why;
        m_mounted = true;
    }

    void TearDown() override
    {
        if (m_mounted) {
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
    }

    // Writes a filler file until the file system has no room left.
    void fill() const
    {
        const std::string filler = m_mountPoint + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        ::close(fd);
    }

    TempTree m_tree;
    std::string m_mountPoint;
    bool m_mounted = false;
};

TEST_F(FullFileSystem, ASaveOntoAFullFileSystemKeepsTheOldFile)
{
    const std::string path = m_mountPoint + "/session.vtl";
    ASSERT_TRUE(SaveSetFile(path, kSearchBefore, kExcludeBefore));
    const std::optional<std::string> before = ReadBytes(path);
    fill();
    EXPECT_FALSE(SaveSetFile(path, largeSet(), kExcludeBefore));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(NamesIn(m_mountPoint), (std::vector<std::string>{"filler", "session.vtl"}));
    StringList search;
    StringList exclude;
    EXPECT_EQ(LoadSetFile(path, search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, kSearchBefore);
}

} // namespace
} // namespace vantoli
