#include "companion/room_ledger.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantoli::companion
{
namespace
{

constexpr std::uint64_t kBlock = 4096;

// A copy of one block with a 14-byte playlist line, a 96-byte folder entry and a 20-byte history line.
constexpr CopyRoom kCopy{kBlock + 14 + 96 + 20, kBlock + 96, 14, 20};

TEST(RoomLedger, TheSpareRoomFollowsTheDrawTheConversionsAndWhatIsLeftOut)
{
    RoomLedger ledger(RoomShape{10 * kBlock, kBlock, 0, false, std::nullopt}, 8 * kBlock);
    ledger.draw(2, 9000);
    EXPECT_EQ(ledger.spareBytes(), 32768U - 9000);
    EXPECT_EQ(ledger.drawnFiles(), 2U);
    EXPECT_TRUE(ledger.recount(4500, 4000)); // a conversion that came out smaller gives back the rest
    EXPECT_EQ(ledger.spareBytes(), 32768U - 9000 + 500);
    EXPECT_FALSE(ledger.recount(4500, 30000)); // nor can the spare room make up this one
    EXPECT_EQ(ledger.spareBytes(), 32768U - 9000 + 500);
    ledger.giveBack(4500);
    EXPECT_EQ(ledger.spareBytes(), 32768U - 4000);
    ledger.draw(1, 99999); // never below nothing
    EXPECT_EQ(ledger.spareBytes(), 0U);

    ledger.land(kCopy);
    // The playlist's 14 bytes take a block; the copy its block and its entry.
    EXPECT_EQ(ledger.toWriteBytes(), kBlock);
    ledger.setSpareFromRoom(std::nullopt);
    EXPECT_EQ(ledger.spareBytes(), 10 * kBlock - (kBlock + 96) - kBlock);
    ledger.setSpareFromRoom(10000); // measured: the folder's free space less what is still to write
    EXPECT_EQ(ledger.spareBytes(), 10000 - kBlock);
    ledger.undraw(1);
    EXPECT_EQ(ledger.figures(std::nullopt, 0).drawnFiles, 2U);
}

TEST(RoomLedger, WhatIsStillToWriteCountsThePlaylistAndTheHistoryInBlocks)
{
    RoomLedger ledger(RoomShape{100 * kBlock, kBlock, 4090, true, 100}, 0);
    // The header alone takes a block, the longer name one more; the history its block and one for
    // the folder's growth by its new file.
    EXPECT_EQ(ledger.toWriteBytes(), 4 * kBlock);
    ledger.land(kCopy); // 4090 + 14 bytes of playlist: a second block
    EXPECT_EQ(ledger.toWriteBytes(), 5 * kBlock);
}

TEST(RoomLedger, CopiesThatLeaveThePlaylistOrTheHistoryNoRoomAreWithdrawnLastFirst)
{
    // Counted: three copies take 3 * 4192 bytes of the folder, and the playlist (42 bytes) and the
    // history (100 + 60 bytes) a block each, the history one more: 24876 bytes, over a budget of
    // 24000. Without the last copy: 8384 + 12288 = 20672, which fits.
    RoomLedger counted(RoomShape{24000, kBlock, 0, false, 100}, 0);
    counted.draw(3, 3 * kCopy.counted);
    for (int k = 0; k < 3; ++k) {
        counted.land(kCopy);
    }
    int withdrawn = 0;
    const auto none = [] { return std::optional<std::uint64_t>(); };
    counted.settle(3, none, [&withdrawn] { ++withdrawn; }); // the first round's copies stay
    EXPECT_EQ(withdrawn, 0);
    counted.settle(0, none, [&withdrawn] { ++withdrawn; });
    EXPECT_EQ(withdrawn, 1);
    const RoomFigures figures = counted.figures(std::nullopt, 0);
    EXPECT_EQ(figures.files, 2U);
    EXPECT_EQ(figures.drawnFiles, 2U);
    EXPECT_EQ(figures.bytes, 2 * kCopy.counted);
    EXPECT_EQ(counted.diskBytes(), 2 * kCopy.disk);

    // Measured: 10000 bytes are left free, less than the 12288 still to write; each copy withdrawn
    // frees its blocks and entry on the folder.
    RoomLedger measured(RoomShape{1 << 30, kBlock, 0, false, 100}, 0);
    measured.draw(3, 3 * kCopy.counted);
    for (int k = 0; k < 3; ++k) {
        measured.land(kCopy);
    }
    std::uint64_t freeBytes = 10000;
    measured.settle(
        0, [&freeBytes] { return std::optional<std::uint64_t>(freeBytes); }, [&freeBytes] { freeBytes += kCopy.disk; });
    EXPECT_EQ(freeBytes, 10000 + kCopy.disk);
    // What the run took of the 10000 + 3 * 4192 bytes free before it: all but what is left once the
    // playlist and the history are written.
    const RoomFigures taken = measured.figures(freeBytes, 10000 + 3 * kCopy.disk);
    EXPECT_EQ(taken.files, 2U);
    EXPECT_EQ(taken.bytes, 10000 + 3 * kCopy.disk - (10000 + kCopy.disk - 3 * kBlock));
}

} // namespace
} // namespace vantoli::companion
