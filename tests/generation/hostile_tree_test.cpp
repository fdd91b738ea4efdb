// Trees that a walk must survive: links in cycles, fan-outs and to nowhere, special files named like
// music, directories it may not read, and a tree that changes while the walk lets window events run.
// Each holds for a walk that lists on its own thread and for one that reads listings ahead on workers.
#include "generation/dir_walk.h"
#include "generation/walk_lister.h"
#include "support/child_process.h"
#include "support/random_pick_run.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace vantoli
{
namespace
{

using testing::Check;
using testing::RunInChild;
using testing::RunRandomPick;
using testing::Sorted;
using testing::TempTree;

constexpr char kEverything[] = "100000";

// A chain of directories, each holding one file, whose full paths grow past the longest path the
// system opens: made and removed a level at a time, relative to the level above.
class DeepChain
{
public:
    DeepChain(const std::string& top, const std::string& name, int levels)
        : m_top(top)
        , m_name(name)
        , m_levels(levels)
    {
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string dir = top;
        for (int level = 0; level < levels && fd >= 0; ++level) {
            ::close(::openat(fd, "f.mp3", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            m_files.push_back(dir + "/f.mp3");
            ::mkdirat(fd, name.c_str(), 0755);
            const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = below;
            dir += "/" + name;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~DeepChain() { removeBelow(::open(m_top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), m_levels); }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // Every file of the chain, from the top down.
    const StringList& files() const { return m_files; }

private:
    void removeBelow(int fd, int levels) const
    {
        if (fd < 0) {
            return;
        }
        if (levels > 0) {
            removeBelow(::openat(fd, m_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), levels - 1);
            ::unlinkat(fd, m_name.c_str(), AT_REMOVEDIR);
        }
        ::unlinkat(fd, "f.mp3", 0);
        ::close(fd);
    }

    const std::string m_top;
    const std::string m_name;
    const int m_levels;
    StringList m_files;
};

// The walk's thread alone; one worker beside it; as many as the lister ever takes.
class HostileTree : public ::testing::TestWithParam<unsigned>
{
protected:
    unsigned threads() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(ListingThreads, HostileTree, ::testing::Values(1U, 2U, 8U),
    [](const ::testing::TestParamInfo<unsigned>& param) { return std::to_string(param.param) + "threads"; });

// A pick of everything under `top` in a child, which a hang or a crash cannot take the test program
// down with; `check` adds to the failures what the outcome gets wrong. The child's report comes back.
std::string pickInChild(const std::string& top, unsigned threads,
    const std::function<void(const testing::RandomPickOutcome&, std::string& failures)>& check,
    std::chrono::seconds limit)
{
    return RunInChild(
        [&] {
            std::string failures;
            const testing::RandomPickOutcome outcome = RunRandomPick({top}, kEverything, {}, {}, {}, threads);
            Check(failures, outcome.completed, "the walk did not complete");
            check(outcome, failures);
            return failures;
        },
        limit);
}

void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_P(HostileTree, OnlyOrdinaryFilesAndLinksToThemReachThePlaylist)
{
    TempTree tree;
    tree.file("m/a/song.mp3", 10);
    tree.file("m/dir.mp3/inner.mp3", 20); // a directory named like a song is walked, not listed
    ASSERT_EQ(::symlink("..", tree.path("m/a/loop").c_str()), 0);
    ASSERT_EQ(::symlink(".", tree.path("m/a/self").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.mp3", tree.path("m/dangling.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("knot.mp3", tree.path("m/knot.mp3").c_str()), 0); // a link to itself
    ASSERT_EQ(::symlink("a/song.mp3", tree.path("m/linked.mp3").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("m/x.mp3").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("x.mp3", tree.path("m/to-fifo.mp3").c_str()), 0);
    makeSocket(tree.path("m/a/x.mp3"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(tree.path("m/null.mp3").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }

    // Opening the FIFO to read it would block forever: the child's time limit turns that into a failure.
    std::string report = pickInChild(
        tree.path("m"), threads(),
        [&tree](const testing::RandomPickOutcome& outcome, std::string& failures) {
            Check(failures,
                Sorted(outcome.playlist)
                    == StringList{tree.path("m/a/song.mp3"), tree.path("m/dir.mp3/inner.mp3"),
                        tree.path("m/linked.mp3")},
                "the playlist holds something other than the two ordinary files and the link to one");
            Check(failures, outcome.total == 40, "the total is not 10 + 20 + 10 bytes");
        },
        std::chrono::seconds(30));
    EXPECT_EQ(report, "");
    EXPECT_TRUE(fs::is_fifo(tree.path("m/x.mp3")));
}

// Two links from every directory of a chain to the next one: 2^24 paths lead to the last. Each
// directory is walked once, by whichever path the walk meets first, and reading ahead stays as bounded.
TEST_P(HostileTree, ALinkFanOutIsWalkedOnceThroughAndEndsInTime)
{
    constexpr int kDepth = 24;
    TempTree tree;
    for (int depth = 0; depth < kDepth; ++depth) {
        const std::string dir = "m/d" + std::to_string(depth);
        tree.file(dir + "/" + std::to_string(depth) + ".mp3", 1);
        if (depth + 1 < kDepth) {
            for (const char* link : {"/left", "/right"}) {
                ASSERT_EQ(::symlink(("../d" + std::to_string(depth + 1)).c_str(), tree.path(dir + link).c_str()), 0);
            }
        }
    }
    std::string report = pickInChild(
        tree.path("m"), threads(),
        [](const testing::RandomPickOutcome& outcome, std::string& failures) {
            std::set<std::string> names;
            for (const std::string& entry : outcome.playlist) {
                names.insert(fs::path(entry).filename().string());
            }
            Check(failures, outcome.playlist.size() == kDepth && names.size() == kDepth,
                "the playlist does not hold each directory's file exactly once");
            // m, each directory under it, and each link met once: a step each, the links not followed further.
            Check(failures, outcome.directories == 1 + kDepth + 2 * (kDepth - 1),
                "the walk did not count each directory and link reached once");
        },
        std::chrono::seconds(60));
    EXPECT_EQ(report, "");
}

// A tree whose directories a user may not read or enter. Root reads everything, so the walk then runs
// in a child that has become the unprivileged user "nobody".
TEST_P(HostileTree, ADirectoryThatCannotBeReadIsSkippedWithItsSubtreeAndItsSiblingsStay)
{
    TempTree tree;
    tree.file("m/locked/hidden.mp3");
    tree.file("m/locked/below/deeper.mp3");
    tree.file("m/listable/seen-but-unreachable.mp3"); // listed, but its size cannot be read: dropped at the draw
    tree.file("m/enterable/unlisted.mp3");
    tree.file("m/open/ok.mp3", 3);
    tree.file("m/top.mp3", 4);
    tree.file("closed/never.mp3");
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
        fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    fs::permissions(tree.root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const struct
    {
        const char* dir;
        mode_t mode;
    } locks[] = {{"m/locked", 0}, {"m/listable", 0444}, {"m/enterable", 0111}, {"closed", 0}};
    for (const auto& lock : locks) {
        ASSERT_EQ(::chmod(tree.path(lock.dir).c_str(), lock.mode), 0);
    }

    std::string report = RunInChild([this, &tree] {
        std::string why;
        if (!testing::DropRootRights(why)) {
            return why;
        }
        std::string failures;
        const testing::RandomPickOutcome outcome
            = RunRandomPick({tree.path("m"), tree.path("closed")}, kEverything, {}, {}, {}, threads());
        Check(failures, outcome.completed, "the walk did not complete");
        Check(failures, Sorted(outcome.playlist) == StringList{tree.path("m/open/ok.mp3"), tree.path("m/top.mp3")},
            "the playlist is not exactly the readable files");
        Check(failures, outcome.total == 7, "the total is not 3 + 4 bytes");
        // m, its four subdirectories, and the closed search directory: one step each, opened or not.
        Check(failures, outcome.directories == 6, "the walk did not count each directory entered once");
        return failures;
    });
    EXPECT_EQ(report, "");
}

// The event pump runs the window's handlers in the middle of the walk; a directory may be gone by
// the time the walk reaches it. Whatever the lister read ahead, the playlist holds only what is there.
TEST_P(HostileTree, ADirectoryThatVanishesDuringTheWalkLeavesOnlyWhatIsStillThere)
{
    const struct
    {
        const char* name;
        const char* removed; // at the first event pump, before any subdirectory is entered
        StringList left;
    } cases[] = {
        {"a sibling not yet walked", "m/b", {"m/a/1.mp3", "m/c/4.mp3", "m/top.mp3"}},
        {"a deeper directory", "m/b/deep", {"m/a/1.mp3", "m/b/2.mp3", "m/c/4.mp3", "m/top.mp3"}},
        {"the search directory itself", "m", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (const char* file : {"m/a/1.mp3", "m/b/2.mp3", "m/b/deep/3.mp3", "m/c/4.mp3", "m/top.mp3"}) {
            tree.file(file, 1);
        }
        int pumps = 0;
        const std::string removed = tree.path(c.removed);
        const testing::RandomPickOutcome outcome = RunRandomPick(
            {tree.path("m")}, kEverything,
            [&] {
                if (pumps++ == 0) {
                    // Time for the workers to read the doomed listings ahead; the outcome is the same without.
                    std::this_thread::sleep_for(std::chrono::milliseconds(threads() > 1 ? 50 : 0));
                    fs::remove_all(removed);
                }
                return true;
            },
            {}, {}, threads());
        StringList expected;
        for (const std::string& file : c.left) {
            expected.push_back(tree.path(file));
        }
        EXPECT_TRUE(outcome.completed);
        EXPECT_GE(pumps, 1);
        EXPECT_EQ(Sorted(outcome.playlist), expected);
        EXPECT_EQ(outcome.total, expected.size());
    }
}

// Paths past PATH_MAX cannot be opened or measured by their full path: the walk completes, and the
// playlist holds exactly the files whose full paths can still be opened.
TEST_P(HostileTree, ATreeDeeperThanTheLongestPathEndsWhereItsPathsCanNoLongerBeOpened)
{
    TempTree tree;
    const DeepChain chain(tree.dir("m"), std::string(200, 'd'), 2 * PATH_MAX / 201);
    StringList reachable;
    for (const std::string& file : chain.files()) {
        if (file.size() < PATH_MAX) {
            reachable.push_back(file);
        }
    }
    ASSERT_LT(reachable.size(), chain.files().size());
    std::string report = pickInChild(
        tree.path("m"), threads(),
        [&reachable](const testing::RandomPickOutcome& outcome, std::string& failures) {
            Check(failures, Sorted(outcome.playlist) == Sorted(reachable),
                "the playlist is not exactly the files whose paths can be opened");
        },
        std::chrono::seconds(30));
    EXPECT_EQ(report, "");
}

TEST_P(HostileTree, AFileRemovedBetweenWalkAndDrawIsNotListedNorCounted)
{
    TempTree tree;
    tree.file("m/a.mp3", 10);
    tree.file("m/gone.mp3", 20);
    tree.file("m/sub/b.mp3", 30);
    const testing::RandomPickOutcome outcome = RunRandomPick(
        {tree.path("m")}, kEverything, {}, [&tree] { fs::remove(tree.path("m/gone.mp3")); }, {}, threads());
    EXPECT_EQ(Sorted(outcome.playlist), (StringList{tree.path("m/a.mp3"), tree.path("m/sub/b.mp3")}));
    EXPECT_EQ(outcome.total, 40U);
}

} // namespace
} // namespace vantoli
