// Links: directories reached twice, and cycles, which only POSIX file systems hold.
#include "generation/read_ahead_test_support.h"
#include "generation/walk_lister.h"
#include "platform/path_rules.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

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
        EXPECT_EQ(outcome.directories, expected.directories);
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

// What find(1) finds below a search directory, as the walk must: links followed, hidden names and
// the exclude entries pruned with what lies below them, ordinary files named *.mp3 in any letter
// case. Each file is named by its folder's identity and its name, so that a folder that find meets
// twice through links, and the walk once, counts once.
using FolderAndName = std::tuple<dev_t, ino_t, std::string>;
using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identityOf(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Identity{info.st_dev, info.st_ino};
}

std::optional<FolderAndName> folderAndName(const std::string& path)
{
    const std::size_t cut = path.rfind('/');
    const auto folder = cut == std::string::npos ? std::nullopt : identityOf(path.substr(0, cut));
    if (!folder) {
        return std::nullopt;
    }
    return FolderAndName{folder->first, folder->second, path.substr(cut + 1)};
}

std::string findPattern(const std::string& path)
{
    std::string pattern;
    for (const char c : path) {
        if (c == '\\' || c == '*' || c == '?' || c == '[') {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    return pattern;
}

struct Found
{
    std::set<FolderAndName> files;
    // An excluded folder that find also reaches by another way, through a link to one above it, where
    // the exclude entry's text does not hold: the walk enters every folder once, by the way it meets
    // first, so that it may not go there at all.
    bool exclusionByPass = false;
};

Found foundByFind(const TempTree& tree, const std::string& searchDir, const StringList& excludeDirs)
{
    std::vector<std::string> args = {"find", "-L", searchDir, "-mindepth", "1", "(", "-name", ".*", "-prune"};
    for (const std::string& exclude : excludeDirs) {
        args.insert(args.end(), {"-o", "-path", findPattern(exclude), "-prune"});
    }
    args.insert(args.end(), {")", "-o", "-type", "d", "-print0", "-o", "-type", "f", "-iname", "*.mp3", "-print0"});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string output = tree.path("found");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char locale[] = "LC_ALL=C"; // every byte a character, as the walk's own match
    char* environment[] = {locale, nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    EXPECT_EQ(spawned, 0);
    EXPECT_TRUE(spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status));

    Found found;
    std::map<Identity, int> waysIn; // the paths find reached each folder by
    if (const auto top = identityOf(searchDir)) {
        waysIn[*top] = 1;
    }
    const std::string listed = testing::ReadBytes(output).value_or("");
    for (std::size_t from = 0; from < listed.size();) {
        const std::size_t end = listed.find('\0', from);
        const std::string path = listed.substr(from, end - from);
        from = end + 1;
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ++waysIn[{info.st_dev, info.st_ino}];
        } else if (const auto file = folderAndName(path)) {
            found.files.insert(*file);
        }
    }
    for (const std::string& exclude : excludeDirs) {
        const std::size_t cut = exclude.rfind('/');
        const auto parent = cut == std::string::npos ? std::nullopt : identityOf(exclude.substr(0, cut));
        found.exclusionByPass |= parent && identityOf(exclude) && waysIn[*parent] > 1;
    }
    return found;
}

// Random trees with links to folders, to their ancestors and to files, walked one search directory
// at a time on one thread and on several, against find.
TEST(ReadAheadPosix, TheWalksFindWhatFindFinds)
{
    TempTree tree;
    const TreeExtras extras{
        [](const std::string& target, const std::string& link) { return ::symlink(target.c_str(), link.c_str()) == 0; },
        {},
    };
    std::string failures;
    std::size_t compared = 0;
    for (const std::uint64_t seed : WalkCaseSeeds(60)) {
        const WalkCase walkCase = MakeWalkCase(tree, seed, extras);
        for (const std::string& searchDir : walkCase.searchDirs) {
            Found expected;
            if (std::find(walkCase.excludeDirs.begin(), walkCase.excludeDirs.end(), searchDir)
                == walkCase.excludeDirs.end()) {
                expected = foundByFind(tree, searchDir, walkCase.excludeDirs);
            }
            compared += expected.exclusionByPass ? 0 : 1;
            for (const unsigned threads : {1U, 4U}) {
                const auto lister = MakeWalkLister(walkCase.excludeDirs, threads);
                const WalkOutcome outcome = WalkWith({searchDir}, walkCase.excludeDirs, *lister);
                std::set<FolderAndName> walked;
                for (const std::string& file : outcome.pool) {
                    const auto named = folderAndName(file);
                    if (!named || !walked.insert(*named).second) {
                        failures += file + " twice or not there; ";
                    }
                }
                const bool agrees = expected.exclusionByPass
                    ? std::includes(expected.files.begin(), expected.files.end(), walked.begin(), walked.end())
                    : walked == expected.files;
                if (!agrees) {
                    failures += "seed " + std::to_string(seed) + ", " + searchDir + ", " + std::to_string(threads)
                        + " threads: " + std::to_string(walked.size()) + " files against find's "
                        + std::to_string(expected.files.size()) + "\n";
                }
            }
        }
    }
    EXPECT_EQ(failures, "");
    EXPECT_GT(compared, 60U); // most search directories are compared whole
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
