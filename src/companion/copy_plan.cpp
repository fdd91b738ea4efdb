/*
 * Lays out the copies in a target folder and carries them out. OpenCopyFolder checks, locks and
 * scans the folder and returns a CopyPlan, from which the names and the room of the copies are
 * worked out. CopySession::copy then takes a draw of files: startRound enters it in the ledger and
 * starts the conversions, and placeFile names, counts and copies one file after another. The
 * number of files landed so far is the place of the next, so one that is left out makes no gap in
 * the numbering. finish comes last, because the playlist holds only what landed.
 */
#include "companion/copy_plan.h"

#include "companion/ascii_name.h"
#include "companion/name_text.h"
#include "companion/safe_name.h"
#include "platform/file_info.h"
#include "platform/fs_path.h"
#include "platform/path_rules.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <filesystem>

namespace vantoli::companion
{
namespace
{

std::string zeroPadded(std::size_t number, int width)
{
    std::string digits = std::to_string(number);
    // 7 at width 3 becomes 007. A number longer than the width, such as 1234, stays whole: max
    // keeps the count of zeros from going negative.
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') + digits;
}

// A history line's bytes, counted in the fill so that the history's new run fits on the target too.
std::uint64_t historyLineBytes(const std::string& source)
{
    // One byte more than the path for the line, and one more for each newline or backslash in it:
    // a path of 20 bytes with one backslash counts as 22.
    return source.size() + 1 + static_cast<std::uint64_t>(std::count(source.begin(), source.end(), '\n'))
        + static_cast<std::uint64_t>(std::count(source.begin(), source.end(), '\\'));
}

bool isSubfolderName(std::string_view name)
{
    // At most nine digits, so that std::stoul in prepareFolder cannot overflow even where unsigned
    // long has 32 bits.
    return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos && name.size() < 10;
}

// What one folder holds of earlier runs: the highest copy number, and the numbered folders.
struct EarlierCopies
{
    std::size_t highest = 0;
    std::vector<std::string> subfolders;
};

// Nothing when the folder cannot be read. The temporary files a killed run left are removed, unless
// `dryRun`.
std::optional<EarlierCopies> earlierCopiesIn(const std::string& folder, bool dryRun)
{
    const std::optional<std::vector<std::string>> names = FolderNames(folder);
    if (!names) {
        return std::nullopt;
    }
    EarlierCopies found;
    for (const std::string& name : *names) {
        if (IsCopyTemporary(name)) {
            if (!dryRun) {
                RemoveFile(platform::JoinPath(folder, name));
            }
        } else if (isSubfolderName(name)) {
            found.subfolders.push_back(name);
        } else {
            // A name without a copy number counts as 0 and does not move the highest.
            found.highest = std::max<std::size_t>(found.highest, CopyNumberOf(name).value_or(0));
        }
    }
    return found;
}

// Makes the folder ready for this run, which owns it: the temporary files a killed run left are
// removed, also in numbered folders, and the copies are numbered after the highest number a copy
// there has, also one in a numbered folder, which keeps the whole copies such a run left (with no
// playlist) where they are and out of the way; numbered folders likewise. A dry run only looks.
// False when the folder cannot be read.
bool prepareFolder(const std::string& folder, bool dryRun, CopyPlan& plan)
{
    // Copies numbered up to 41 in the folder itself and up to 57 in its subfolder 03 give a
    // firstNumber of 58 and a firstSubfolder of 4; an empty folder gives 1 and 1. Only one level
    // of numbered folders is looked into.
    const std::optional<EarlierCopies> top = earlierCopiesIn(folder, dryRun);
    if (!top) {
        return false;
    }
    std::size_t highest = top->highest;
    std::size_t highestSubfolder = 0;
    for (const std::string& name : top->subfolders) {
        // Taken before the name is looked into, so an unreadable folder, or a plain file with an
        // all-digit name, still raises the number and the new folders do not meet it.
        highestSubfolder = std::max<std::size_t>(highestSubfolder, std::stoul(name));
        if (const std::optional<EarlierCopies> inside = earlierCopiesIn(platform::JoinPath(folder, name), dryRun)) {
            highest = std::max(highest, inside->highest);
        }
    }
    plan.firstNumber = highest + 1;
    plan.firstSubfolder = highestSubfolder + 1;
    return true;
}

} // namespace

// The path is relative to the target folder; reached() or shown() makes it whole. The same number
// of landed files gives the same name, so placeFile can work it out before anything is written.
std::string CopyPlan::targetOf(std::size_t copied, const std::string& source) const
{
    const std::string original
        = asciiNames ? AsciiName(std::string(platform::BaseName(source))) : std::string(platform::BaseName(source));
    const std::string name = CopyName(firstNumber + copied, numberWidth, original, space.nameBytes);
    return perFolder ? platform::JoinPath(subfolderOf(copied), name) : name;
}

std::string CopyPlan::subfolderOf(std::size_t copied) const
{
    // With a firstSubfolder of 4 and 20 files a folder, places 0 to 19 go to folder 4 and place 25
    // to folder 4 + 25 / 20 = 5, written 05 at width 2. perFolder must not be 0.
    return zeroPadded(firstSubfolder + copied / perFolder.value_or(1), subfolderWidth);
}

std::uint64_t CopyPlan::placeBytes(std::size_t place) const
{
    // Only the first place of a numbered folder pays for it: with 20 a folder these are 0, 20, 40
    // and so on. They are charged one block for the folder itself and its entry in the folder
    // above.
    if (!perFolder || place % *perFolder != 0) {
        return 0;
    }
    return space.blockSize + FolderEntryBytes(subfolderOf(place));
}

std::string PlaylistShape::pathOf(const std::string& path) const
{
    if (!relative) {
        return path;
    }
    // Worked out from the text of the two paths alone, without touching the disk:
    // /music/rock/a.mp3 seen from /music/lists becomes ../rock/a.mp3.
    return platform::FsPath(path).lexically_relative(platform::FsPath(folder)).string();
}

PlaylistEntry EntryOf(const std::string& playlistPath, const std::string& source, TagCache& tags, bool withTags)
{
    PlaylistEntry entry{playlistPath, {}, {}, {}};
    // Tags are looked up only on request, which spares reading the file for a playlist that does
    // not show them. The fields stay empty where none are found.
    if (withTags) {
        if (const std::optional<TrackTags>& found = tags.of(source)) {
            entry.artist = found->artist;
            entry.title = found->title;
            entry.seconds = found->seconds;
        }
    }
    return entry;
}

std::uint64_t CopyPlan::entryBytes(const std::string& target) const
{
    // Tested with the longest name the file system takes, so the answer does not depend on the
    // actual names. If such an entry took 256 bytes, 16 files a folder would just fit a block of
    // 4096 and count as 0, while 17 would be counted one by one.
    if (perFolder && *perFolder * FolderEntryBytes(std::string(space.nameBytes, 'x')) <= space.blockSize) {
        return 0; // the numbered folder's first block, counted with it, holds every entry it can have
    }
    return FolderEntryBytes(platform::BaseName(target));
}

std::uint64_t BesidesBlocks(const PlaylistEntry& entry, const CopyPlan& plan, const PlaylistShape& shape,
    const std::string& target, const std::string& source, bool withHistory)
{
    // placeFile takes this sum off the counted size again to find the file's own blocks, so the
    // arguments must be the same wherever one file is counted.
    return EntryBytes(entry, shape.dialect) + plan.entryBytes(target) + (withHistory ? historyLineBytes(source) : 0);
}

std::optional<FolderSpace> ProbeNearestSpace(const std::string& folder)
{
    std::filesystem::path probed = platform::FsPath(folder);
    std::error_code error;
    // Climbs to the nearest folder that exists: for /mnt/stick/new/mix with only /mnt/stick there,
    // that one is probed. A root is its own parent, so the last test ends the climb there.
    while (!std::filesystem::exists(probed, error) && probed.has_parent_path() && probed != probed.parent_path()) {
        probed = probed.parent_path();
    }
    return ProbeFolderSpace(probed.string());
}

// File operations go through `reach`, the lock's way into the folder, while messages and the
// playlist path use shown() with the name the user gave.
std::string CopyPlan::reached(std::string_view inside) const
{
    return platform::JoinPath(reach, inside);
}

std::string CopyPlan::shown(std::string_view inside) const
{
    return platform::JoinPath(folder, inside);
}

// options.copyTo must be set. Nothing is copied here, but outside a dry run the folder is made and
// leftovers of killed runs are removed. The lock travels in the returned plan, so it is held as
// long as the plan lives.
std::variant<CopyPlan, Failure> OpenCopyFolder(const PickOptions& options, const std::string& listName)
{
    const std::string& folder = *options.copyTo;
    CopyPlan plan;
    plan.folder = folder;
    plan.reach = folder;
    plan.perFolder = options.perFolder;
    plan.asciiNames = options.asciiNames;
    const auto cannotUse = [&folder](const std::string& reason) {
        return Failure{"cannot use the folder " + folder + " to copy into", folder, reason};
    };
    std::error_code error;
    const std::filesystem::path path = platform::FsPath(folder);
    std::optional<FolderSpace> space;
    // A dry run must not make the folder, so a missing one is judged by the folder above it. There
    // is then nothing to lock or to scan, and the plan keeps its starting numbers.
    if (options.dryRun && !std::filesystem::exists(path, error)) {
        // The copy would make it in the nearest folder above that exists.
        std::filesystem::path above = path;
        while (!std::filesystem::exists(above, error) && above.has_parent_path() && above != above.parent_path()) {
            above = above.parent_path();
        }
        if (!std::filesystem::is_directory(above, error)) {
            return cannotUse(above.string() + " is not a folder");
        }
        if (const std::optional<std::string> why = WhyNotWritable(above.string())) {
            return cannotUse(*why);
        }
        space = ProbeFolderSpace(above.string());
    } else {
        // create_directories also returns false when the folder is already there, so only the
        // error code tells a failure.
        if (!options.dryRun && !std::filesystem::create_directories(path, error) && error) {
            return cannotUse(error.message());
        }
        // Locked before prepareFolder, which removes temporary files: without the lock these could
        // belong to a run that is still copying. A dry run on an existing folder takes it as well.
        plan.lock = std::make_unique<FolderLock>(folder);
        if (plan.lock->state() == FolderLock::State::HeldByAnother) {
            return Failure{"another vantoli-pick run is copying into " + folder + "; nothing copied", folder, {}};
        }
        if (plan.lock->state() != FolderLock::State::Owned) {
            return cannotUse(plan.lock->reason());
        }
        plan.reach = plan.lock->reach();
        if (const std::optional<std::string> why = WhyNotWritable(plan.reach)) {
            return cannotUse(*why);
        }
        if (!prepareFolder(plan.reach, options.dryRun, plan)) {
            return cannotUse("its names cannot be read");
        }
        space = ProbeFolderSpace(plan.reach);
    }
    if (!space) {
        return cannotUse("its file system does not say what it holds");
    }
    plan.space = *space;
    if (options.dialect.kind != PlaylistDialect::Kind::None) {
        const std::string name = FatSafeName("", listName + options.dialect.extension(), space->nameBytes);
        plan.playlistPath = plan.shown(name);
        // Looked for now, so that a taken playlist name stops the run before the first copy
        // instead of after the last.
        if (platform::AnyEntryAt(plan.reached(name))) {
            return Failure{"will not overwrite " + plan.playlistPath + "; nothing copied", plan.playlistPath, {}};
        }
    }
    return plan;
}

// The state of one copy() call. It refers to the caller's draw and must not outlive it; toConvert
// has one item for each drawn file, in the same order.
struct CopySession::Round
{
    const DrawnFiles& drawn;
    Room rule;
    std::vector<std::string> toConvert; // empty for a file copied as it is
    std::optional<ConversionQueue> queue;
    bool ended = false; // by a first misfit, or a folder found full in measured room
};

// What land() records once the copy is in place, worked out beforehand by placeFile.
struct CopySession::Landing
{
    std::string target; // inside the folder
    PlaylistEntry entry;
    CopyRoom room;
};

// Where the bytes of one copy come from: the file itself, or its conversion in the queue's
// temporary folder, which is there only until the queue releases it.
struct CopySession::Source
{
    std::string path;
    std::uint64_t maxBytes = 0; // what the copy may take: the room the fill counted for its bytes
    std::uint64_t counted = 0; // what it takes against the budget once it lands
    bool converted = false;
};

CopySession::CopySession(const CopyRun& run, const RoomShape& room, std::uint64_t spareBytes, Progress& progress,
    const std::atomic<bool>& stop, Summary& summary)
    : m_run(run)
    , m_progress(progress)
    , m_stop(stop)
    , m_summary(summary)
    , m_ledger(room, spareBytes)
{
    if (!run.plan.playlistPath.empty() && !run.countOnly) {
        // Made first, while its folder entry is sure.
        m_playlistFile.emplace(run.plan.reached(platform::BaseName(run.plan.playlistPath)), run.plan.playlistPath);
        // Kept in m_openFailure, which copy() does not look at, so it has to be checked before the
        // first round.
        if (m_playlistFile->failure()) {
            m_openFailure = Failure{*m_playlistFile->failure() + "; nothing copied", run.plan.playlistPath, {}};
        }
    }
}

// True when the whole draw was gone through, even if some files were left out of it; false after a
// failure, a stop or a round that ended early. Byte counts for the progress add up over the
// rounds.
bool CopySession::copy(const DrawnFiles& drawn, Room roomRule)
{
    Round round{drawn, roomRule, {}, std::nullopt};
    if (!startRound(round)) {
        return false;
    }
    for (std::size_t i = 0; i < drawn.files.size() && !m_failure && !round.ended && !m_stop; ++i) {
        placeFile(round, i);
        if (round.queue) {
            // Released whether the file landed or was left out, so that its conversion does not
            // stay in the temporary folder.
            round.queue->release(i);
        }
    }
    if (round.queue) {
        // Read before the reset below, since the count goes with the queue.
        m_convertedBytes += round.queue->doneSourceBytes();
    }
    round.queue.reset(); // the conversions under way stop, and their folder goes
    m_progress.finish();
    return !m_failure && !round.ended && !m_stop;
}

bool CopySession::startRound(Round& round)
{
    const DrawnFiles& drawn = round.drawn;
    m_ledger.draw(drawn.files.size(), drawn.total);
    for (std::size_t i = 0; i < drawn.files.size(); ++i) {
        const bool converted = m_run.conversions.needs(drawn.files[i]);
        const std::uint64_t length = platform::OrdinaryFileLength(drawn.files[i]).value_or(0);
        m_sourceBytes += converted ? length : 0;
        // A converted file is planned at the size the fill counted, since its copy differs in
        // length from the source. The source's own length goes into m_sourceBytes, against which
        // the conversion's progress is measured.
        m_plannedBytes += converted ? drawn.fileBytes[i] : length;
        // An empty string keeps the indexes in step with the draw and tells the queue to pass this
        // file over.
        round.toConvert.push_back(converted ? drawn.files[i] : std::string());
    }
    if (m_run.conversions.active()) {
        round.queue.emplace(round.toConvert, m_run.conversions.target(), m_run.conversionThreads);
        if (round.queue->failure()) {
            m_failure = *round.queue->failure();
            return false;
        }
    }
    return true;
}

void CopySession::placeFile(Round& round, std::size_t i)
{
    const CopyPlan& plan = m_run.plan;
    const std::string& file = round.drawn.files[i];
    // The place counts landed files, not drawn ones: if the third file drawn is left out, the
    // fourth takes its number.
    const std::size_t place = m_landed.size();
    const std::string target = plan.targetOf(place, m_run.conversions.nameSource(file));
    const PlaylistEntry entry = EntryOf(m_run.shape.relative ? target : platform::JoinPath(plan.folder, target), file,
        m_run.tags, m_run.shape.dialect.kind == PlaylistDialect::Kind::M3u8);
    // Suppose a file takes 8192 bytes of blocks, 100 of playlist, 32 of folder entry and 60 of
    // history: besides is 192 and counted 8384. Where no folder is opened, the room below becomes
    // 8384 in all, split into 8224 in the folder, 100 and 60.
    const std::uint64_t besides = BesidesBlocks(entry, plan, m_run.shape, target, file, m_run.withHistory);
    const std::optional<Source> from = sourceOf(round, i, besides);
    if (!from) {
        return;
    }
    // What it takes of the folder: its blocks, its entry and the folder it opens.
    const CopyRoom room{from->counted + plan.placeBytes(place),
        from->counted - besides + plan.entryBytes(target) + plan.placeBytes(place),
        EntryBytes(entry, m_run.shape.dialect), m_run.withHistory ? historyLineBytes(file) : 0};
    if (m_run.countOnly) {
        // Nothing is written in a count-only run, but the file lands all the same, so later names
        // and places come out as in a real one.
        m_summary.plan.push_back(PlanEntry{file, target, room.counted, from->converted, false});
        land(file, target, entry, room);
    } else if (folderReached() && openSubfolder()) {
        writeCopy(round, i, *from, Landing{target, entry, room});
    }
}

bool CopySession::folderReached()
{
    // Asked again before each copy and before the playlist. A plan without a lock passes, and an
    // earlier failure is kept rather than overwritten.
    if (m_run.plan.lock && !m_run.plan.lock->stillReached()) {
        if (!m_failure) {
            m_failure = "the folder " + m_run.plan.folder + " is no longer the one the run opened";
        }
        return false;
    }
    return true;
}

void CopySession::writeCopy(Round& round, std::size_t i, const Source& from, const Landing& landing)
{
    const CopyPlan& plan = m_run.plan;
    std::uint64_t fileBytes = 0;
    const CopyOutcome outcome = CopyFileWhole(from.path, plan.reached(landing.target), plan.shown(landing.target),
        from.maxBytes, [&](std::uint64_t copiedBytes) {
            fileBytes = copiedBytes;
            m_progress.copying(
                m_ledger.landedFiles(), m_ledger.drawnFiles(), m_doneBytes + copiedBytes, m_plannedBytes);
            return !m_stop;
        });
    // Bytes of a copy that failed or was left out count as well, so the progress does not fall
    // back.
    m_doneBytes += fileBytes;
    if (outcome.status == CopyStatus::Copied) {
        land(round.drawn.files[i], landing.target, landing.entry, landing.room);
    } else if (outcome.status == CopyStatus::LeftOut) {
        leaveOut(from.counted, outcome.message); // what it was counted once converted
    } else if (outcome.status == CopyStatus::Failed && outcome.full && round.rule == Room::Measured) {
        // Not drawn after all: the folder had no room left for it, nor for the rest.
        removeEmptySubfolder(m_landed.size());
        // Takes this file and those after it out of the draw: with 10 drawn and i at 7, that is 3.
        // No failure is set, so finish() reports none for a folder that simply filled up.
        m_ledger.undraw(round.drawn.files.size() - i);
        round.ended = true;
    } else {
        m_failure = outcome.message;
    }
}

std::optional<CopySession::Source> CopySession::sourceOf(Round& round, std::size_t i, std::uint64_t besides)
{
    const std::string& file = round.drawn.files[i];
    const std::uint64_t counted = round.drawn.fileBytes[i];
    if (round.toConvert[i].empty()) {
        // The room left for the bytes is what remains of the count: 8384 less 192 gives 8192, so a
        // source of 8000 bytes has its last block to grow into. min keeps the unsigned subtraction
        // from wrapping.
        return Source{file, counted - std::min(counted, besides), counted, false};
    }
    const ConversionOutcome converted = round.queue->wait(i, [&] {
        m_progress.converting(m_ledger.landedFiles(), m_ledger.drawnFiles(),
            m_convertedBytes + round.queue->doneSourceBytes(), m_sourceBytes);
        return !m_stop;
    });
    if (converted.status == ConversionStatus::Stopped) {
        m_failure = "stopped";
        return std::nullopt;
    }
    if (converted.status == ConversionStatus::ThisComputer) {
        m_failure = "cannot convert " + file + ": " + converted.message;
        return std::nullopt;
    }
    // What remains is a fault of the source, which costs this one file and gives its room back.
    if (converted.status != ConversionStatus::Done) {
        leaveOut(counted, "left out " + file + ": " + converted.message);
        return std::nullopt;
    }
    const std::string path = round.queue->pathOf(i);
    const std::uint64_t length = platform::OrdinaryFileLength(path).value_or(0);
    // The true size replaces the estimate: 5,000,000 bytes in 4096-byte blocks are 1221 blocks,
    // 5,001,216 bytes, and 192 besides make 5,001,408.
    const std::uint64_t lands = RoundUpToBlock(length, m_run.plan.space.blockSize) + besides;
    if (!m_ledger.recount(counted, lands)) {
        // The estimate is given back here. Once the recount has succeeded, a later failure gives
        // back `lands`, which Source carries as its count.
        leaveOut(counted,
            "left out " + file + ": converted, it takes " + std::to_string(lands)
                + " bytes, more than the budget has left");
        if (m_run.rule == FillRule::FirstMisfit) {
            // The misfit itself stays in the draw as a file left out, so only those after it are
            // taken off: with 10 drawn and i at 7, that is 2.
            m_ledger.undraw(round.drawn.files.size() - i - 1);
            round.ended = true;
        }
        return std::nullopt;
    }
    return Source{path, length, lands, true};
}

bool CopySession::openSubfolder()
{
    const CopyPlan& plan = m_run.plan;
    if (!plan.perFolder || m_landed.size() % *plan.perFolder != 0) {
        return true;
    }
    const std::string subfolder = plan.subfolderOf(m_landed.size());
    std::error_code error;
    const std::filesystem::path made = platform::FsPath(plan.reached(subfolder));
    // False without an error means the name was there already. A folder is accepted, as it may
    // have been made for a file that was then left out and whose place the next one takes.
    if (!std::filesystem::create_directory(made, error) && (error || !std::filesystem::is_directory(made))) {
        m_failure = "cannot make the folder " + plan.shown(subfolder) + ": "
            + (error ? error.message() : std::string("a file has its name"));
        return false;
    }
    return true;
}

// countedBytes must be what the ledger holds for the file at that moment: the fill's count before
// a recount, the landed size after it.
void CopySession::leaveOut(std::uint64_t countedBytes, const std::string& why)
{
    m_progress.finish();
    Report("warning: " + why);
    m_ledger.giveBack(countedBytes);
}

// At least one file must have landed, since back() and pop_back() are undefined on empty lists.
void CopySession::withdrawLast()
{
    if (m_run.countOnly) {
        m_summary.plan.pop_back();
    } else {
        // Done before the lists are shortened, as the path comes from the last target.
        RemoveFile(m_run.plan.reached(m_targets.back()));
    }
    m_landed.pop_back();
    m_targets.pop_back();
    m_entries.pop_back();
    if (!m_run.countOnly) {
        // The size is now the place just given up: with 20 a folder and 21 landed it is 20, so the
        // folder opened for that file goes too.
        removeEmptySubfolder(m_landed.size());
    }
}

// The three lists grow together, so one index means the same file in each. Called only once the
// copy is in place, or when merely counting, because the next name follows from their length.
void CopySession::land(
    const std::string& source, const std::string& target, const PlaylistEntry& entry, const CopyRoom& room)
{
    m_landed.push_back(source);
    m_targets.push_back(target);
    m_entries.push_back(entry);
    m_ledger.land(room);
}

void CopySession::removeEmptySubfolder(std::size_t place) const
{
    const CopyPlan& plan = m_run.plan;
    if (plan.perFolder && place % *plan.perFolder == 0) {
        std::error_code error;
        // remove() takes away only an empty directory. One that still holds something stays, and
        // the error is dropped.
        std::filesystem::remove(platform::FsPath(plan.reached(plan.subfolderOf(place))), error);
    }
}

std::vector<Failure> CopySession::finish()
{
    if (m_run.countOnly) {
        return failureSoFar("; planned ");
    }
    // Settled before failureSoFar is asked, since folderReached can itself set the failure to be
    // reported. After a failure the playlist is still written if something landed; without one it
    // is written even when empty.
    const bool write = m_playlistFile && (!m_entries.empty() || !m_failure) && folderReached();
    std::vector<Failure> failures = failureSoFar("; copied ");
    if (write) {
        if (std::optional<std::string> error = writePlaylist()) {
            failures.push_back(
                Failure{*error + "; the " + std::to_string(m_landed.size()) + " files copied stay without a playlist",
                    m_run.plan.playlistPath, {}});
        } else {
            m_summary.playlist = m_run.plan.playlistPath;
        }
    }
    SyncFolder(m_run.plan.reach); // the copies' renames, and the playlist's, survive a pulled stick
    return failures;
}

std::vector<Failure> CopySession::failureSoFar(const char* done) const
{
    if (!m_failure) {
        return {};
    }
    // Gives a message ending such as "; copied 12 of 40 files", where 40 is what the ledger still
    // holds as drawn after any files were taken off.
    const std::string soFar = std::to_string(m_landed.size()) + " of " + std::to_string(m_ledger.drawnFiles());
    return {Failure{*m_failure + done + soFar + " files", m_run.plan.folder, {}}};
}

std::optional<std::string> CopySession::writePlaylist()
{
    std::vector<std::string> leftOut;
    std::optional<std::string> error = m_playlistFile->write(DialectText(m_entries, m_run.shape.dialect, leftOut));
    for (const std::string& path : leftOut) {
        Report("warning: " + path + " is not UTF-8 and is left out of the m3u8 playlist");
    }
    // The playlist takes its name only after a full write; if the write failed, its error is
    // returned and name() is not called.
    return error ? error : m_playlistFile->name();
}

} // namespace vantoli::companion
