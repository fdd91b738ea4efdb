#include "pick/pick_run.h"

#include "generation/budget.h"
#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "pick/copy_file.h"
#include "pick/progress.h"
#include "pick/safe_name.h"
#include "pick/summary.h"
#include "platform/file_info.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"
#include "sets/set_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

namespace vantoli::pick
{
namespace
{

constexpr int kFailed = 1;
constexpr int kStopped = 130;
constexpr double kDefaultBudgetMegabytes = 32; // the window's preset

void report(const std::string& message)
{
    std::fprintf(stderr, "vantoli-pick: %s\n", message.c_str());
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// The directory set: the set file's lists, then the command line's directories.
bool gatherDirectorySet(const PickOptions& options, StringList& searchDirs, StringList& excludeDirs)
{
    if (options.setFile) {
        switch (LoadSetFile(*options.setFile, searchDirs, excludeDirs)) {
        case SetLoad::Missing:
            report("no set file " + *options.setFile);
            return false;
        case SetLoad::Failed:
            report("cannot read the set file " + *options.setFile + ": it cannot be opened or is damaged");
            return false;
        case SetLoad::Loaded:
            break;
        }
    }
    searchDirs.insert(searchDirs.end(), options.searchDirs.begin(), options.searchDirs.end());
    excludeDirs.insert(excludeDirs.end(), options.excludeDirs.begin(), options.excludeDirs.end());
    if (searchDirs.empty()) {
        report("the set file " + *options.setFile + " lists no directory to search");
        return false;
    }
    for (const std::string& dir : searchDirs) {
        std::error_code error;
        if (!std::filesystem::is_directory(dir, error)) {
            report("warning: no directory " + dir + " to search");
        }
    }
    return true;
}

bool writeStandardOutput(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// A folder lists its files in the file system's own order (the order of creation on FAT and tmpfs,
// a hash on ext4), which a copy of the tree need not keep. Drawn from path order within each search
// directory's share of the pool, a seed gives the same list on any copy of the tree.
CandidatePool inPathOrder(const CandidatePool& pool, const std::vector<std::size_t>& shareEnds)
{
    std::vector<std::string_view> paths;
    paths.reserve(pool.count());
    for (std::size_t k = 0; k < pool.count(); ++k) {
        paths.push_back(pool.item(k));
    }
    std::size_t start = 0;
    for (const std::size_t end : shareEnds) {
        std::sort(paths.begin() + static_cast<std::ptrdiff_t>(start), paths.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    CandidatePool sorted;
    for (const std::string_view path : paths) {
        sorted.add(path);
    }
    return sorted;
}

struct CopyPlan
{
    std::string folder;
    std::string playlistPath;
    FolderSpace space;
    int numberWidth = 3;
};

// Copies the playlist's files into the folder in draw order, with the folder's own playlist of the
// copies. The playlist is written first, while its room is sure, and cut back to the files copied
// when a copy fails. False when something failed; `summary` says how far it got.
bool copyPlaylist(const StringList& playlist, const CopyPlan& plan, Progress& progress,
    const volatile std::sig_atomic_t& stop, Summary& summary)
{
    StringList names;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < playlist.size(); ++i) {
        names.push_back(CopyName(i + 1, plan.numberWidth, baseName(playlist[i])));
        bytes += platform::OrdinaryFileLength(playlist[i]).value_or(0);
        if (exists(plan.folder + "/" + names.back())) {
            report("will not overwrite " + plan.folder + "/" + names.back() + "; nothing copied");
            return false;
        }
    }
    if (!platform::WriteFileWhole(plan.playlistPath, PlaylistText(names))) {
        report("cannot write the playlist " + plan.playlistPath + "; nothing copied");
        return false;
    }
    summary.playlist = plan.playlistPath;
    std::uint64_t copiedBytes = 0;
    std::uint64_t listedBytes = 0; // the playlist's lines of the files copied
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < playlist.size() && !failure; ++i) {
        failure = CopyFileWhole(playlist[i], plan.folder + "/" + names[i], [&](std::uint64_t fileBytes) {
            progress.copying(i, playlist.size(), copiedBytes + fileBytes, bytes);
            return stop == 0;
        });
        if (!failure) {
            copiedBytes += platform::OrdinaryFileLength(plan.folder + "/" + names[i]).value_or(0);
            listedBytes += names[i].size() + 2;
            summary.copiedFiles = i + 1;
        }
    }
    progress.finish();
    if (failure) {
        report(*failure + "; copied " + std::to_string(summary.copiedFiles) + " of " + std::to_string(playlist.size())
            + " files");
        if (!KeepFirstBytes(plan.playlistPath, listedBytes)) {
            report("cannot cut the playlist " + plan.playlistPath + " back to the files copied");
        }
    }
    SyncFolder(plan.folder);
    return !failure;
}

} // namespace

int RunPick(const PickOptions& options, const volatile std::sig_atomic_t& stop)
{
    StringList searchDirs;
    StringList excludeDirs;
    if (!gatherDirectorySet(options, searchDirs, excludeDirs)) {
        return kFailed;
    }
    const std::string listName = options.listName.value_or(kDefaultListName);
    std::optional<CopyPlan> copy;
    if (options.copyTo) {
        std::optional<FolderSpace> space;
        if (!platform::EnsureDirectory(*options.copyTo) || !(space = ProbeFolderSpace(*options.copyTo))) {
            report("cannot use the folder " + *options.copyTo + " to copy into");
            return kFailed;
        }
        copy = CopyPlan{*options.copyTo, *options.copyTo + "/" + FatSafeName("", listName + ".m3u"), *space};
        if (exists(copy->playlistPath)) {
            report("will not overwrite " + copy->playlistPath + "; nothing copied");
            return kFailed;
        }
    }

    Progress progress(!options.quiet);
    CandidatePool pool;
    int statusStep = 0;
    std::size_t directories = 0;
    const std::unique_ptr<platform::DirLister> lister = MakeWalkLister(excludeDirs);
    DirWalker walker(
        excludeDirs, pool, statusStep, [&](std::string_view) { progress.walking(++directories, pool.count()); },
        [&stop] { return stop == 0; }, *lister);
    std::vector<std::size_t> shareEnds;
    for (const std::string& searchDir : searchDirs) {
        if (!walker.DirWalk(kMp3Pattern, searchDir)) {
            progress.finish();
            return kStopped;
        }
        shareEnds.push_back(pool.count());
    }
    progress.finish();
    pool = inPathOrder(pool, shareEnds);

    Summary summary;
    summary.seed = options.seed.value_or(platform::FreshSeed());
    summary.fillRule = options.fillRule;
    summary.copyTo = options.copyTo;
    FileSizer sizeOf = platform::OrdinaryFileLength;
    double budgetBytes = options.budgetMegabytes.value_or(kDefaultBudgetMegabytes) * kBytesPerMegabyte;
    double fillBytes = budgetBytes;
    if (copy) {
        budgetBytes = std::min(options.budgetMegabytes ? budgetBytes : std::numeric_limits<double>::infinity(),
            static_cast<double>(copy->space.freeBytes));
        // Each file brings its playlist line and its folder entry; the last, partly filled blocks of
        // the playlist and of the folder are kept aside.
        fillBytes = std::max(0.0, budgetBytes - 2.0 * static_cast<double>(copy->space.blockSize));
        copy->numberWidth = CopyNumberWidth(pool.count());
        sizeOf = [&copy](const std::string& path) -> std::optional<std::uint64_t> {
            const std::optional<std::uint64_t> length = platform::OrdinaryFileLength(path);
            if (!length) {
                return std::nullopt;
            }
            // Every number has the same width, so any number gives the name's length.
            const std::string name = CopyName(1, copy->numberWidth, baseName(path));
            return RoundUpToBlock(*length, copy->space.blockSize) + name.size() + 2 + FolderEntryBytes(name);
        };
    }
    summary.budgetBytes = static_cast<std::uint64_t>(budgetBytes);
    platform::SeededRandom random(summary.seed);
    StringList playlist;
    summary.bytes = FillPlaylist(pool, playlist, fillBytes / kBytesPerMegabyte, random, sizeOf, options.fillRule);
    summary.files = playlist.size();

    bool done = true;
    if (copy) {
        done = copyPlaylist(playlist, *copy, progress, stop, summary);
    } else if (options.outputFile == "-") {
        done = writeStandardOutput(PlaylistText(playlist));
    } else if (options.outputFile) {
        done = platform::WriteFileWhole(
            *options.outputFile, PlaylistText(playlist), platform::WriteMode::ReplaceOrStream);
        summary.playlist = *options.outputFile;
    } else {
        done = WritePlayList(playlist, listName);
        summary.playlist = PlaylistPath(DesktopFolder(), listName);
    }
    if (!done && !copy) {
        report("cannot write the playlist" + (summary.playlist ? " " + *summary.playlist : std::string()));
        summary.playlist.reset();
    }
    if (options.json) {
        writeStandardOutput(SummaryJson(summary) + "\n");
    } else if (!options.quiet) {
        std::fprintf(stderr, "%s\n", SummaryLine(summary).c_str());
    }
    if (copy && stop != 0) {
        return kStopped;
    }
    return done ? 0 : kFailed;
}

} // namespace vantoli::pick
