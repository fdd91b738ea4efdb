#include "pick/pick_run.h"

#include "generation/budget.h"
#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "pick/ascii_name.h"
#include "pick/copy_file.h"
#include "pick/fill_plan.h"
#include "pick/folder_lock.h"
#include "pick/history.h"
#include "pick/name_text.h"
#include "pick/progress.h"
#include "pick/safe_name.h"
#include "pick/summary.h"
#include "pick/track_tags.h"
#include "platform/file_info.h"
#include "platform/fs_path.h"
#include "platform/path_rules.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"
#include "sets/set_file.h"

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

constexpr double kDefaultBudgetMegabytes = 32; // the window's preset

void report(const std::string& message)
{
    std::fprintf(stderr, "vantoli-pick: %s\n", Printable(message).c_str());
}

std::string baseName(const std::string& path)
{
    return std::string(platform::BaseName(path));
}

std::string joined(const std::string& folder, const std::string& name)
{
    return platform::JoinPath(folder, name);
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
        if (!std::filesystem::is_directory(platform::FsPath(dir), error)) {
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

// Whether a file's extension is one of the formats drawn, in any letter case.
bool isDrawnFormat(std::string_view path, const StringList& formats)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || platform::BaseName(path).size() < path.size() - dot) {
        return false;
    }
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::ranges::find(formats, extension) != formats.end();
}

std::string zeroPadded(std::size_t number, int width)
{
    std::string digits = std::to_string(number);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') + digits;
}

struct CopyPlan
{
    std::string folder;
    std::string playlistPath; // empty with --playlist none
    FolderSpace space;
    std::size_t firstNumber = 1;
    int numberWidth = 3;
    std::optional<std::size_t> perFolder;
    std::size_t firstSubfolder = 1;
    int subfolderWidth = 2;
    bool asciiNames = false;

    // Where the copy of a file goes inside the folder when `copied` copies went before it.
    std::string targetOf(std::size_t copied, const std::string& source) const
    {
        const std::string original = asciiNames ? AsciiName(baseName(source)) : baseName(source);
        const std::string name = CopyName(firstNumber + copied, numberWidth, original, space.nameBytes);
        return perFolder ? joined(subfolderOf(copied), name) : name;
    }
    std::string subfolderOf(std::size_t copied) const
    {
        return zeroPadded(firstSubfolder + copied / perFolder.value_or(1), subfolderWidth);
    }
    // What the copy at a place brings besides its own file: the folder it opens, its one block and
    // its entry.
    std::uint64_t placeBytes(std::size_t place) const
    {
        if (!perFolder || place % *perFolder != 0) {
            return 0;
        }
        return space.blockSize + FolderEntryBytes(subfolderOf(place));
    }
};

// What the options make of the playlist's entries.
struct PlaylistShape
{
    PlaylistDialect dialect;
    std::string folder; // where relative paths start from
    bool relative = false;

    std::string pathOf(const std::string& path) const
    {
        if (!relative) {
            return path;
        }
        return platform::FsPath(path).lexically_relative(platform::FsPath(folder)).string();
    }
};

PlaylistEntry entryOf(const std::string& playlistPath, const std::string& source, TagCache& tags, bool withTags)
{
    PlaylistEntry entry{playlistPath, {}, {}, {}};
    if (withTags) {
        if (const std::optional<TrackTags>& found = tags.of(source)) {
            entry.artist = found->artist;
            entry.title = found->title;
            entry.seconds = found->seconds;
        }
    }
    return entry;
}

// A history line's bytes, counted in the fill so that the history's new run fits on the target too.
std::uint64_t historyLineBytes(const std::string& source)
{
    return source.size() + 1 + static_cast<std::uint64_t>(std::count(source.begin(), source.end(), '\n'))
        + static_cast<std::uint64_t>(std::count(source.begin(), source.end(), '\\'));
}

