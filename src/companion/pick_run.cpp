#include "companion/pick_run.h"

#include "companion/console.h"
#include "companion/conversion.h"
#include "companion/copy_file.h"
#include "companion/copy_plan.h"
#include "companion/fill_plan.h"
#include "companion/folder_lock.h"
#include "companion/history.h"
#include "companion/name_text.h"
#include "companion/progress.h"
#include "companion/run_plan.h"
#include "companion/safe_name.h"
#include "companion/summary.h"
#include "generation/budget.h"
#include "generation/candidate_pool.h"
#include "generation/dir_walk.h"
#include "generation/file_lengths.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "platform/fs_path.h"
#include "platform/name_pattern.h"
#include "platform/path_rules.h"
#include "platform/random_source.h"
#include "platform/usable_cores.h"
#include "platform/whole_file.h"
#include "platform/whole_file_temporary.h"
#include "sets/set_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace vantoli::companion
{
namespace
{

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
    const std::string_view name = platform::BaseName(path);
    return std::ranges::any_of(
        formats, [name](const std::string& format) { return platform::HasExtension(name, format); });
}

// Lists as the walk's lister does, but never the folder copied into, however the walk reaches it (a
// link to it, or a search directory reached through one): its copies would be drawn again.
class SkipsFolder : public platform::DirLister
{
public:
    SkipsFolder(std::unique_ptr<platform::DirLister> lister, platform::DirId skipped)
        : m_lister(std::move(lister))
        , m_skipped(skipped)
    { }

    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override
    {
        if (!m_lister->List(prefix, pattern, out)) {
            return false;
        }
        if (out.id == m_skipped) {
            m_lister->SkipBelow(prefix);
            return false; // as a folder that cannot be read: nothing below it counts
        }
        return true;
    }
    void SkipBelow(const std::string& prefix) override { m_lister->SkipBelow(prefix); }

private:
    std::unique_ptr<platform::DirLister> m_lister;
    platform::DirId m_skipped;
};

// The lister of the walk: one that skips the folder copied into, where there is one.
std::unique_ptr<platform::DirLister> walkLister(const StringList& excludeDirs, const std::optional<CopyPlan>& copy)
{
    std::unique_ptr<platform::DirLister> lister = MakeWalkLister(excludeDirs);
    platform::DirListing folder;
    if (copy && platform::SystemDirLister().List(platform::ListingPrefix(copy->reach), "", folder)) {
        return std::make_unique<SkipsFolder>(std::move(lister), folder.id);
    }
    return lister;
}

// The candidates of the directory set in the order the draws count them; nothing when stopped.
std::optional<CandidatePool> collectPool(const StringList& searchDirs, const StringList& excludeDirs,
    const std::optional<CopyPlan>& copy, const StringList& formats, Progress& progress, const std::atomic<bool>& stop)
{
    PickRun run = NewPickRun(searchDirs, excludeDirs);
    WalkProgress walking(progress, run.pool, stop);
    const std::unique_ptr<platform::DirLister> lister = walkLister(run.excludeDirs, copy);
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
    bool capped = false; // --size asked for more than the folder has free
    double fillBytes = 0;
    FillCosts costs;
};

// Without a copy, a file counts its length. With one, it counts what it takes on the folder, and the
// budget is never more than the folder's free space; the history, replaced on the folder, is kept
// room for too.
Budget budgetFor(const PickOptions& options, const std::optional<CopyPlan>& copy, const PlaylistShape& shape,
    TagCache& tags, Conversions& conversions, std::uint64_t historyBytes, ReadAheadSizer& readableLength)
{
    Budget budget;
    budget.budgetBytes = options.budgetMegabytes.value_or(kDefaultBudgetMegabytes) * kBytesPerMegabyte;
    budget.fillBytes = budget.budgetBytes;
    budget.costs.placeBytes = [&copy](std::size_t place) { return copy ? copy->placeBytes(place) : 0; };
    if (!copy) {
        budget.costs.fileBytes = std::ref(readableLength);
        return budget;
    }
    if (copy->space.freeKnown) {
        budget.capped = options.budgetMegabytes && budget.budgetBytes > static_cast<double>(copy->space.freeBytes);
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
    // A file to convert counts its estimate, which is on the high side: the copy measures what lands.
    budget.costs.fileBytes = [&copy, &shape, &tags, &conversions, &readableLength, withTags, withHistory](
                                 const std::string& path) -> std::optional<std::uint64_t> {
        const std::optional<std::uint64_t> length = conversions.estimate(path, readableLength(path));
        if (!length) {
            return std::nullopt;
        }
        // Every number has the same width, so any number gives the name's length; a folder's too.
        const std::string target = copy->targetOf(0, conversions.nameSource(path));
        const std::string entryPath = shape.relative ? target : platform::JoinPath(copy->folder, target);
        return RoundUpToBlock(*length, copy->space.blockSize)
            + BesidesBlocks(EntryOf(entryPath, path, tags, withTags), *copy, shape, target, path, withHistory);
    };
    return budget;
}

// Writes the playlist where the options send it. False when it failed, which has been reported.
bool writePlaylist(const PickOptions& options, const std::string& listName, const std::string& output,
    const PlaylistShape& shape, const StringList& playlist, TagCache& tags, Summary& summary)
{
    const bool usual = options.dialect.kind == PlaylistDialect::Kind::M3u && !shape.relative && shape.dialect.crlf
        && shape.dialect.backslash == PlaylistDialect{}.backslash && !shape.dialect.bom;
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : playlist) {
        entries.push_back(EntryOf(shape.pathOf(path), path, tags, shape.dialect.kind == PlaylistDialect::Kind::M3u8));
    }
    std::vector<std::string> leftOut;
    const std::string text = DialectText(entries, shape.dialect, leftOut);
    for (const std::string& path : leftOut) {
        Report("warning: " + path + " is not UTF-8 and is left out of the m3u8 playlist");
    }
    bool done = true;
    errno = 0; // what a failed write below leaves here is its reason; a refusal leaves none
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
        const int reason = errno;
        Report("cannot write the playlist" + (summary.playlist ? " " + *summary.playlist : std::string())
            + (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
        summary.playlist.reset();
    }
    return done;
}

// What a dry run would leave free: of the folder with a copy, else of the budget.
void leftFree(const std::optional<CopyPlan>& copy, std::uint64_t budgetBytes, Summary& summary)
{
    if (copy && copy->space.freeKnown) {
        summary.freeBytes = copy->space.freeBytes - std::min(copy->space.freeBytes, summary.bytes);
    } else if (!copy) {
        summary.freeBytes = budgetBytes - std::min(budgetBytes, summary.bytes);
    }
}

// The plan of a dry run that converts nothing: what each file would become and take, the files to
// convert by the fill's estimates.
void planOf(const DrawnFiles& drawn, const std::optional<CopyPlan>& copy, const PlaylistShape& shape,
    Conversions& conversions, std::uint64_t budgetBytes, Summary& summary)
{
    for (std::size_t i = 0; i < drawn.files.size(); ++i) {
        const std::string& source = drawn.files[i];
        const std::string target = copy ? copy->targetOf(i, conversions.nameSource(source)) : shape.pathOf(source);
        const bool converted = conversions.needs(source);
        summary.plan.push_back(
            PlanEntry{source, target, drawn.fileBytes[i] + (copy ? copy->placeBytes(i) : 0), converted, converted});
    }
    leftFree(copy, budgetBytes, summary);
}

// Whether the playlist's name takes more of the folder's entries than its temporary name did: the
// rename then needs a block more where the folder grows.
bool playlistRenamedLonger(const CopyPlan& copy)
{
    const std::string temporaryName(kCopyTemporaryPrefix.size() + platform::kNewFileRandomChars, 'X');
    return !copy.playlistPath.empty()
        && FolderEntryBytes(platform::BaseName(copy.playlistPath)) > FolderEntryBytes(temporaryName);
}

// What the ledger of a copy goes by besides the copies: the budget, the blocks, what the playlist
// and the history take before any copy's lines.
RoomShape roomShapeOf(const CopyPlan& copy, const PlaylistShape& shape, std::uint64_t budgetBytes,
    const std::optional<History>& history, std::optional<std::size_t> avoidRecent)
{
    RoomShape room{budgetBytes, copy.space.blockSize, copy.playlistPath.empty() ? 0 : HeaderBytes(shape.dialect),
        playlistRenamedLonger(copy), std::nullopt};
    if (history) {
        History next = *history;
        next.add({}, *avoidRecent); // each copy's line comes on top
        room.historyBaseBytes = HistoryText(next).size();
    }
    return room;
}

// The folder's free space now, where the room is measured.
std::optional<std::uint64_t> measuredFree(const CopyPlan& copy, bool measured)
{
    if (!measured) {
        return std::nullopt;
    }
    const std::optional<FolderSpace> now = ProbeFolderSpace(copy.reach);
    return now && now->freeKnown ? now->freeBytes : 0;
}

// The copy's own: what its best fill goes by besides the first round's draw.
struct TopUp
{
    const CandidatePool& pool;
    const FillCosts& costs;
    const CopyPlan& copy;
    // The budget is the folder's free space, and what is left of it is measured.
    bool measured;
};

// Makes a later round's request go on from the copies that landed: the artists' caps count their
// files, and the spread keeps the round's first file from the last one's artist.
void followLanded(const StringList& landed, TagCache& tags, FillRequest& request)
{
    if (request.maxPerArtist) {
        request.perArtistBefore.clear();
        for (const std::string& file : landed) {
            ++request.perArtistBefore[tags.artistKey(file)];
        }
    }
    if (request.spreadArtists && !landed.empty()) {
        request.artistBefore = tags.artistKey(landed.back());
    }
}

// The next round of a best fill: from the files not drawn yet, within the room the ledger has
// spare. Nothing when it draws none; no files when its files were set aside.
std::optional<DrawnFiles> drawRound(const TopUp& run, std::set<std::string>& drawnSoFar, FillRequest& request,
    CopySession& session, TagCache& tags, platform::RandomSource& random)
{
    CandidatePool left;
    for (std::size_t k = 0; k < run.pool.count(); ++k) {
        if (drawnSoFar.count(std::string(run.pool.item(k))) == 0) {
            left.add(run.pool.item(k));
        }
    }
    request.budgetBytes = static_cast<double>(session.ledger().spareBytes());
    followLanded(session.landed(), tags, request);
    const std::size_t placesTaken = session.landed().size();
    const FillCosts later{run.costs.fileBytes,
        [&run, placesTaken](std::size_t place) { return run.costs.placeBytes(placesTaken + place); }};
    DrawnFiles more = DrawFiles(left, request, later, tags, random);
    if (more.files.empty()) {
        return std::nullopt;
    }
    drawnSoFar.insert(more.files.begin(), more.files.end());
    if (request.spreadArtists && request.artistBefore && tags.artistKey(more.files.front()) == *request.artistBefore) {
        return DrawnFiles{}; // only the last copy's artist is left to this round: it would stand beside it
    }
    return more;
}

// A best fill goes on while the copies leave room. The fill counted each file to convert by an
// estimate on the high side, and what the conversions saved may take more files; and it kept whole
// blocks aside for the playlist, the folder and the history, of which they need only what their
// bytes come to once the copies are known. Where the budget is the folder's free space, what is
// left of it is measured, since the folder grows by whole blocks. Each round draws from the files
// not drawn yet, so no file is converted twice and the rounds end. The last round's playlist lines
// and the folder's growth are known only once its copies are counted: those that leave the
// playlist or the history no room go again.
void topUp(const TopUp& run, const DrawnFiles& drawn, FillRequest request, CopySession& session, TagCache& tags,
    platform::RandomSource& random)
{
    const auto freeNow = [&run] { return measuredFree(run.copy, run.measured); };
    const std::size_t firstRound = session.landed().size();
    std::set<std::string> drawnSoFar(drawn.files.begin(), drawn.files.end());
    for (;;) {
        session.ledger().setSpareFromRoom(freeNow());
        const std::optional<DrawnFiles> more = drawRound(run, drawnSoFar, request, session, tags, random);
        if (!more
            || (!more->files.empty()
                && !session.copy(*more, run.measured ? CopySession::Room::Measured : CopySession::Room::Counted))) {
            break;
        }
    }
    session.ledger().settle(firstRound, freeNow, [&session] { session.withdrawLast(); });
}

// Why a draw took no file although the directories hold some: what the smallest of them (or, of
// whole albums, the smallest album) takes against the room there was. Nothing when it took some, or
// there were none to take.
std::optional<Failure> nothingFits(
    const CandidatePool& pool, const DrawnFiles& drawn, const Budget& budget, bool albums, bool roomIsFreeSpace)
{
    if (!drawn.files.empty() || pool.count() == 0) {
        return std::nullopt;
    }
    // What each file, or each album folder's files at the places they would take, come to.
    std::map<std::string, std::pair<std::uint64_t, std::size_t>> takes;
    for (std::size_t k = 0; k < pool.count(); ++k) {
        const std::string path(pool.item(k));
        if (const std::optional<std::uint64_t> bytes = budget.costs.fileBytes(path)) {
            auto& [total, files] = takes[albums ? std::string(platform::ParentOf(path)) : path];
            total += *bytes + budget.costs.placeBytes(files++);
        }
    }
    if (takes.empty()) {
        return Failure{
            "none of the " + std::to_string(pool.count()) + " files found can be read; no playlist written", {}, {}};
    }
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [name, total] : takes) {
        smallest = std::min(smallest, total.first);
    }
    // What the playlist and the history keep aside is part of what a file needs.
    smallest += static_cast<std::uint64_t>(budget.budgetBytes - budget.fillBytes);
    const std::string room = std::to_string(static_cast<std::uint64_t>(budget.budgetBytes));
    return Failure{"nothing fits: " + (roomIsFreeSpace ? room + " bytes free" : "a budget of " + room + " bytes")
            + ", the smallest " + (albums ? "album" : "file") + " takes " + std::to_string(smallest)
            + "; no playlist written",
        {}, {}};
}

void showSummary(const PickOptions& options, const Summary& summary)
{
    if (options.json) {
        WriteOutput(SummaryJson(summary) + "\n");
        return;
    }
    if (options.dryRun) {
        WriteOutput(PlanText(summary));
    }
    if (!options.quiet) {
        WriteError(SummaryLine(summary) + "\n");
    }
}

// The copies' numbers and folders are as wide as the most files the pool could give them.
void fitNumbering(std::optional<CopyPlan>& copy, std::size_t poolFiles)
{
    if (!copy) {
        return;
    }
    copy->numberWidth = CopyNumberWidth(copy->firstNumber - 1 + poolFiles);
    if (copy->perFolder) {
        const std::size_t lastSubfolder = copy->firstSubfolder + poolFiles / *copy->perFolder;
        copy->subfolderWidth = std::max(2, static_cast<int>(std::to_string(lastSubfolder).size()));
    }
}

// What the fill drew, and what a copy's later rounds draw with.
struct Drawing
{
    const CandidatePool& pool;
    const Budget& budget;
    const FillRequest& request;
    const DrawnFiles& drawn;
    TagCache& tags;
    Conversions& conversions;
    platform::RandomSource& random;
};

// What a run landed: the files, whether all went well, and whether the playlist was written.
struct Landed
{
    StringList files;
    bool done = true;
    bool playlistLanded = true; // with no playlist to write, the copies are what lands
    std::vector<Failure> failures; // for the top of the run to say
};

// Copies what the fill drew, and with a best fill the later rounds; the summary gets what landed.
// A failure when the playlist's file could not be made, before any copy.
std::variant<Landed, Failure> copyDrawn(const PickOptions& options, const CopyPlan& copy, const PlaylistShape& shape,
    const std::optional<History>& history, Drawing& drawing, Progress& progress, const std::atomic<bool>& stop,
    Summary& summary)
{
    // A dry run of a copy goes the copy's way, counting what would land instead of copying it.
    const bool countOnly = options.dryRun;
    const auto threads = static_cast<unsigned>(
        std::min<std::size_t>(options.jobs.value_or(platform::UsableCores()), std::numeric_limits<unsigned>::max()));
    const CopyRun run{
        copy, shape, history.has_value(), drawing.tags, drawing.conversions, options.fillRule, threads, countOnly};
    CopySession session(run, roomShapeOf(copy, shape, summary.budgetBytes, history, options.avoidRecent),
        static_cast<std::uint64_t>(drawing.budget.fillBytes), progress, stop, summary);
    if (session.openFailure()) {
        return *session.openFailure();
    }
    const bool goOn = session.copy(drawing.drawn);
    // Whole albums are kept to one round, which counts them whole.
    const bool toppedUp = goOn && options.fillRule == FillRule::Best && !options.albums;
    const bool measured = toppedUp && !countOnly && copy.space.freeKnown && summary.budgetBytes == copy.space.freeBytes;
    if (toppedUp) {
        topUp(TopUp{drawing.pool, drawing.budget.costs, copy, measured}, drawing.drawn, drawing.request, session,
            drawing.tags, drawing.random);
    }
    Landed landed{session.landed(), true, false, session.finish()};
    landed.done = landed.failures.empty();
    landed.playlistLanded = copy.playlistPath.empty() || summary.playlist.has_value();
    const RoomFigures figures = session.ledger().figures(measuredFree(copy, measured), copy.space.freeBytes);
    summary.files = figures.files;
    summary.bytes = figures.bytes;
    summary.drawnFiles = figures.drawnFiles;
    summary.copiedFiles = countOnly ? 0 : figures.files;
    return landed;
}

// Adds the run to the history and writes it, where there is one and the run landed files under a
// playlist that was written. False when it could not be written (reported).
bool recordRun(const PickOptions& options, RunPlan& plan, const Landed& landed)
{
    // A run that landed nothing would take one of --avoid-recent's runs for nothing.
    if (!plan.history || options.dryRun || !landed.playlistLanded || landed.files.empty()) {
        return true;
    }
    plan.history->add(landed.files, *options.avoidRecent);
    const std::string text = HistoryText(*plan.history);
    // Never made anew where the target was: its folder is the one the run holds.
    const bool folderThere = plan.copy
        ? !plan.copy->lock || plan.copy->lock->stillReached()
        : platform::EnsureDirectory(platform::FsPath(plan.historyPath).parent_path().string());
    if (!folderThere || IsLink(plan.historyReach) || !platform::WriteFileWhole(plan.historyReach, text)) {
        Report("cannot write the history " + plan.historyPath);
        return false;
    }
    return true;
}

} // namespace

