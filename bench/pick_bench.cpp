// Times the core's pick run on a library: the walk (with a chosen number of listing threads), the
// fill, and the playlist file, with peak memory and counts. Prints one line of key=value pairs per
// measurement, for bench/run to gather into tables.
#include "generation/budget.h"
#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/file_lengths.h"
#include "generation/playlist_file.h"
#include "generation/playlist_fill.h"
#include "generation/random_pick.h"
#include "generation/read_ahead_lister.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli
{
namespace
{

using Clock = std::chrono::steady_clock;
// Shared by the pick and by all passes of the fill, which must draw the same files for their times
// to be comparable.
constexpr std::uint64_t kSeed = 20261222;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The highest value since the process started, which never falls. Linux gives ru_maxrss in KiB,
// hence the factor.
std::uint64_t peakRssBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// The second field of statm is the number of resident pages, taken here as 4096 bytes each. If the
// file cannot be read, the result is 0.
std::uint64_t currentRssBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// The initial values are the defaults for options not given. An empty `output` means that no
// playlist file is written.
struct Options
{
    std::string command;
    std::string root;
    unsigned threads = ListingThreads();
    double sizeMegabytes = 32;
    std::string output;
    std::vector<std::uint64_t> draws = {100, 10'000, 100'000};
};

// Owns the pool, so the entries outlast the walker and the lister that filled it.
struct WalkResult
{
    CandidatePool pool;
    std::uint64_t directories = 0;
    std::uint64_t pumps = 0;
    double seconds = 0;
    // In seconds, with the first gap measured from the start of the walk.
    double longestPumpGap = 0;
};

WalkResult walk(const Options& options)
{
    WalkResult result;
    const StringList excludeDirs;
    Clock::time_point lastPump = Clock::now();
    const Clock::time_point start = lastPump;
    {
        const auto lister = MakeWalkLister(excludeDirs, options.threads);
        WalkCallbacks observer([&result] { ++result.directories; },
            [&result, &lastPump] {
                const Clock::time_point now = Clock::now();
                result.longestPumpGap
                    = std::max(result.longestPumpGap, std::chrono::duration<double>(now - lastPump).count());
                lastPump = now;
                ++result.pumps;
                return true;
            });
        DirWalker walker(excludeDirs, result.pool, observer, *lister);
        walker.DirWalk(kMp3Pattern, options.root);
    }
    result.seconds = secondsSince(start);
    return result;
}

int runWalk(const Options& options)
{
    const std::uint64_t rssBefore = currentRssBytes();
    const WalkResult result = walk(options);
    const std::uint64_t entries = result.pool.count();
    // Taken from the peak, not the current size, so memory that the walk used and gave back is
    // counted too.
    const std::uint64_t rssGrowth = peakRssBytes() - rssBefore;
    // Thread counts 0 and 1 are both shown as 1. The allowance is 1.5 bytes per byte of text plus
    // 16 per entry: 1,000 entries with 60,000 bytes of text may hold 90,000 + 16,000 = 106,000
    // bytes. It is printed next to the held bytes, not enforced.
    std::printf("walk threads=%u seconds=%.4f directories=%llu pool=%llu pumps=%llu longestPumpGapMs=%.3f "
                "textBytes=%zu heldBytes=%zu heldBytesAllowed=%.0f peakRssBytes=%llu rssGrowthPerEntry=%.1f\n",
        options.threads <= 1 ? 1 : options.threads, result.seconds, static_cast<unsigned long long>(result.directories),
        static_cast<unsigned long long>(entries), static_cast<unsigned long long>(result.pumps),
        result.longestPumpGap * 1000, result.pool.textBytes(), result.pool.heldBytes(),
        1.5 * static_cast<double>(result.pool.textBytes()) + 16.0 * static_cast<double>(entries),
        static_cast<unsigned long long>(peakRssBytes()),
        entries == 0 ? 0.0 : static_cast<double>(rssGrowth) / static_cast<double>(entries));
    // An empty pool is a failure, so a wrong root does not pass for a very fast walk.
    return entries == 0 ? 1 : 0;
}

// The whole run as the window makes it: walk, fill with the real file sizes, playlist file.
int runPick(const Options& options)
{
    PickRun run;
    run.searchDirs = {options.root};
    const Clock::time_point start = Clock::now();
    Clock::time_point walked = start;
    PickHooks hooks;
    hooks.walkOver = [&walked] { walked = Clock::now(); };
    const std::string budget = std::to_string(options.sizeMegabytes);
    hooks.budgetMegabytes = [&budget] { return ParseBudgetText(budget); };
    hooks.sizeOf = platform::ReadableFileLength;
    platform::SeededRandom random(kSeed);
    {
        const auto lister = MakeWalkLister(run.excludeDirs, options.threads);
        WalkCallbacks observer([] {}, [] { return true; });
        RandomPick(run, observer, hooks, random, *lister);
    }
    const Clock::time_point filled = Clock::now();
    const bool written = options.output.empty() || platform::WriteFileWhole(options.output, PlaylistText(run.playlist));
    std::printf("pick threads=%u walkSeconds=%.4f fillSeconds=%.4f writeSeconds=%.4f pool=%zu playlist=%zu "
                "totalBytes=%llu peakRssBytes=%llu\n",
        options.threads <= 1 ? 1 : options.threads, std::chrono::duration<double>(walked - start).count(),
        std::chrono::duration<double>(filled - walked).count(), secondsSince(filled),
        run.pool.count() + run.playlist.size(), run.playlist.size(), static_cast<unsigned long long>(run.total),
        static_cast<unsigned long long>(peakRssBytes()));
    return written ? 0 : 1;
}

// The fill on its own, for a number of draws: the pool's select and remove alone, the whole fill
// with sizes that cost nothing (the pool, the playlist's copies of the paths, the budget test), the
// fill with the stat of each drawn file, and the same stats without the fill.
int runFill(const Options& options)
{
    // One walk serves all the draw counts. Each pass below works on its own copy of this pool, so
    // it starts from the same entries.
    const WalkResult walked = walk(options);
    for (const std::uint64_t draws : options.draws) {
        // Also keeps the loop that times the pool alone from drawing out of an empty pool. Lines
        // for earlier draw counts are already printed by then.
        if (draws > walked.pool.count()) {
            std::fprintf(stderr, "the pool holds %zu entries, fewer than %llu\n", walked.pool.count(),
                static_cast<unsigned long long>(draws));
            return 1;
        }
        // A first pass finds the files the seed draws, and the budget that takes exactly them; it also
        // brings their inodes into the cache, for the timed passes alike.
        std::vector<std::string> drawnPaths;
        std::uint64_t drawnBytes = 0;
        {
            CandidatePool pool = walked.pool;
            StringList playlist;
            platform::SeededRandom random(kSeed);
            // The first pass has a budget of 1e12 megabytes, about 1e18 bytes, while this is about
            // 4.6e18. Ordinary files all fit, and once enough are drawn nothing more does.
            constexpr std::uint64_t kTooLarge = std::uint64_t(1) << 62;
            FillPlaylist(pool, playlist, 1e12, random, [&](const std::string& path) -> std::optional<std::uint64_t> {
                if (drawnPaths.size() == draws) {
                    return kTooLarge;
                }
                // A file whose length cannot be read is kept as 0 bytes, so it stays among the
                // drawn paths and adds nothing to the budget.
                const std::optional<std::uint64_t> size = platform::OrdinaryFileLength(path);
                drawnPaths.push_back(path);
                drawnBytes += size.value_or(0);
                return size.value_or(0);
            });
        }

        // Each timed fill draws from a fresh copy of the pool. `before` runs between the copy and the
        // fill, so that the stats alone are timed with the caches as the copy leaves them for the fill.
        auto timedFill = [&walked](std::optional<double> budget, const FileSizer& sizeOf, std::size_t& taken,
                             const std::function<void()>& before) {
            // The copy and `before` come ahead of the clock's start. The result is computed before
            // the locals are destroyed, so freeing the pool and the playlist is not timed either.
            CandidatePool pool = walked.pool;
            before();
            StringList playlist;
            platform::SeededRandom random(kSeed);
            const Clock::time_point begin = Clock::now();
            FillPlaylist(pool, playlist, budget, random, sizeOf);
            taken = playlist.size();
            return secondsSince(begin);
        };
        // The pool's own part of a draw: find the k-th remaining entry, read it, take it out.
        double poolSeconds = 0;
        {
            CandidatePool pool = walked.pool;
            platform::SeededRandom random(kSeed);
            std::size_t pathBytes = 0;
            const Clock::time_point begin = Clock::now();
            // The range shrinks with each removal: from 1,000 entries the first draw is below
            // 1,000 and the second below 999. The entry is read before it is removed, as `k` no
            // longer refers to it afterwards.
            for (std::uint64_t i = 0; i < draws; ++i) {
                const std::size_t k = random.Below(pool.count());
                pathBytes += pool.item(k).size();
                pool.removeAt(k);
            }
            poolSeconds = secondsSince(begin);
            // Gives the sum a use, so that the reads above cannot be optimised away. A draw count
            // of 0 also ends here.
            if (pathBytes == 0) {
                return 1;
            }
        }
        double statsAlone = 0;
        std::uint64_t statBytes = 0;
        // Timed after an untimed pass, as the fill comes right after the timed one.
        const auto timeStatsAlone = [&] {
            // Each pass overwrites the time and the sum, so the second one's values remain.
            for (int pass = 0; pass < 2; ++pass) {
                const Clock::time_point start = Clock::now();
                statBytes = 0;
                for (const std::string& path : drawnPaths) {
                    statBytes += platform::OrdinaryFileLength(path).value_or(0);
                }
                statsAlone = secondsSince(start);
            }
        };
        std::size_t takenWithStats = 0;
        // The budget is the sum of the drawn sizes, so the same seed should take those files
        // again. timeStatsAlone runs inside this call, so `statsAlone` and `statBytes` have no
        // values to use before it.
        const double withStats = timedFill(static_cast<double>(drawnBytes) / kBytesPerMegabyte,
            platform::OrdinaryFileLength, takenWithStats, timeStatsAlone);
        std::size_t takenAlone = 0;
        // Every file costs one byte and the budget is `draws` bytes, so 100 draws fill a budget of
        // 100 bytes without touching a file.
        const double bookkeeping = timedFill(
            static_cast<double>(draws) / kBytesPerMegabyte,
            [](const std::string&) -> std::optional<std::uint64_t> { return 1; }, takenAlone, [] {});

        // A bookkeeping time of 0.02 s over 100,000 draws shows as drawUs=0.2. A fillToStats near
        // 1 means that the fill costs little beyond the stats it has to make.
        std::printf("fill pool=%zu draws=%llu taken=%zu poolMs=%.3f bookkeepingMs=%.3f drawUs=%.4f "
                    "statsAloneMs=%.3f fillWithStatsMs=%.3f fillToStats=%.3f\n",
            walked.pool.count(), static_cast<unsigned long long>(draws), takenWithStats, poolSeconds * 1000,
            bookkeeping * 1000, bookkeeping * 1e6 / static_cast<double>(draws), statsAlone * 1000, withStats * 1000,
            withStats / statsAlone);
        // Times are comparable only if all passes handled the same files. A differing byte sum
        // shows that sizes changed between the passes. The figures are printed before this test,
        // so the exit code tells whether they count.
        if (takenWithStats != draws || takenAlone != draws || statBytes != drawnBytes) {
            std::fprintf(stderr, "the timed fills did not take the %llu files of the first pass\n",
                static_cast<unsigned long long>(draws));
            return 1;
        }
    }
    return 0;
}

// Every file of the pool sized as a fill that draws them all sizes them, on `--threads` threads (after
// an untimed pass that brings the inodes into the cache).
int runSizes(const Options& options)
{
    // The walk keeps the default number of threads, so that `--threads` affects just the sizing
    // being measured.
    Options walkOptions = options;
    walkOptions.threads = ListingThreads();
    const WalkResult walked = walk(walkOptions);
    // Views of the pool's entries, not copies: the pool has to stay alive and unchanged while they
    // are used.
    std::vector<std::string_view> paths(walked.pool.count());
    for (std::size_t k = 0; k < paths.size(); ++k) {
        paths[k] = walked.pool.item(k);
    }
    std::size_t sized = 0;
    double seconds = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const Clock::time_point start = Clock::now();
        const auto lengths = ReadFileLengths(paths, platform::ReadableFileLength, options.threads);
        seconds = secondsSince(start);
        // Counted after the clock is read, so that the count is not part of the time.
        sized = static_cast<std::size_t>(
            std::count_if(lengths.begin(), lengths.end(), [](auto length) { return length.has_value(); }));
    }
    std::printf("sizes threads=%u files=%zu sized=%zu seconds=%.4f\n", options.threads, paths.size(), sized, seconds);
    return sized == 0 ? 1 : 0;
}

// Reads the command, the root and then pairs of name and value. After a false result the options
// may be half filled and must not be used.
bool parse(int argc, char** argv, Options& options)
{
    if (argc < 3) {
        return false;
    }
    options.command = argv[1];
    options.root = argv[2];
    // Stops before a name that has no value; the parity test at the end then rejects it. "walk
    // ROOT --threads" makes argc 4, which is even.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--threads") {
            options.threads = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (name == "--size") {
            options.sizeMegabytes = std::strtod(value, nullptr);
        } else if (name == "--output") {
            options.output = value;
        } else if (name == "--draws") {
            // A given list replaces the default one. For "100,5000" the first number ends at the
            // comma, the next starts after it and ends the list. An empty item, as in "100,,200",
            // consumes no characters and is refused.
            options.draws.clear();
            for (const char* next = value;;) {
                char* end = nullptr;
                options.draws.push_back(std::strtoull(next, &end, 10));
                if (end == next || (*end != ',' && *end != '\0')) {
                    return false;
                }
                if (*end == '\0') {
                    break;
                }
                next = end + 1;
            }
        } else {
            return false;
        }
    }
    // An option that the command does not use, such as `--draws` with "walk", is accepted and has
    // no effect.
    return (argc % 2) == 1
        && (options.command == "walk" || options.command == "pick" || options.command == "fill"
            || options.command == "sizes");
}

} // namespace
} // namespace vantoli

int main(int argc, char** argv)
{
    vantoli::Options options;
    if (!vantoli::parse(argc, argv, options)) {
        std::fprintf(stderr,
            "usage: %s walk ROOT [--threads N]\n"
            "       %s pick ROOT [--threads N] [--size MB] [--output FILE]\n"
            "       %s fill ROOT [--threads N] [--draws N,N,...]\n"
            "       %s sizes ROOT [--threads N]\n"
            "--threads: the threads that list, the walk's own included (default: the cores, at most 8)\n",
            argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    if (options.command == "walk") {
        return vantoli::runWalk(options);
    }
    if (options.command == "pick") {
        return vantoli::runPick(options);
    }
    if (options.command == "sizes") {
        return vantoli::runSizes(options);
    }
    // parse admits four commands, so what remains here is "fill".
    return vantoli::runFill(options);
}