// What a copy takes on the folder besides its own blocks: its playlist lines, its folder entry and,
// with a history, its line there. The fill counts it, and the copy leaves it aside.
std::uint64_t besidesBlocks(const PlaylistEntry& entry, const PlaylistShape& shape, const std::string& target,
    const std::string& source, bool withHistory)
{
    return EntryBytes(entry, shape.dialect) + FolderEntryBytes(baseName(target))
        + (withHistory ? historyLineBytes(source) : 0);
}

// Makes the folder ready for this run, which owns it: the temporary files a killed run left are
// removed, and the copies are numbered after the highest number a copy there has, which keeps the
// whole copies such a run left (with no playlist) where they are and out of the way; numbered
// folders likewise. A dry run only looks. Nothing when the folder cannot be read.
bool prepareFolder(const std::string& folder, bool dryRun, CopyPlan& plan)
{
    std::error_code error;
    if (dryRun && !std::filesystem::exists(platform::FsPath(folder), error)) {
        return true;
    }
    const std::optional<std::vector<std::string>> names = FolderNames(folder);
    if (!names) {
        return false;
    }
    std::size_t highest = 0;
    std::size_t highestSubfolder = 0;
    for (const std::string& name : *names) {
        if (IsCopyTemporary(name)) {
            if (!dryRun) {
                RemoveFile(joined(folder, name));
            }
        } else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10) {
            highestSubfolder = std::max<std::size_t>(highestSubfolder, std::stoul(name));
        } else {
            highest = std::max<std::size_t>(highest, CopyNumberOf(name).value_or(0));
        }
    }
    plan.firstNumber = highest + 1;
    plan.firstSubfolder = highestSubfolder + 1;
    return true;
}

// The folder's file system, or that of the nearest folder above it that exists, for a dry run that
// makes nothing.
std::optional<FolderSpace> probeSpace(const std::string& folder)
{
    std::filesystem::path probed = platform::FsPath(folder);
    std::error_code error;
    while (!std::filesystem::exists(probed, error) && probed.has_parent_path() && probed != probed.parent_path()) {
        probed = probed.parent_path();
    }
    return ProbeFolderSpace(probed.string());
}

