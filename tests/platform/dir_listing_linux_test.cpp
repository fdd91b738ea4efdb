// The system lister opens each directory relative to the one listed before it when it lies below
// it: what a listing holds must not depend on what was listed before. A link to a file of a kernel
// file system is never listed.
#include "platform/dir_listing.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::TempTree;

struct Seen
{
    bool listed = false;
    std::set<std::string> subdirs;
    std::set<std::string> files;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen list(platform::DirLister& lister, const std::string& prefix)
{
    platform::DirListing listing;
    Seen seen;
    seen.listed = lister.List(prefix, "*.mp3", listing);
    for (std::uint32_t offset : listing.subdirs) {
        seen.subdirs.emplace(listing.name(offset));
    }
    for (std::uint32_t offset : listing.files) {
        seen.files.emplace(listing.name(offset));
    }
    return seen;
}

TEST(DirListingLinux, AListingIsTheSameWhateverWasListedBefore)
{
    TempTree tree;
    std::vector<std::string> deep; // deeper than the directories a lister holds open
    for (std::string chain = "m/deep"; deep.size() < 24;) {
        chain += "/" + std::to_string(deep.size());
        tree.file(chain + "/t" + std::to_string(deep.size()) + ".mp3");
        deep.push_back(chain);
    }
    tree.file("m/a/b/c/x.mp3");
    tree.file("m/a/b/y.mp3");
    tree.file("m/a/z.mp3");
    tree.file("m/d/w.mp3");
    tree.dir("m/a/b/empty");

    const std::vector<std::vector<std::string>> orders = {
        {"m", "m/a", "m/a/b", "m/a/b/c", "m/a/b/empty", "m/d"}, // a walk's order
        {"m/a/b/c", "m/a", "m/a/b/c", "m/d", "m/a/b"}, // up, down, across
        {"m", "m/a/b/c", "m/a/b/c", "m/missing", "m/a/b", "m/a/b/missing/below", "m/d"}, // skips, repeats, gaps
        deep, {deep.back(), deep.front(), deep[20], "m", deep[23]},
        {"m/a", "m/a//b", "m/a//tmp", "m/a///b/c"}, // repeated separators, never a way out to "/tmp"
        {"m", std::string("m/a") + '\0' + "/b", "m/a", std::string("m/a") + '\0'}, // a NUL names no directory
    };
    for (const std::vector<std::string>& order : orders) {
        platform::SystemDirLister lister;
        for (const std::string& relative : order) {
            SCOPED_TRACE(relative);
            platform::SystemDirLister fresh;
            const std::string prefix = tree.path(relative);
            EXPECT_EQ(list(lister, prefix), list(fresh, prefix));
        }
    }
    platform::SystemDirLister lister;
    EXPECT_EQ(list(lister, tree.path("m/a/b")).files, std::set<std::string>{"y.mp3"});
    EXPECT_EQ(list(lister, tree.path("m/a/b/c")).files, std::set<std::string>{"x.mp3"});
    EXPECT_FALSE(list(lister, tree.path("m/a/b/missing")).listed);
    EXPECT_EQ(list(lister, tree.path(deep.back())).files, std::set<std::string>{"t23.mp3"});
    EXPECT_FALSE(list(lister, tree.path("m/a/b") + '\0').listed);
    EXPECT_FALSE(list(lister, tree.path("m/a") + "//tmp").listed);
}

// A directory whose path is too long to be opened whole stays unlisted, even right after its parent.
// The directories a lister holds open are its own to give back: a process out of descriptors still
// lists every directory it can open with one, and the same as before.
TEST(DirListingLinux, ListsOnWhenTheProcessRunsOutOfDescriptors)
{
    TempTree tree;
    std::string chain = "m";
    for (int level = 0; level < 20; ++level) {
        chain += "/" + std::to_string(level);
        tree.file(chain + "/t" + std::to_string(level) + ".mp3");
    }
    platform::SystemDirLister lister;
    std::string relative = "m";
    for (int level = 0; level < 18; ++level) { // a walk down the chain holds it open
        relative += "/" + std::to_string(level);
        ASSERT_TRUE(list(lister, tree.path(relative)).listed);
    }
    const std::string below = relative + "/18";
    platform::SystemDirLister fresh;
    const Seen expected = list(fresh, tree.path(below));
    ASSERT_TRUE(expected.listed);

    // A low limit, so that spending every descriptor left takes a few dozen.
    struct rlimit limit
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t ownLimit = limit.rlim_cur;
    limit.rlim_cur = std::min<rlim_t>(ownLimit, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> spent;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        spent.push_back(fd);
    }
    const int spentWhy = errno;
    const Seen deeper = list(lister, tree.path(below));
    const Seen elsewhere = list(lister, tree.path("m"));
    for (const int fd : spent) {
        ::close(fd);
    }
    limit.rlim_cur = ownLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_EQ(spentWhy, EMFILE);
    EXPECT_EQ(deeper, expected);
    EXPECT_TRUE(elsewhere.listed);
    EXPECT_EQ(elsewhere.subdirs, std::set<std::string>{"0"});
}

TEST(DirListingLinux, APathTooLongToOpenWholeIsNotListed)
{
    TempTree tree;
    tree.file("top/song.mp3");
    const std::string name(200, 'n');
    std::vector<int> fds = {::open(tree.path("top").c_str(), O_RDONLY | O_DIRECTORY)};
    ASSERT_GE(fds.back(), 0);
    std::string path = tree.path("top");
    while (path.size() < PATH_MAX + name.size()) {
        ASSERT_EQ(::mkdirat(fds.back(), name.c_str(), 0755), 0);
        fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
        path += "/" + name;
        const int file = ::openat(fds.back(), "t.mp3", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }

    platform::SystemDirLister lister;
    std::string prefix = tree.path("top");
    EXPECT_TRUE(list(lister, prefix).listed);
    for (std::size_t level = 1; level < fds.size(); ++level) {
        prefix += "/" + name;
        SCOPED_TRACE(prefix.size());
        const Seen seen = list(lister, prefix);
        EXPECT_EQ(seen.listed, prefix.size() < PATH_MAX);
        if (seen.listed) {
            EXPECT_EQ(seen.files, std::set<std::string>{"t.mp3"});
        }
    }
    EXPECT_FALSE(list(lister, prefix).listed);

    // The tree cannot be removed by its paths: bottom up, through the directories held open.
    for (std::size_t level = fds.size() - 1; level > 0; --level) {
        EXPECT_EQ(::unlinkat(fds[level], "t.mp3", 0), 0);
        ::close(fds[level]);
        EXPECT_EQ(::unlinkat(fds[level - 1], name.c_str(), AT_REMOVEDIR), 0);
    }
    ::close(fds.front());
}

TEST(DirListingLinux, ALinkToAFileOfAKernelFileSystemIsNotListed)
{
    // Such files report a size of 0 or 4096 whatever they hold, and hold the process's own
    // environment or the kernel's symbols: no music, and nothing to copy onto a stick.
    TempTree tree;
    tree.file("m/real.mp3", 10);
    std::filesystem::create_symlink("real.mp3", tree.path("m/link.mp3"));
    for (const char* target :
        {"/proc/self/environ", "/proc/version", "/proc/kallsyms", "/sys/kernel/uevent_seqnum", "/sys/power/state"}) {
        if (::access(target, F_OK) == 0) {
            std::filesystem::create_symlink(
                target, tree.path("m/" + std::filesystem::path(target).filename().string() + ".mp3"));
        }
    }
    ASSERT_TRUE(std::filesystem::exists(tree.path("m/environ.mp3")));
    platform::SystemDirLister lister;
    EXPECT_EQ(list(lister, tree.path("m")).files, (std::set<std::string>{"link.mp3", "real.mp3"}));
}

} // namespace
} // namespace vantoli
