/*
 * Builds a random directory tree on disk and a matching set of search and exclude lists, with
 * every choice drawn from one generator started with the seed. The tree is grown first, then links
 * and locks are added if the caller supplied the means, and the lists are drawn last from the
 * folders that were made. Because the draws share one sequence, adding, removing or reordering one
 * changes everything drawn after it for the same seed. A separate function picks the seeds, from
 * the environment or as a fixed range.
 */
#include "generation/walk_cases.h"
#include "platform/path_rules.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

namespace vantoli
{

namespace
{

constexpr std::string_view kDirNames[] = {"a", "ab", "a b", "b", "Rock", "rock", "c.mp3", ".hidden"};
constexpr std::string_view kFileNames[] = {"x.mp3", "Y.MP3", "w.Mp3", "z.txt", ".h.mp3", "ab.mp3"};

class CaseMaker
{
public:
    CaseMaker(const testing::TempTree& tree, std::uint64_t seed)
        : m_tree(tree)
        , m_random(seed)
    { }

    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // n must be at least 1, since n - 1 would wrap around at 0; any() therefore needs a non-empty
    // list.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

    template <typename T> const T& any(const std::vector<T>& items) { return items[below(items.size())]; }

    void grow(const std::string& relative, int depth)
    {
        // A folder is recorded before its children, so the first entry of m_dirs is the top of the
        // tree, which MakeWalkCase relies on.
        m_dirs.push_back(m_tree.dir(relative));
        for (std::string_view name : kFileNames) {
            if (chance(30)) {
                m_files.push_back(m_tree.file(relative + "/" + std::string(name), below(4) * 1000));
            }
        }
        if (depth == 0) {
            return;
        }
        const std::size_t subdirs = below(4);
        for (std::string_view name : kDirNames) {
            // Each of the 8 names passes with probability subdirs / 8, so subdirs is the average
            // number of children and not a limit: at 3 there are three on average, but any number
            // up to 8 can occur. At 0 none passes.
            if (below(std::size(kDirNames)) < subdirs) {
                grow(relative + "/" + std::string(name), depth - 1);
            }
        }
    }

    const std::vector<std::string>& dirs() const { return m_dirs; }
    const std::vector<std::string>& files() const { return m_files; }

private:
    const testing::TempTree& m_tree;
    std::mt19937_64 m_random;
    std::vector<std::string> m_dirs;
    std::vector<std::string> m_files;
};

} // namespace

WalkCase MakeWalkCase(const testing::TempTree& tree, std::uint64_t seed, const TreeExtras& extras)
{
    CaseMaker maker(tree, seed);
    const std::string top = "t" + std::to_string(seed);
    maker.grow(top, 1 + static_cast<int>(maker.below(4)));
    const std::vector<std::string> dirs = maker.dirs();

    // The draws in this block happen only when links can be made, so the same seed gives other
    // lists with makeLink than without it.
    if (extras.makeLink) {
        const std::size_t links = maker.below(4);
        for (std::size_t i = 0; i < links; ++i) {
            const std::string& at = maker.any(dirs);
            // To any folder: an ancestor makes a cycle, a sibling a second way in.
            extras.makeLink(maker.any(dirs), at + platform::kPathSeparator + "l" + std::to_string(i));
            if (!maker.files().empty() && maker.chance(50)) {
                extras.makeLink(
                    maker.any(maker.files()), at + platform::kPathSeparator + "lf" + std::to_string(i) + ".mp3");
            }
        }
    }
    // Locking follows linking because links are created inside these folders. The top folder is
    // spared, or a walk from it would find nothing at all.
    if (extras.lockDir) {
        for (const std::string& dir : dirs) {
            if (dir != dirs.front() && maker.chance(8)) {
                extras.lockDir(dir);
            }
        }
    }

    WalkCase walkCase;
    walkCase.seed = seed;
    const std::size_t searches = 1 + maker.below(4);
    for (std::size_t i = 0; i < searches; ++i) {
        if (maker.chance(10)) {
            walkCase.searchDirs.push_back(tree.path(top + "/missing"));
        } else if (!walkCase.searchDirs.empty() && maker.chance(20)) {
            walkCase.searchDirs.push_back(maker.any(walkCase.searchDirs)); // a duplicate
        } else {
            walkCase.searchDirs.push_back(maker.chance(30) ? dirs.front() : maker.any(dirs));
        }
    }
    const std::size_t excludes = maker.below(4);
    for (std::size_t i = 0; i < excludes; ++i) {
        // The second chance applies to what the first leaves over: 20% repeat a search directory,
        // 15% of the remaining 80%, so 12%, get a trailing separator, and 68% are plain folders.
        if (maker.chance(20)) {
            walkCase.excludeDirs.push_back(maker.any(walkCase.searchDirs));
        } else if (maker.chance(15)) {
            walkCase.excludeDirs.push_back(maker.any(dirs) + platform::kPathSeparator); // excludes nothing
        } else {
            walkCase.excludeDirs.push_back(maker.any(dirs));
        }
    }
    if (maker.chance(20)) {
        walkCase.pumpsBeforeStop = static_cast<int>(maker.below(dirs.size() + 1));
    }
    return walkCase;
}

std::vector<std::uint64_t> WalkCaseSeeds(std::size_t fixedCount)
{
    std::vector<std::uint64_t> seeds;
    const char* count = std::getenv("VANTOLI_WALK_CASES");
    if (count == nullptr) {
        for (std::uint64_t seed = 1; seed <= fixedCount; ++seed) {
            seeds.push_back(seed);
        }
        return seeds;
    }
    const char* first = std::getenv("VANTOLI_WALK_SEED");
    // The start is printed so that a failing run can be repeated: a count of 3 with a seed of 41
    // gives 41, 42 and 43. The remainder keeps a clock seed to nine digits at most.
    const std::uint64_t start = first != nullptr
        ? std::strtoull(first, nullptr, 10)
        : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000000U;
    std::printf("walk cases from seed %llu\n", static_cast<unsigned long long>(start));
    const std::size_t n = std::strtoull(count, nullptr, 10);
    for (std::size_t i = 0; i < n; ++i) {
        seeds.push_back(start + i);
    }
    return seeds;
}

} // namespace vantoli