// Copies the playlist's files into the folder in play order, then writes the folder's own playlist of
// the copies that landed, so that at no moment does it name a file that is not whole there. A file
// that cannot be copied as the fill counted it is left out and the copy goes on; a failure of the
// folder stops it. False when something failed; `summary` says how far it got. `landed` receives the
// sources copied.
bool copyPlaylist(const DrawnFiles& drawn, const CopyPlan& plan, const PlaylistShape& shape, bool withHistory,
    TagCache& tags, Progress& progress, const std::atomic<bool>& stop, Summary& summary, StringList& landed)
{
    const StringList& playlist = drawn.files;
    std::optional<NewFile> playlistFile;
    if (!plan.playlistPath.empty()) {
        playlistFile.emplace(plan.playlistPath); // made first, while its folder entry is sure
        if (playlistFile->failure()) {
            report(*playlistFile->failure() + "; nothing copied");
            return false;
        }
    }
    std::uint64_t bytes = 0;
    for (const std::string& path : playlist) {
        bytes += platform::OrdinaryFileLength(path).value_or(0);
    }
    const bool withTags = shape.dialect.kind == PlaylistDialect::Kind::M3u8;
    std::vector<PlaylistEntry> entries;
    std::uint64_t doneBytes = 0; // of the files copied or left out, for the progress bar
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < playlist.size() && !failure && !stop; ++i) {
        const std::string target = plan.targetOf(landed.size(), playlist[i]);
        if (plan.perFolder && landed.size() % *plan.perFolder == 0
            && !platform::EnsureDirectory(joined(plan.folder, plan.subfolderOf(landed.size())))) {
            failure = "cannot make the folder " + joined(plan.folder, plan.subfolderOf(landed.size()));
            break;
        }
        const std::string entryPath = shape.relative ? target : joined(plan.folder, target);
        const PlaylistEntry entry = entryOf(entryPath, playlist[i], tags, withTags);
        const std::uint64_t room = drawn.fileBytes[i]
            - std::min(drawn.fileBytes[i], besidesBlocks(entry, shape, target, playlist[i], withHistory));
        std::uint64_t fileBytes = 0;
        const CopyOutcome outcome
            = CopyFileWhole(playlist[i], joined(plan.folder, target), room, [&](std::uint64_t copiedBytes) {
                  fileBytes = copiedBytes;
                  progress.copying(i, playlist.size(), doneBytes + copiedBytes, bytes);
                  return !stop;
              });
        doneBytes += fileBytes;
        switch (outcome.status) {
        case CopyStatus::Copied:
            landed.push_back(playlist[i]);
            entries.push_back(entry);
            break;
        case CopyStatus::LeftOut:
            progress.finish();
            report("warning: " + outcome.message);
            summary.bytes -= drawn.fileBytes[i];
            break;
        case CopyStatus::Failed:
        case CopyStatus::Stopped:
            failure = outcome.message;
            break;
        }
    }
    progress.finish();
    summary.copiedFiles = landed.size();
    if (failure) {
        report(*failure + "; copied " + std::to_string(landed.size()) + " of " + std::to_string(playlist.size())
            + " files");
    }
    bool written = true;
    if (playlistFile && (!entries.empty() || !failure)) {
        std::vector<std::string> leftOut;
        std::optional<std::string> error = playlistFile->write(DialectText(entries, shape.dialect, leftOut));
        for (const std::string& path : leftOut) {
            report("warning: " + path + " is not UTF-8 and is left out of the m3u8 playlist");
        }
        if (!error) {
            error = playlistFile->name();
        }
        if (error) {
            report(*error + "; the " + std::to_string(landed.size()) + " files copied stay without a playlist");
            written = false;
        } else {
            summary.playlist = plan.playlistPath;
        }
    }
    SyncFolder(plan.folder);
    return !failure && written;
}

// Makes the copy's folder ready and takes it for this run, or says why not. The lock is held to the
// end of the run, so that no other run copies into the folder meanwhile. A dry run takes nothing.
std::optional<CopyPlan> openCopyFolder(
    const PickOptions& options, const std::string& listName, std::optional<FolderLock>& lock)
{
    const std::string& folder = *options.copyTo;
    CopyPlan plan;
    plan.folder = folder;
    plan.perFolder = options.perFolder;
    plan.asciiNames = options.asciiNames;
    std::optional<FolderSpace> space;
    if (options.dryRun) {
        space = probeSpace(folder);
        if (!space || !prepareFolder(folder, true, plan)) {
            report("cannot use the folder " + folder + " to copy into");
            return std::nullopt;
        }
    } else {
        if (platform::EnsureDirectory(folder)) {
            lock.emplace(folder);
        }
        if (lock && lock->state() == FolderLock::State::HeldByAnother) {
            report("another vantoli-pick run is copying into " + folder + "; nothing copied");
            return std::nullopt;
        }
        if (!lock || lock->state() != FolderLock::State::Owned || !prepareFolder(folder, false, plan)
            || !(space = ProbeFolderSpace(folder))) {
            report("cannot use the folder " + folder + " to copy into");
            return std::nullopt;
        }
    }
    plan.space = *space;
    if (options.dialect.kind != PlaylistDialect::Kind::None) {
        plan.playlistPath = joined(folder, FatSafeName("", listName + options.dialect.extension(), space->nameBytes));
        if (platform::AnyEntryAt(plan.playlistPath)) {
            report("will not overwrite " + plan.playlistPath + "; nothing copied");
            return std::nullopt;
        }
    }
    return plan;
}

