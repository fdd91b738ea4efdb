// A whole pick run from a set file on any bytes: the walk with the read-ahead lister on several
// threads, the fill and the playlist text, over a small fixture tree built once. Every entry is
// joined to the fixture's root, so that the run never walks the machine's own folders.
#include "generation/budget.h"
#include "generation/dir_walk.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "platform/dir_listing.h"
#include "platform/file_info.h"
#include "platform/random_source.h"
#include "sets/set_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct FixtureFile
{
    std::string_view path;
    std::uint64_t size;
};

// The fixture's music, each name once, so that a playlist line's last part says which file it is. A
// one-megabyte budget takes r2.mp3 exactly; h.mp3 is walked only by a search directory naming its folder.
constexpr std::array<FixtureFile, 9> kFiles = {{
    {"a.mp3", 1000},
    {"Loud.MP3", 0},
    {"rock/r1.mp3", 300'000},
    {"rock/r2.mp3", 1'048'576},
    {"rock/deep/d1.mp3", 2'500'000},
    {"rock/deep/deeper/d2.mp3", 5},
    {"jazz/j1.mp3", 700'000},
    {"jazz/skip/s1.mp3", 123'456},
    {".hidden/h.mp3", 10},
}};

// The budget texts a run takes, "" and "x" for the misfit path.
constexpr std::array<std::string_view, 9> kBudgets = {"0", "0.001", "1", "2", "4.5", "1e3", "", "x", " 0.3 "};
constexpr std::array<unsigned, 3> kThreads = {2, 3, 8};

// Names the rule that failed, so that a reproducer's log says what it breaks.
void Require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "pick_fuzz: %s\n", rule);
        std::abort();
    }
}

