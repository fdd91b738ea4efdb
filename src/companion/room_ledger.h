#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantoli::companion
{

// What one copy that landed takes.
struct CopyRoom
{
    std::uint64_t counted = 0; // against the budget: its blocks, what it brings besides, its folder's
    std::uint64_t disk = 0; // of the folder: its blocks, its entry and the folder it opens
    std::uint64_t playlistBytes = 0; // its lines in the playlist
    std::uint64_t historyBytes = 0; // its line in the history
};

// What the folder's playlist and history will take besides the copies' own lines.
struct RoomShape
{
    std::uint64_t budgetBytes = 0;
    std::uint64_t blockSize = 0;
    std::uint64_t playlistHeaderBytes = 0;
    // The playlist's new name needs more of the folder's entries than its temporary one.
    bool playlistRenamedLonger = false;
    // The history's bytes with the new run still empty; nothing without a history.
    std::optional<std::uint64_t> historyBaseBytes;
};

// What the summary says of the room a run took.
struct RoomFigures
{
    std::size_t files = 0; // that landed (or, in a dry run, would)
    std::size_t drawnFiles = 0; // that the fill drew, in every round, less those found not to fit
    std::uint64_t bytes = 0;
};

// The room of a run onto a folder, and the only keeper of it: the budget and what is spare of it for
// the files drawn, what each copy that landed takes of it and of the folder, what the playlist and
// the history will take once written, and the copies taken back when they would leave those no
// room. The summary's figures come from it. No file system is asked: a room measured as the folder's
// free space is told to it.
class RoomLedger
{
public:
    RoomLedger(const RoomShape& shape, std::uint64_t spareBytes);

    // A round of drawn files takes its counted bytes off the spare room.
    void draw(std::size_t files, std::uint64_t countedBytes);
    // A drawn file that will not land gives back what it was counted.
    void giveBack(std::uint64_t countedBytes);
    // Drawn files that were not drawn after all: the folder had no room left for them.
    void undraw(std::size_t files);
    // A file counted at `counted` that turned out to take `takes` once converted: false, with nothing
    // changed, when the spare room cannot make up the difference.
    bool recount(std::uint64_t counted, std::uint64_t takes);
    void land(const CopyRoom& copy);

    std::uint64_t spareBytes() const { return m_spare; }
    // The room the next round goes by: measured as `freeBytes` where given, else by the budget.
    void setSpareFromRoom(std::optional<std::uint64_t> freeBytes);
    // What the playlist and the history will still take of the folder once written: their blocks,
    // and a block for the folder's growth where an entry may need it.
    std::uint64_t toWriteBytes() const;
    // What the copies that landed take of the folder.
    std::uint64_t diskBytes() const { return m_diskBytes; }
    std::size_t landedFiles() const { return m_landed.size(); }
    std::size_t drawnFiles() const { return m_drawnFiles; }

    // Takes back the copies that landed last, but never the first `keep`, while the playlist and
    // the history would find no room; `withdraw` removes each from the folder before it goes from
    // the ledger. `freeBytes`, where the room is measured, tells the folder's free space after each.
    void settle(std::size_t keep, const std::function<std::optional<std::uint64_t>()>& freeBytes,
        const std::function<void()>& withdraw);

    // The summary's figures. Where the room is measured (`freeBytes` now, of `freeBefore` at the
    // start), the bytes are what the run takes of the folder's free space once the playlist and the
    // history are written too; else what the copies were counted.
    RoomFigures figures(std::optional<std::uint64_t> freeBytes, std::uint64_t freeBefore) const;

private:
    bool overfull(std::optional<std::uint64_t> freeBytes) const;

    RoomShape m_shape;
    std::uint64_t m_spare;
    std::vector<CopyRoom> m_landed;
    std::uint64_t m_countedBytes = 0;
    std::uint64_t m_diskBytes = 0;
    std::uint64_t m_playlistBytes = 0;
    std::uint64_t m_historyBytes = 0;
    std::size_t m_drawnFiles = 0;
};

} // namespace vantoli::companion