// The candidates of the directory set in the order the draws count them; nothing when stopped.
std::optional<CandidatePool> collectPool(const StringList& searchDirs, const StringList& excludeDirs,
    const StringList& formats, Progress& progress, const std::atomic<bool>& stop)
{
    PickRun run = NewPickRun(searchDirs, excludeDirs);
    WalkProgress walking(progress, run.pool, stop);
    const std::unique_ptr<platform::DirLister> lister = MakeWalkLister(run.excludeDirs);
    const bool mp3Only = formats == StringList{"mp3"};
    const bool walked = CollectCandidates(run, walking, *lister, mp3Only ? kMp3Pattern : std::string_view("*"));
    progress.finish();
    if (!walked) {
        return std::nullopt;
    }
    CandidatePool pool = inPathOrder(run.pool, run.shareEnds);
    if (mp3Only) {
        return pool;
    }
    CandidatePool drawn;
    for (std::size_t k = 0; k < pool.count(); ++k) {
        if (isDrawnFormat(pool.item(k), formats)) {
            drawn.add(pool.item(k));
        }
    }
    return drawn;
}

// Where the playlist goes without a copy: a file, standard output or the Desktop.
std::string outputPath(const PickOptions& options, const std::string& listName)
{
    if (options.outputFile == "-") {
        return "-";
    }
    if (options.outputFile) {
        std::error_code error; // the parser made sure the path can be made absolute
        return std::filesystem::absolute(platform::FsPath(*options.outputFile), error).lexically_normal().string();
    }
    std::string path = PlaylistPath(DesktopFolder(), listName);
    if (options.dialect.kind == PlaylistDialect::Kind::M3u8) {
        path += "8";
    }
    return path;
}

PlaylistShape shapeOf(const PickOptions& options, const std::optional<CopyPlan>& copy, const std::string& output)
{
    PlaylistShape shape;
    shape.dialect = options.dialect;
    if (copy) {
        shape.relative = options.dialect.paths != PlaylistDialect::Paths::Absolute;
        shape.folder = copy->folder;
    } else {
        shape.relative = options.dialect.paths == PlaylistDialect::Paths::Relative;
        std::error_code error;
        shape.folder = output != "-" ? platform::FsPath(output).parent_path().string()
            : shape.relative         ? std::filesystem::current_path(error).string()
                                     : std::string();
    }
    return shape;
}

// The bytes the fill may take, and what each file counts against them.
struct Budget
{
    double budgetBytes = 0; // what the summary shows
    double fillBytes = 0;
    FillCosts costs;
};

// Without a copy, a file counts its length. With one, it counts what it takes on the folder, and the
// budget is never more than the folder's free space; the history, replaced on the folder, is kept
// room for too.
Budget budgetFor(const PickOptions& options, const std::optional<CopyPlan>& copy, const PlaylistShape& shape,
    TagCache& tags, std::uint64_t historyBytes)
{
    Budget budget;
    budget.budgetBytes = options.budgetMegabytes.value_or(kDefaultBudgetMegabytes) * kBytesPerMegabyte;
    budget.fillBytes = budget.budgetBytes;
    budget.costs.placeBytes = [&copy](std::size_t place) { return copy ? copy->placeBytes(place) : 0; };
    if (!copy) {
        budget.costs.fileBytes = platform::ReadableFileLength;
        return budget;
    }
    if (copy->space.freeKnown) {
        budget.budgetBytes
            = std::min(options.budgetMegabytes ? budget.budgetBytes : std::numeric_limits<double>::infinity(),
                static_cast<double>(copy->space.freeBytes));
    }
    // Each file brings its playlist lines and its folder entry; the last, partly filled blocks of
    // the playlist and of the folder are kept aside, and the playlist's header. The history's new
    // file is written beside the old one before it replaces it.
    const std::uint64_t blockSize = copy->space.blockSize;
    double reserved = 2.0 * static_cast<double>(blockSize) + static_cast<double>(HeaderBytes(shape.dialect));
    const bool withHistory = options.avoidRecent.has_value();
    if (withHistory) {
        reserved += static_cast<double>(
            RoundUpToBlock(historyBytes, blockSize) + blockSize + 2 * FolderEntryBytes(".vantoli-history-XXXXXX"));
    }
    budget.fillBytes = std::max(0.0, budget.budgetBytes - reserved);
    const bool withTags = shape.dialect.kind == PlaylistDialect::Kind::M3u8;
    budget.costs.fileBytes
        = [&copy, &shape, &tags, withTags, withHistory](const std::string& path) -> std::optional<std::uint64_t> {
        const std::optional<std::uint64_t> length = platform::ReadableFileLength(path);
        if (!length) {
            return std::nullopt;
        }
        // Every number has the same width, so any number gives the name's length; a folder's too.
        const std::string target = copy->targetOf(0, path);
        const std::string entryPath = shape.relative ? target : joined(copy->folder, target);
        return RoundUpToBlock(*length, copy->space.blockSize)
            + besidesBlocks(entryOf(entryPath, path, tags, withTags), shape, target, path, withHistory);
    };
    return budget;
}