// The fixture tree, removed when the fuzzer ends.
class Fixture
{
public:
    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "vantoli-pick-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_root = pattern;
        for (const FixtureFile& file : kFiles) {
            const fs::path path = fs::path(m_root) / file.path;
            fs::create_directories(path.parent_path());
            std::ofstream(path).close();
            fs::resize_file(path, file.size);
        }
        std::ofstream(fs::path(m_root) / "notes.txt") << "not music";
        fs::create_directories(fs::path(m_root) / "empty");
        fs::create_directory_symlink("rock", fs::path(m_root) / "rock-link");
        fs::create_directory_symlink("..", fs::path(m_root) / "jazz" / "up");
        addFolder(m_root);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                addFolder(entry.path().string());
            }
        }
    }
    ~Fixture() { fs::remove_all(m_root); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::string& root() const { return m_root; }
    bool holds(const vantoli::platform::DirId& folder) const
    {
        return std::ranges::find(m_folders, folder) != m_folders.end();
    }

private:
    void addFolder(const std::string& path)
    {
        struct stat info
        {
        };
        Require(::stat(path.c_str(), &info) == 0, "the fixture's folders can be read");
        m_folders.push_back({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    }

    std::string m_root;
    std::vector<vantoli::platform::DirId> m_folders;
};

const Fixture& TheFixture()
{
    static const Fixture fixture;
    return fixture;
}

// The system reads a path up to its first NUL, so a part is ".." to it when its text before one is.
bool IsParentPart(std::string_view part)
{
    return part.substr(0, part.find('\0')) == "..";
}

// The entry below the fixture root: leading separators and ".." parts dropped, the rest kept as typed
// (doubled and trailing separators included, which exact-match exclusion must see).
std::string BelowRoot(const std::string& root, std::string_view entry)
{
    entry.remove_prefix(std::min(entry.find_first_not_of('/'), entry.size()));
    std::string joined = root + "/";
    bool first = true;
    for (std::size_t start = 0; start <= entry.size();) {
        const std::size_t slash = std::min(entry.find('/', start), entry.size());
        const std::string_view part = entry.substr(start, slash - start);
        if (!IsParentPart(part)) {
            joined.append(first ? "" : "/").append(part);
            first = false;
        }
        start = slash + 1;
    }
    return joined;
}

vantoli::StringList BelowRoot(const std::string& root, const vantoli::StringList& entries)
{
    vantoli::StringList joined;
    for (const std::string& entry : entries) {
        joined.push_back(BelowRoot(root, entry));
    }
    return joined;
}

// FNV-1a: the run's seed, budget, threads and stopping point follow from the input alone, so that a
// reproducer stays one.
std::uint64_t HashOf(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// Passes the listings on, and ends the run at the first that is not a fixture folder: a walk that got
// out of the tree would go on to read the machine's own folders.
class FixtureOnlyLister : public vantoli::platform::DirLister
{
public:
    explicit FixtureOnlyLister(vantoli::platform::DirLister& lister)
        : m_lister(lister)
    { }

    bool List(const std::string& prefix, std::string_view pattern, vantoli::platform::DirListing& out) override
    {
        const bool listed = m_lister.List(prefix, pattern, out);
        Require(!listed || TheFixture().holds(out.id), "the walk stays in the fixture tree");
        return listed;
    }

private:
    vantoli::platform::DirLister& m_lister;
};

struct Observed
{
    std::vector<std::string> events; // a "directory" for each one the walk tells of, then "walk over"
    std::size_t pumps = 0;
};

// The single-thread walk over the same lists, which the run must match entry for entry.
vantoli::StringList ReferencePool(
    const vantoli::StringList& searchDirs, const vantoli::StringList& excludeDirs, Observed& observed)
{
    vantoli::CandidatePool pool;
    vantoli::platform::SystemDirLister systemLister;
    FixtureOnlyLister lister(systemLister);
    vantoli::WalkCallbacks observer([&observed] { observed.events.emplace_back("directory"); },
        [&observed] {
            ++observed.pumps;
            return true;
        });
    vantoli::DirWalker walker(excludeDirs, pool, observer, lister);
    for (const std::string& searchDir : searchDirs) {
        walker.DirWalk(vantoli::kMp3Pattern, searchDir);
    }
    vantoli::StringList entries;
    for (std::size_t i = 0; i < pool.count(); ++i) {
        entries.emplace_back(pool.item(i));
    }
    return entries;
}

// The one place the pick is called, with the lister the window's run walks with.
bool Pick(vantoli::PickRun& run, const vantoli::PickHooks& hooks, std::vector<std::string>& events,
    const std::function<bool()>& pumpEvents, std::uint64_t seed, unsigned threads)
{
    vantoli::WalkCallbacks observer([&events] { events.emplace_back("directory"); }, pumpEvents);
    vantoli::platform::SeededRandom random(seed);
    const auto lister = vantoli::MakeWalkLister(run.excludeDirs, threads);
    FixtureOnlyLister fixtureOnly(*lister);
    return vantoli::RandomPick(run, observer, hooks, random, fixtureOnly);
}

std::string_view LastPart(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

// The size of the fixture file a playlist line names, by its name; nothing for a name no file has.
std::optional<std::uint64_t> FixtureSize(std::string_view line)
{
    for (const FixtureFile& file : kFiles) {
        if (LastPart(file.path) == LastPart(line)) {
            return file.size;
        }
    }
    return std::nullopt;
}

bool IsUnderRoot(const std::string& root, std::string_view line)
{
    if (line.size() <= root.size() + 1 || line.substr(0, root.size() + 1) != root + "/") {
        return false;
    }
    for (std::size_t start = root.size() + 1; start <= line.size();) {
        const std::size_t slash = std::min(line.find('/', start), line.size());
        if (IsParentPart(line.substr(start, slash - start))) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

bool IsPrefixOf(const vantoli::StringList& shorter, const vantoli::StringList& longer)
{
    return shorter.size() <= longer.size() && std::equal(shorter.begin(), shorter.end(), longer.begin());
}

bool IsInOrderIn(const vantoli::StringList& some, const vantoli::StringList& all)
{
    auto next = all.begin();
    for (const std::string& entry : some) {
        next = std::find(next, all.end(), entry);
        if (next == all.end()) {
            return false;
        }
        ++next;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& root = TheFixture().root();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vantoli::StringList searchEntries;
    vantoli::StringList excludeEntries;
    vantoli::ReadSetText(text, searchEntries, excludeEntries); // a damaged set runs with what was read

    vantoli::PickRun run = vantoli::NewPickRun(BelowRoot(root, searchEntries), BelowRoot(root, excludeEntries));
    Observed expected;
    const vantoli::StringList reference = ReferencePool(run.searchDirs, run.excludeDirs, expected);

    const std::uint64_t hash = HashOf(text);
    const std::string_view budget = kBudgets[hash % kBudgets.size()];
    const unsigned threads = kThreads[(hash >> 8) % kThreads.size()];
    // A quarter of the runs are stopped by the window closing, after one of the first pumps.
    const std::optional<std::size_t> stopAfter
        = (hash >> 16) % 4 == 0 ? std::optional<std::size_t>((hash >> 24) % 24) : std::nullopt;

    Observed seen;
    vantoli::StringList unsized;
    vantoli::PickHooks hooks;
    hooks.walkOver = [&seen] { seen.events.emplace_back("walk over"); };
    const std::function<bool()> pumpEvents = [&seen, stopAfter] {
        ++seen.pumps;
        return !stopAfter || seen.pumps <= *stopAfter;
    };
    hooks.budgetMegabytes = [budget] { return vantoli::ParseBudgetText(budget); };
    hooks.sizeOf = [&unsized](const std::string& path) {
        const std::optional<std::uint64_t> length = vantoli::platform::OrdinaryFileLength(path);
        if (!length) {
            unsized.push_back(path);
        }
        return length;
    };
    const bool finished = Pick(run, hooks, seen.events, pumpEvents, hash, threads);

    vantoli::StringList left;
    for (std::size_t i = 0; i < run.pool.count(); ++i) {
        left.emplace_back(run.pool.item(i));
    }
    if (!finished) {
        // Stopped: no fill, and the walk got as far as the single-thread one in the same steps.
        Require(stopAfter && *stopAfter < expected.pumps && seen.pumps == *stopAfter + 1, "stopped at its pump");
        Require(run.playlist.empty() && run.total == 0, "no fill after a stop");
        Require(IsPrefixOf(left, reference) && IsPrefixOf(seen.events, expected.events),
            "a stopped walk is the single-thread walk cut short");
        return 0;
    }
    Require(seen.pumps == expected.pumps, "as many pumps as the single-thread walk");
    expected.events.emplace_back("walk over");
    Require(seen.events == expected.events, "the single-thread walk's directories, then the walk over");

    // The pool the walk found is the reference's, entry for entry: what the fill drew, what it could
    // not size and what it left make it up again, and what it left keeps the pool's order.
    std::map<std::string, std::ptrdiff_t> count;
    for (const std::string& entry : reference) {
        ++count[entry];
    }
    for (const vantoli::StringList* taken : {&run.playlist, &unsized, &left}) {
        for (const std::string& entry : *taken) {
            --count[entry];
        }
    }
    Require(std::ranges::all_of(count, [](const auto& entry) { return entry.second == 0; }),
        "the single-thread walk's pool");
    Require(IsInOrderIn(left, reference), "what the fill left keeps the pool's order");

    // Every line is a fixture file under the root, and the total is theirs and within the budget.
    std::uint64_t total = 0;
    for (const std::string& line : run.playlist) {
        const std::optional<std::uint64_t> fileSize = FixtureSize(line);
        Require(IsUnderRoot(root, line) && fileSize.has_value(), "a line names a fixture file under the root");
        total += *fileSize;
    }
    Require(run.total == total, "the total is the lines' sizes");
    if (const std::optional<double> megabytes = vantoli::ParseBudgetText(budget)) {
        Require(static_cast<double>(total) <= *megabytes * 1048576.0, "the total is within the budget");
    } else {
        Require(run.playlist.empty(), "no budget, no playlist");
    }

    // The playlist text holds the lines in draw order, each ended by CR LF.
    const std::string playlistText = vantoli::PlaylistText(run.playlist);
    vantoli::StringList lines;
    for (std::size_t start = 0; start < playlistText.size();) {
        const std::size_t end = playlistText.find("\r\n", start);
        Require(end != std::string::npos, "every line of the text ends in CR LF");
        lines.push_back(playlistText.substr(start, end - start));
        start = end + 2;
    }
    Require(lines == run.playlist, "the text holds the playlist in draw order");
    return 0;
}
