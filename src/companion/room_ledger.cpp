/*
 * Keeps running totals of what the landed copies take, and works out from them how much room later
 * rounds may use. land pushes a copy and adds it to four sums; settle pops copies from the end and
 * subtracts the same amounts, so the sums match the list. setSpareFromRoom, overfull and figures
 * all rest on toWriteBytes.
 */
#include "companion/room_ledger.h"

#include "companion/copy_file.h"

#include <algorithm>

namespace vantoli::companion
{

RoomLedger::RoomLedger(const RoomShape& shape, std::uint64_t spareBytes)
    : m_shape(shape)
    , m_spare(spareBytes)
{ }

void RoomLedger::draw(std::size_t files, std::uint64_t countedBytes)
{
    m_drawnFiles += files;
    // A round counted at more than is spare leaves 0 rather than wrapping round.
    m_spare -= std::min(m_spare, countedBytes);
}

void RoomLedger::giveBack(std::uint64_t countedBytes)
{
    m_spare += countedBytes;
}

void RoomLedger::undraw(std::size_t files)
{
    m_drawnFiles -= std::min(m_drawnFiles, files);
}

bool RoomLedger::recount(std::uint64_t counted, std::uint64_t takes)
{
    // With 100 spare, a file counted at 50 that takes 120 leaves 30; one that takes 151 is
    // refused.
    if (takes > counted + m_spare) {
        return false;
    }
    m_spare = m_spare + counted - takes;
    return true;
}

void RoomLedger::land(const CopyRoom& copy)
{
    m_landed.push_back(copy);
    m_countedBytes += copy.counted;
    m_diskBytes += copy.disk;
    m_playlistBytes += copy.playlistBytes;
    m_historyBytes += copy.historyBytes;
}

std::uint64_t RoomLedger::toWriteBytes() const
{
    const std::uint64_t block = m_shape.blockSize;
    std::uint64_t bytes = RoundUpToBlock(m_shape.playlistHeaderBytes + m_playlistBytes, block);
    if (m_shape.playlistRenamedLonger) {
        bytes += block;
    }
    if (m_shape.historyBaseBytes) {
        bytes += RoundUpToBlock(*m_shape.historyBaseBytes + m_historyBytes, block) + block;
    }
    return bytes;
}

void RoomLedger::setSpareFromRoom(std::optional<std::uint64_t> freeBytes)
{
    // Measured free space has already lost the landed copies' blocks; the budget has not, so
    // m_diskBytes comes off it too.
    const std::uint64_t kept = freeBytes ? toWriteBytes() : m_diskBytes + toWriteBytes();
    const std::uint64_t left = freeBytes.value_or(m_shape.budgetBytes);
    m_spare = left - std::min(left, kept);
}

bool RoomLedger::overfull(std::optional<std::uint64_t> freeBytes) const
{
    return freeBytes ? *freeBytes < toWriteBytes() : m_diskBytes + toWriteBytes() > m_shape.budgetBytes;
}

void RoomLedger::settle(std::size_t keep, const std::function<std::optional<std::uint64_t>()>& freeBytes,
    const std::function<void()>& withdraw)
{
    // The free space is asked for again on each pass, since withdraw changes it.
    while (m_landed.size() > keep && overfull(freeBytes())) {
        withdraw();
        const CopyRoom& last = m_landed.back();
        m_countedBytes -= last.counted;
        m_diskBytes -= last.disk;
        m_playlistBytes -= last.playlistBytes;
        m_historyBytes -= last.historyBytes;
        m_landed.pop_back();
        undraw(1);
    }
}

RoomFigures RoomLedger::figures(std::optional<std::uint64_t> freeBytes, std::uint64_t freeBefore) const
{
    RoomFigures figures{m_landed.size(), m_drawnFiles, m_countedBytes};
    if (freeBytes) {
        // With 1000 free before, 400 now and 100 still to write, 300 stay free and the run takes
        // 700.
        const std::uint64_t leftFree = *freeBytes - std::min(*freeBytes, toWriteBytes());
        figures.bytes = freeBefore - std::min(freeBefore, leftFree);
    }
    return figures;
}

} // namespace vantoli::companion