// Writes the playlist where the options send it. False when it failed, which has been reported.
bool writePlaylist(const PickOptions& options, const std::string& listName, const std::string& output,
    const PlaylistShape& shape, const StringList& playlist, TagCache& tags, Summary& summary)
{
    const bool usual = options.dialect.kind == PlaylistDialect::Kind::M3u && !shape.relative && shape.dialect.crlf
        && !shape.dialect.backslash && !shape.dialect.bom;
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : playlist) {
        entries.push_back(entryOf(shape.pathOf(path), path, tags, shape.dialect.kind == PlaylistDialect::Kind::M3u8));
    }
    std::vector<std::string> leftOut;
    const std::string text = DialectText(entries, shape.dialect, leftOut);
    for (const std::string& path : leftOut) {
        report("warning: " + path + " is not UTF-8 and is left out of the m3u8 playlist");
    }
    bool done = true;
    if (output == "-") {
        done = writeStandardOutput(text);
    } else if (options.outputFile) {
        done = platform::WriteFileWhole(*options.outputFile, text, platform::WriteMode::ReplaceOrStream);
        summary.playlist = *options.outputFile;
    } else if (usual) {
        done = WritePlayList(playlist, listName);
        summary.playlist = output;
    } else {
        done = platform::EnsureDirectory(platform::FsPath(output).parent_path().string())
            && platform::WriteFileWhole(output, text);
        summary.playlist = output;
    }
    if (!done) {
        report("cannot write the playlist" + (summary.playlist ? " " + *summary.playlist : std::string()));
        summary.playlist.reset();
    }
    return done;
}

// The plan a dry run shows: what each file would become and take.
void planOf(const DrawnFiles& drawn, const std::optional<CopyPlan>& copy, const PlaylistShape& shape,
    std::uint64_t budgetBytes, Summary& summary)
{
    for (std::size_t i = 0; i < drawn.files.size(); ++i) {
        const std::string target = copy ? copy->targetOf(i, drawn.files[i]) : shape.pathOf(drawn.files[i]);
        summary.plan.push_back(
            PlanEntry{drawn.files[i], target, drawn.fileBytes[i] + (copy ? copy->placeBytes(i) : 0)});
    }
    if (copy && copy->space.freeKnown) {
        summary.freeBytes = copy->space.freeBytes - std::min(copy->space.freeBytes, summary.bytes);
    } else if (!copy) {
        summary.freeBytes = budgetBytes - std::min(budgetBytes, summary.bytes);
    }
}

void showSummary(const PickOptions& options, const Summary& summary)
{
    if (options.json) {
        writeStandardOutput(SummaryJson(summary) + "\n");
        return;
    }
    if (options.dryRun) {
        writeStandardOutput(PlanText(summary));
    }
    if (!options.quiet) {
        std::fprintf(stderr, "%s\n", SummaryLine(summary).c_str());
    }
}

} // namespace