ExitStatus RunPick(const PickOptions& options, const std::atomic<bool>& stop)
{
    std::variant<RunPlan, Failure> resolved = ResolveRun(options);
    if (const Failure* failure = std::get_if<Failure>(&resolved)) {
        Report(failure->text());
        return failure->status;
    }
    auto& plan = std::get<RunPlan>(resolved);
    Progress progress(!options.quiet && !options.dryRun);
    std::optional<CandidatePool> pool
        = collectPool(plan.searchDirs, plan.excludeDirs, plan.copy, options.formats, progress, stop);
    if (!pool) {
        return ExitStatus::Stopped;
    }
    fitNumbering(plan.copy, pool->count());
    const PlaylistShape shape = shapeOf(options, plan.copy, plan.output);

    Summary summary;
    summary.seed = options.seed.value_or(platform::FreshSeed());
    summary.fillRule = options.fillRule;
    summary.copyTo = options.copyTo;
    summary.dryRun = options.dryRun;
    TagCache tags;
    Conversions conversions(options.transcode);
    const std::uint64_t historyBytes = plan.history ? HistoryText(*plan.history).size() : 0;
    // Sizes the rest of the pool at once on every core once the fill has drawn a share of it.
    ReadAheadSizer readableLength(*pool, platform::ReadableFileLength);
    const Budget budget = budgetFor(options, plan.copy, shape, tags, conversions, historyBytes, readableLength);
    summary.budgetBytes = static_cast<std::uint64_t>(budget.budgetBytes);
    summary.budgetCapped = budget.capped;
    const FillRequest request{options.fillRule, budget.fillBytes, options.maxPerArtist, options.albums,
        options.spreadArtists, plan.history ? plan.history->recent(*options.avoidRecent) : std::set<std::string>{}, {},
        std::nullopt};
    platform::SeededRandom random(summary.seed);
    const DrawnFiles drawn = DrawFiles(*pool, request, budget.costs, tags, random);
    summary.bytes = drawn.total;
    summary.files = drawn.files.size();
    if (stop) {
        return ExitStatus::Stopped; // interrupted while the fill sized the files: nothing is written
    }
    const bool roomIsFreeSpace
        = plan.copy && plan.copy->space.freeKnown && summary.budgetBytes == plan.copy->space.freeBytes;
    if (const std::optional<Failure> failure = nothingFits(*pool, drawn, budget, options.albums, roomIsFreeSpace)) {
        Report(failure->text());
        return failure->status;
    }

    // A dry run by the fill's estimates, or of no copy, shows what the fill drew.
    if (options.dryRun && (!plan.copy || options.estimate)) {
        planOf(drawn, plan.copy, shape, conversions, summary.budgetBytes, summary);
        showSummary(options, summary);
        return ExitStatus::Done;
    }
    Landed landed{drawn.files, true, true, {}};
    if (plan.copy) {
        Drawing drawing{*pool, budget, request, drawn, tags, conversions, random};
        std::variant<Landed, Failure> copied
            = copyDrawn(options, *plan.copy, shape, plan.history, drawing, progress, stop, summary);
        if (const Failure* failure = std::get_if<Failure>(&copied)) {
            Report(failure->text());
            return failure->status;
        }
        landed = std::move(std::get<Landed>(copied));
        if (options.dryRun) {
            leftFree(plan.copy, summary.budgetBytes, summary);
        }
    } else if (options.dialect.kind != PlaylistDialect::Kind::None) {
        landed.done = writePlaylist(options, plan.listName, plan.output, shape, drawn.files, tags, summary);
        landed.playlistLanded = landed.done;
    }
    for (const Failure& failure : landed.failures) {
        Report(failure.text());
    }
    landed.done = recordRun(options, plan, landed) && landed.done;
    showSummary(options, summary);
    if (plan.copy && stop) {
        return ExitStatus::Stopped;
    }
    return landed.done ? ExitStatus::Done : ExitStatus::Failed;
}

} // namespace vantoli::companion
