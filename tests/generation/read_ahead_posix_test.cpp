// Links: directories reached twice, and cycles, which only POSIX file systems hold.
#include "generation/read_ahead_test_support.h"
#include "platform/path_rules.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace vantoli
{
namespace
{

using testing::TempTree;
using testing::WalkOutcome;
using testing::WalkWith;

TEST(ReadAheadPosix, LinksGiveTheSingleThreadPoolAndTheReadingAheadEnds)
{
    TempTree tree;
    tree.file("m/a/song.mp3");
    tree.file("m/a/inner/deeper.mp3");
    ASSERT_EQ(::symlink("..", tree.path("m/a/loop").c_str()), 0); // a cycle through the parent
    ASSERT_EQ(::symlink("../a", tree.path("m/a/again").c_str()), 0); // the directory itself again
    ASSERT_EQ(::symlink("../../a", tree.path("m/a/inner/up").c_str()), 0); // a cycle two levels up
    // A second way into y, met before y itself: the walk enters y through the link only.
    for (int album = 0; album < 6; ++album) {
        tree.file("m/y/album" + std::to_string(album) + "/t.mp3");
    }
    tree.dir("m/x");
    ASSERT_EQ(::symlink("../y", tree.path("m/x/l1").c_str()), 0);
    tree.file("outside/extra.mp3");
    ASSERT_EQ(::symlink(tree.path("outside").c_str(), tree.path("m/ext").c_str()), 0);

    platform::SystemDirLister single;
    const WalkOutcome expected = WalkWith({tree.path("m")}, {}, single);
    for (const unsigned workers : {1U, 2U, 7U}) {
        SCOPED_TRACE(workers);
        ListerLog log;
        WalkOutcome outcome;
        {
            ReadAheadLister lister({}, workers, log.factory());
            outcome = WalkWith({tree.path("m")}, {}, lister);
        }
        EXPECT_EQ(outcome.pool, expected.pool);
        EXPECT_EQ(outcome.captions, expected.captions);
        // Nothing below a directory that is its own ancestor; at most the subtree the walk passed over.
        for (const std::string& listed : log.listed()) {
            EXPECT_FALSE(platform::IsOrLiesBelow(listed, tree.path("m/a/loop")) && listed != tree.path("m/a/loop"))
                << listed;
            EXPECT_FALSE(platform::IsOrLiesBelow(listed, tree.path("m/a/again")) && listed != tree.path("m/a/again"))
                << listed;
        }
        EXPECT_LE(log.listed().size(), expected.walked.size() + 7);
    }
}

// The listers of a threaded walk share the process's open descriptors, and each holds some open
// between listings: under a low limit none is held, and no worker runs out and leaves a folder out.
TEST(ReadAheadPosix, AThreadedWalkUnderALowLimitOnOpenFilesFindsEveryFile)
{
    TempTree tree;
    StringList files;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            std::string chain = "m/" + std::to_string(a) + "/" + std::to_string(b);
            for (int level = 0; level < 16; ++level) {
                chain += "/d";
                files.push_back(tree.file(chain + "/t.mp3"));
            }
        }
    }
    std::sort(files.begin(), files.end());
    const std::string report = testing::RunInChild([&tree, &files] {
        // A dozen descriptors free: a new one takes the lowest free number, which must lie below the limit.
        std::set<int> open;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            open.insert(std::stoi(entry.path().filename().string()));
        }
        int free = 0;
        int limitFd = 0;
        for (; free < 12; ++limitFd) {
            free += open.count(limitFd) == 0 ? 1 : 0;
        }
        const struct rlimit limit = {static_cast<rlim_t>(limitFd), static_cast<rlim_t>(limitFd)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return std::string("cannot lower the limit on open files");
        }
        std::string failures;
        for (const unsigned workers : {0U, 7U}) {
            ReadAheadLister lister({}, workers, [] { return std::make_unique<platform::SystemDirLister>(); });
            StringList pool = WalkWith({tree.path("m")}, {}, lister).pool;
            std::sort(pool.begin(), pool.end());
            testing::Check(failures, pool == files,
                std::to_string(workers) + " workers found " + std::to_string(pool.size()) + " files of "
                    + std::to_string(files.size()) + "\n");
        }
        return failures;
    });
    EXPECT_EQ(report, "");
}

// Random trees with links to folders, to their ancestors and to files, and folders that an ordinary
// user may not read or not enter: walked as "nobody", since root reads everything.
TEST(ReadAheadPosix, AgreesWithTheSingleThreadWalkOnRandomTreesWithLinksAndLockedFolders)
{
    TempTree tree;
    std::vector<WalkCase> cases;
    const TreeExtras extras{
        [](const std::string& target, const std::string& link) { return ::symlink(target.c_str(), link.c_str()) == 0; },
        [&cases](const std::string& dir) {
            // Neither listable nor enterable, listable only, enterable only.
            static constexpr mode_t kModes[] = {0, 0444, 0111};
            return ::chmod(dir.c_str(), kModes[cases.size() % 3]) == 0;
        },
    };
    for (const std::uint64_t seed : WalkCaseSeeds(120)) {
        cases.push_back(MakeWalkCase(tree, seed, extras));
    }
    ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);

    const std::string report = testing::RunInChild(
        [&cases] {
            std::string why;
            if (!testing::DropRootRights(why)) {
                return why;
            }
            std::string failures;
            for (const WalkCase& walkCase : cases) {
                failures += DifferencesFromSingleThread(walkCase);
            }
            return failures;
        },
        std::chrono::seconds(240));
    EXPECT_EQ(report, "");
}

} // namespace
} // namespace vantoli
