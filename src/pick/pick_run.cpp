#include "pick/pick_run.h"

#include "generation/budget.h"
#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/file_lengths.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "pick/copy_file.h"
#include "pick/folder_lock.h"
#include "pick/name_text.h"
#include "pick/progress.h"
#include "pick/safe_name.h"
#include "pick/summary.h"
#include "platform/file_info.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"
#include "sets/set_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
    std::fprintf(stderr, "vantoli-pick: %s\n", Printable(message).c_str());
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

// The walk's progress on a terminal; an interrupt stops it at its next subdirectory.
class WalkProgress : public WalkObserver
{
public:
    WalkProgress(Progress& progress, const CandidatePool& pool, const std::atomic<bool>& stop)
        : m_progress(progress)
        , m_pool(pool)
        , m_stop(stop)
    { }

    void onDirectory() override { m_progress.walking(++m_directories, m_pool.count()); }
    bool keepGoing() override { return !m_stop; }

private:
    Progress& m_progress;
    const CandidatePool& m_pool;
    const std::atomic<bool>& m_stop;
    std::size_t m_directories = 0;
};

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
    std::size_t firstNumber = 1;
    int numberWidth = 3;

    // What a copy of that name takes besides its blocks: its playlist line and its folder entry.
    std::uint64_t nameRoom(const std::string& name) const { return name.size() + 2 + FolderEntryBytes(name); }
};

// Makes the folder ready for this run, which owns it: the temporary files a killed run left are
// removed, and the copies are numbered after the highest number a copy there has, which keeps the
// whole copies such a run left (with no playlist) where they are and out of the way. Nothing when the
// folder cannot be read.
std::optional<std::size_t> prepareFolder(const std::string& folder)
{
    const std::optional<std::vector<std::string>> names = FolderNames(folder);
    if (!names) {
        return std::nullopt;
    }
    std::size_t highest = 0;
    for (const std::string& name : *names) {
        if (IsCopyTemporary(name)) {
            ::unlink((folder + "/" + name).c_str());
        } else {
            highest = std::max<std::size_t>(highest, CopyNumberOf(name).value_or(0));
        }
    }
    return highest + 1;
}

// Copies the playlist's files into the folder in draw order, then writes the folder's own playlist of
// the copies that landed, so that at no moment does it name a file that is not whole there. A file
// that cannot be copied as the fill counted it is left out and the copy goes on; a failure of the
// folder stops it. False when something failed; `summary` says how far it got.
bool copyPlaylist(const StringList& playlist, const std::vector<std::uint64_t>& counted, const CopyPlan& plan,
    Progress& progress, const std::atomic<bool>& stop, Summary& summary)
{
    NewFile playlistFile(plan.playlistPath); // made first, while its folder entry is sure
    if (playlistFile.failure()) {
        report(*playlistFile.failure() + "; nothing copied");
        return false;
    }
    std::uint64_t bytes = 0;
    for (const std::string& path : playlist) {
        bytes += platform::OrdinaryFileLength(path).value_or(0);
    }
    StringList copies;
    std::uint64_t doneBytes = 0; // of the files copied or left out, for the progress bar
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < playlist.size() && !failure && !stop; ++i) {
        const std::string name
            = CopyName(plan.firstNumber + copies.size(), plan.numberWidth, baseName(playlist[i]), plan.space.nameBytes);
        const std::uint64_t room = counted[i] - std::min(counted[i], plan.nameRoom(name));
        std::uint64_t fileBytes = 0;
        const CopyOutcome outcome
            = CopyFileWhole(playlist[i], plan.folder + "/" + name, room, [&](std::uint64_t copiedBytes) {
                  fileBytes = copiedBytes;
                  progress.copying(i, playlist.size(), doneBytes + copiedBytes, bytes);
                  return !stop;
              });
        doneBytes += fileBytes;
        switch (outcome.status) {
        case CopyStatus::Copied:
            copies.push_back(name);
            break;
        case CopyStatus::LeftOut:
            progress.finish();
            report("warning: " + outcome.message);
            summary.bytes -= counted[i];
            break;
        case CopyStatus::Failed:
        case CopyStatus::Stopped:
            failure = outcome.message;
            break;
        }
    }
    progress.finish();
    summary.copiedFiles = copies.size();
    if (failure) {
        report(*failure + "; copied " + std::to_string(copies.size()) + " of " + std::to_string(playlist.size())
            + " files");
    }
    bool written = true;
    if (!copies.empty() || !failure) {
        std::optional<std::string> error = playlistFile.write(PlaylistText(copies));
        if (!error) {
            error = playlistFile.name();
        }
        if (error) {
            report(*error + "; the " + std::to_string(copies.size()) + " files copied stay without a playlist");
            written = false;
        } else {
            summary.playlist = plan.playlistPath;
        }
    }
    SyncFolder(plan.folder);
    return !failure && written;
}

} // namespace