ExitStatus RunPick(const PickOptions& options, const std::atomic<bool>& stop)
{
    StringList searchDirs;
    StringList excludeDirs;
    if (!gatherDirectorySet(options, searchDirs, excludeDirs)) {
        return ExitStatus::Failed;
    }
    const std::string listName = options.listName.value_or(kDefaultListName);
    // Asked before anything is made there: a budget of nothing would copy nothing and say it did well.
    if (options.copyTo && !options.budgetMegabytes) {
        const std::optional<FolderSpace> space = probeSpace(*options.copyTo);
        if (space && !space->freeKnown) {
            report("the file system of " + *options.copyTo + " does not say how much space is free: give --size");
            return ExitStatus::Usage;
        }
    }
    std::optional<FolderLock> lock;
    std::optional<CopyPlan> copy;
    if (options.copyTo && !(copy = openCopyFolder(options, listName, lock))) {
        return ExitStatus::Failed;
    }
    const std::string output = outputPath(options, listName);
    const std::string historyPath = HistoryPath(options.copyTo, output);
    std::optional<History> history;
    if (options.avoidRecent && !(history = ReadHistory(historyPath))) {
        report("cannot read the history " + historyPath + ": it cannot be opened or is damaged");
        return ExitStatus::Failed;
    }

    Progress progress(!options.quiet && !options.dryRun);
    std::optional<CandidatePool> pool = collectPool(searchDirs, excludeDirs, options.formats, progress, stop);
    if (!pool) {
        return ExitStatus::Stopped;
    }
    if (copy) {
        copy->numberWidth = CopyNumberWidth(copy->firstNumber - 1 + pool->count());
        if (copy->perFolder) {
            const std::size_t lastSubfolder = copy->firstSubfolder + pool->count() / *copy->perFolder;
            copy->subfolderWidth = std::max(2, static_cast<int>(std::to_string(lastSubfolder).size()));
        }
    }
    const PlaylistShape shape = shapeOf(options, copy, output);

    Summary summary;
    summary.seed = options.seed.value_or(platform::FreshSeed());
    summary.fillRule = options.fillRule;
    summary.copyTo = options.copyTo;
    summary.dryRun = options.dryRun;
    TagCache tags;
    const std::uint64_t historyBytes = history ? HistoryText(*history).size() : 0;
    const Budget budget = budgetFor(options, copy, shape, tags, historyBytes);
    summary.budgetBytes = static_cast<std::uint64_t>(budget.budgetBytes);
    FillRequest request{options.fillRule, budget.fillBytes, options.maxPerArtist, options.albums, options.spreadArtists,
        history ? history->recent(*options.avoidRecent) : std::set<std::string>{}};
    platform::SeededRandom random(summary.seed);
    const DrawnFiles drawn = DrawFiles(*pool, request, budget.costs, tags, random);
    summary.bytes = drawn.total;
    summary.files = drawn.files.size();

    if (options.dryRun) {
        planOf(drawn, copy, shape, summary.budgetBytes, summary);
        showSummary(options, summary);
        return ExitStatus::Done;
    }
    StringList landed = drawn.files;
    bool done = true;
    if (copy) {
        landed.clear();
        done = copyPlaylist(drawn, *copy, shape, history.has_value(), tags, progress, stop, summary, landed);
    } else if (options.dialect.kind != PlaylistDialect::Kind::None) {
        done = writePlaylist(options, listName, output, shape, drawn.files, tags, summary);
    }
    if (history && (done || !landed.empty())) {
        history->add(landed, *options.avoidRecent);
        const std::string text = HistoryText(*history);
        if (!platform::EnsureDirectory(platform::FsPath(historyPath).parent_path().string())
            || !platform::WriteFileWhole(historyPath, text)) {
            report("cannot write the history " + historyPath);
            done = false;
        }
    }
    showSummary(options, summary);
    if (copy && stop) {
        return ExitStatus::Stopped;
    }
    return done ? ExitStatus::Done : ExitStatus::Failed;
}

} // namespace vantoli::pick
