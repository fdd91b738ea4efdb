#pragma once

#include "companion/conversion.h"
#include "companion/copy_file.h"
#include "companion/failure.h"
#include "companion/fill_plan.h"
#include "companion/folder_lock.h"
#include "companion/options.h"
#include "companion/playlist_dialect.h"
#include "companion/progress.h"
#include "companion/room_ledger.h"
#include "companion/summary.h"
#include "platform/string_list.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vantoli::companion
{

// Where the copies go and how they are named and laid out.
struct CopyPlan
{
    std::string folder; // as messages and the playlist name it
    std::string reach; // as the run's writes reach it (see FolderLock::reach)
    std::string playlistPath; // empty with --playlist none
    FolderSpace space;
    std::size_t firstNumber = 1;
    int numberWidth = 3;
    std::optional<std::size_t> perFolder;
    std::size_t firstSubfolder = 1;
    int subfolderWidth = 2;
    bool asciiNames = false;
    std::unique_ptr<FolderLock> lock; // none for a dry run onto a folder not made yet

    // A path inside the folder as writes reach it, and as messages name it.
    std::string reached(std::string_view inside) const;
    std::string shown(std::string_view inside) const;
    // Where the copy of a file goes inside the folder when `copied` copies went before it.
    std::string targetOf(std::size_t copied, const std::string& source) const;
    // The numbered folder of that copy.
    std::string subfolderOf(std::size_t copied) const;
    // What the copy at a place brings besides its own file: the folder it opens, its one block and
    // its entry.
    std::uint64_t placeBytes(std::size_t place) const;
    // What the folder entry of the copy at `target` takes besides.
    std::uint64_t entryBytes(const std::string& target) const;
};

// What the options make of the playlist's entries.
struct PlaylistShape
{
    PlaylistDialect dialect;
    std::string folder; // where relative paths start from
    bool relative = false;

    std::string pathOf(const std::string& path) const;
};

// A playlist entry of that path for the source file, with its tags where the dialect shows them.
PlaylistEntry EntryOf(const std::string& playlistPath, const std::string& source, TagCache& tags, bool withTags);

// What a copy takes on the folder besides its own blocks: its playlist lines, its folder entry and,
// with a history, its line there. The fill counts it, and the copy leaves it aside.
std::uint64_t BesidesBlocks(const PlaylistEntry& entry, const CopyPlan& plan, const PlaylistShape& shape,
    const std::string& target, const std::string& source, bool withHistory);

// The folder's file system, or that of the nearest folder above it that exists, for a run that has
// made nothing yet.
std::optional<FolderSpace> ProbeNearestSpace(const std::string& folder);

// Makes the copy's folder ready and takes it for this run, or says why not. The plan holds the lock
// to the end of the run, so that no other run copies into the folder meanwhile. A dry run
// takes the lock too, and fails where the copy would, but makes and removes nothing: a folder that
// is not there yet is checked where the copy would make it.
std::variant<CopyPlan, Failure> OpenCopyFolder(const PickOptions& options, const std::string& listName);

// What a copy run goes by besides the drawn files.
struct CopyRun
{
    const CopyPlan& plan;
    const PlaylistShape& shape;
    bool withHistory;
    TagCache& tags;
    Conversions& conversions;
    FillRule rule;
    unsigned conversionThreads = 1;
    // A dry run's: the files are converted and measured as for a copy, and each that would land
    // goes into the summary's plan, but nothing is written to the folder.
    bool countOnly = false;
};

// Copies drawn files into the folder in play order, then writes the folder's own playlist of the
// copies that landed, so that at no moment does it name a file that is not whole there. A file that
// cannot be copied as the fill counted it is left out and the copy goes on; a failure of the folder
// stops it. Files to convert are converted on several cores meanwhile, and each counts what its
// conversion really takes: one that turns out larger than the budget has left is left out, and under
// the first-misfit rule the copy ends there. What each copy takes goes into the run's room ledger.
class CopySession
{
public:
    // `spareBytes`: what the fill may take of the folder.
    CopySession(const CopyRun& run, const RoomShape& room, std::uint64_t spareBytes, Progress& progress,
        const std::atomic<bool>& stop, Summary& summary);
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;

    // How the room a round of copies goes by was found.
    enum class Room
    {
        Counted, // by the fill's counts, which keep every copy within the folder: a full folder fails
        Measured, // as what the folder has left: a copy that finds it full just did not fit
    };

    // Why the playlist's file could not be made, before any copy; then nothing is copied.
    const std::optional<Failure>& openFailure() const { return m_openFailure; }
    // Copies files drawn within what is left of the budget. False when the copy must end: the folder
    // failed, the run was stopped, or a first misfit (or, in measured room, a full folder) ended it.
    bool copy(const DrawnFiles& drawn, Room roomRule = Room::Counted);
    RoomLedger& ledger() { return m_ledger; }
    const StringList& landed() const { return m_landed; }
    // Removes the copy that landed last again.
    void withdrawLast();
    // Writes the playlist of what landed. What failed on the way, with how far the copy got, and
    // what failed of the playlist, in that order.
    std::vector<Failure> finish();

private:
    // One round's files and their conversions.
    struct Round;

    const CopyRun& m_run;
    Progress& m_progress;
    const std::atomic<bool>& m_stop;
    Summary& m_summary;
    RoomLedger m_ledger;
    std::optional<NewFile> m_playlistFile;
    std::optional<Failure> m_openFailure;
    StringList m_landed;
    std::vector<std::string> m_targets; // of each copy that landed, inside the folder
    std::vector<PlaylistEntry> m_entries;
    std::optional<std::string> m_failure;
    // Of the whole run, for the progress line: the bytes to copy and copied, to convert and converted.
    std::uint64_t m_plannedBytes = 0;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_sourceBytes = 0;
    std::uint64_t m_convertedBytes = 0;

    // What a round's file is copied from: the source, or its conversion; nothing when it is left out
    // or the copy must end (m_failure).
    struct Source;
    std::optional<Source> sourceOf(Round& round, std::size_t i, std::uint64_t besides);
    // Where a copy lands and what it takes there.
    struct Landing;
    // The round's conversions started and its bytes counted; false when they cannot start.
    bool startRound(Round& round);
    // Copies the round's i-th file, or plans it in a dry run, or leaves it out.
    void placeFile(Round& round, std::size_t i);
    void writeCopy(Round& round, std::size_t i, const Source& from, const Landing& landing);
    // The failure that ended the copy, with how far it got (`done`: "; copied ", "; planned ").
    std::vector<Failure> failureSoFar(const char* done) const;
    // Writes the playlist of what landed and gives it its name; nothing, or what went wrong.
    std::optional<std::string> writePlaylist();
    // Whether the folder's path still reaches the folder the run opened; false, with the failure,
    // when it does not.
    bool folderReached();
    // Opens the numbered folder the next copy starts, where it starts one. False when it cannot.
    bool openSubfolder();
    void leaveOut(std::uint64_t countedBytes, const std::string& why);
    void land(const std::string& source, const std::string& target, const PlaylistEntry& entry, const CopyRoom& room);
    // The numbered folder a copy at that place opened, when no copy landed in it after all.
    void removeEmptySubfolder(std::size_t place) const;
};

} // namespace vantoli::companion