int RunPick(const PickOptions& options, const std::atomic<bool>& stop)
{
    StringList searchDirs;
    StringList excludeDirs;
    if (!gatherDirectorySet(options, searchDirs, excludeDirs)) {
        return kFailed;
    }
    const std::string listName = options.listName.value_or(kDefaultListName);
    std::optional<CopyPlan> copy;
    std::optional<FolderLock> lock; // held to the end, so that no other run copies into the folder meanwhile
    if (options.copyTo) {
        const std::string& folder = *options.copyTo;
        if (platform::EnsureDirectory(folder)) {
            lock.emplace(folder);
        }
        if (lock && lock->state() == FolderLock::State::HeldByAnother) {
            report("another vantoli-pick run is copying into " + folder + "; nothing copied");
            return kFailed;
        }
        std::optional<std::size_t> firstNumber;
        std::optional<FolderSpace> space;
        if (!lock || lock->state() != FolderLock::State::Owned || !(firstNumber = prepareFolder(folder))
            || !(space = ProbeFolderSpace(folder))) {
            report("cannot use the folder " + folder + " to copy into");
            return kFailed;
        }
        copy = CopyPlan{
            folder, folder + "/" + FatSafeName("", listName + ".m3u", space->nameBytes), *space, *firstNumber};
        if (exists(copy->playlistPath)) {
            report("will not overwrite " + copy->playlistPath + "; nothing copied");
            return kFailed;
        }
    }

    Progress progress(!options.quiet);
    PickRun run = NewPickRun(searchDirs, excludeDirs);
    WalkProgress walking(progress, run.pool, stop);
    const std::unique_ptr<platform::DirLister> lister = MakeWalkLister(run.excludeDirs);
    const bool walked = CollectCandidates(run, walking, *lister);
    progress.finish();
    if (!walked) {
        return kStopped;
    }
    CandidatePool pool = inPathOrder(run.pool, run.shareEnds);

    Summary summary;
    summary.seed = options.seed.value_or(platform::FreshSeed());
    summary.fillRule = options.fillRule;
    summary.copyTo = options.copyTo;
    ReadAheadSizer readableLength(pool, platform::ReadableFileLength);
    FileSizer sizeOf = std::ref(readableLength);
    double budgetBytes = options.budgetMegabytes.value_or(kDefaultBudgetMegabytes) * kBytesPerMegabyte;
    double fillBytes = budgetBytes;
    if (copy) {
        budgetBytes = std::min(options.budgetMegabytes ? budgetBytes : std::numeric_limits<double>::infinity(),
            static_cast<double>(copy->space.freeBytes));
        // Each file brings its playlist line and its folder entry; the last, partly filled blocks of
        // the playlist and of the folder are kept aside.
        fillBytes = std::max(0.0, budgetBytes - 2.0 * static_cast<double>(copy->space.blockSize));
        copy->numberWidth = CopyNumberWidth(copy->firstNumber - 1 + pool.count());
        sizeOf = [&copy, &readableLength](const std::string& path) -> std::optional<std::uint64_t> {
            const std::optional<std::uint64_t> length = readableLength(path);
            if (!length) {
                return std::nullopt;
            }
            // Every number has the same width, so any number gives the name's length.
            const std::string name
                = CopyName(copy->firstNumber, copy->numberWidth, baseName(path), copy->space.nameBytes);
            return RoundUpToBlock(*length, copy->space.blockSize) + copy->nameRoom(name);
        };
    }
    summary.budgetBytes = static_cast<std::uint64_t>(budgetBytes);
    platform::SeededRandom random(summary.seed);
    StringList playlist;
    std::vector<std::uint64_t> counted;
    summary.bytes
        = FillPlaylist(pool, playlist, fillBytes / kBytesPerMegabyte, random, sizeOf, options.fillRule, &counted);
    summary.files = playlist.size();

    bool done = true;
    if (copy) {
        done = copyPlaylist(playlist, counted, *copy, progress, stop, summary);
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
    if (copy && stop) {
        return kStopped;
    }
    return done ? 0 : kFailed;
}

} // namespace vantoli::pick
