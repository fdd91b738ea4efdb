// What lands of an MP3 copied as it is: its tag in ID3v2.3, the version car stereos read.
#include "companion/copy_source.h"
#include "media/media_fixtures.h"
#include "run_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

TEST(LandedMp3, ACopiedMp3CarriesId3v23WithItsTagsAndCoverAndTheSourceIsUntouched)
{
    TempTree tree;
    tree.dir("lib");
    const std::string v24 = mediatest::Id3v24Mp3(tree, "lib/a.mp3", "Sine");
    const std::string v23 = tree.path("lib/b.mp3");
    std::filesystem::copy_file(mediatest::Fixtures::Shared().source("mp3").path, v23);
    const std::string v24Before = ReadBytes(v24).value();
    const std::string v23Before = ReadBytes(v23).value();
    ASSERT_EQ(v24Before.substr(0, 5), std::string("ID3\x04\x00", 5));
    ASSERT_EQ(v23Before.substr(0, 5), std::string("ID3\x03\x00", 5));

    const std::string stick = tree.path("stick");
    const Outcome outcome = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--seed", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(v24), v24Before);
    EXPECT_EQ(ReadBytes(v23), v23Before);

    std::string fromV24;
    std::string fromV23;
    for (const std::string& name : testing::NamesIn(stick)) {
        if (name.ends_with(" - a.mp3")) {
            fromV24 = ReadBytes(stick + "/" + name).value();
        } else if (name.ends_with(" - b.mp3")) {
            fromV23 = ReadBytes(stick + "/" + name).value();
        }
    }
    ASSERT_FALSE(fromV24.empty());
    mediatest::ExpectFixtureId3v23Tag(fromV24);
    // The audio after the tag is the source's, and the copy takes no more room than the source.
    EXPECT_TRUE(
        fromV24.substr(mediatest::Id3v2TagBytes(fromV24)) == v24Before.substr(mediatest::Id3v2TagBytes(v24Before)));
    EXPECT_LE(fromV24.size(), v24Before.size());
    // An ID3v2.3 MP3 lands as it is.
    EXPECT_TRUE(fromV23 == v23Before);
}

// All that a copy source gives, and whether it gave as many bytes as its length says.
std::string readAll(const std::string& path, std::size_t pieceBytes)
{
    companion::CopySource source(path, pieceBytes);
    std::string bytes;
    for (std::optional<std::string_view> piece = source.next(); piece && !piece->empty(); piece = source.next()) {
        bytes += *piece;
    }
    EXPECT_EQ(bytes.size(), source.length()) << path;
    return bytes;
}

TEST(LandedMp3, TheCopySourceGivesTheId3v23TagInPlaceOfTheOtherWhateverItsPieces)
{
    TempTree tree;
    const std::string v24 = mediatest::Id3v24Mp3(tree, "a.mp3", "Sine");
    const std::string before = ReadBytes(v24).value();
    const std::string whole = readAll(v24, std::size_t{1} << 20);
    ASSERT_EQ(whole.substr(0, 5), std::string("ID3\x03\x00", 5));
    EXPECT_TRUE(whole.substr(mediatest::Id3v2TagBytes(whole)) == before.substr(mediatest::Id3v2TagBytes(before)));
    for (const std::size_t pieceBytes : {1U, 7U, 10U, 4096U}) {
        EXPECT_TRUE(readAll(v24, pieceBytes) == whole) << pieceBytes << "-byte pieces";
    }
    std::filesystem::copy_file(v24, tree.path("UPPER.MP3"));
    EXPECT_TRUE(readAll(tree.path("UPPER.MP3"), 4096) == whole);

    const auto write = [&tree](const std::string& name, const std::string& bytes) {
        std::ofstream(tree.path(name), std::ios::binary) << bytes;
        return tree.path(name);
    };
    const struct
    {
        const char* what;
        std::string path;
    } asTheyAre[] = {
        {"not named as an MP3", write("a.flac", before)},
        {"cut short inside its tag", write("cut.mp3", before.substr(0, 200))},
        {"no tag at all", write("bare.mp3", before.substr(mediatest::Id3v2TagBytes(before)))},
    };
    for (const auto& c : asTheyAre) {
        EXPECT_TRUE(readAll(c.path, 4096) == ReadBytes(c.path).value()) << c.what;
    }
    // Frames no tag reader makes sense of are not carried over; the tag keeps its room.
    const std::string odd = write("odd.mp3", std::string("ID3\x04\x00\x00\x00\x00\x00\x05xxxxx", 15));
    EXPECT_EQ(readAll(odd, 4096), std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + std::string(5, '\0'));
    // An ID3v2.4 footer ("3DI", the header's other fields) goes with the tag it ends.
    const std::size_t tagEnd = mediatest::Id3v2TagBytes(before);
    std::string footed = before;
    footed[5] = static_cast<char>(footed[5] | 0x10);
    footed.insert(tagEnd, "3DI" + footed.substr(3, 7));
    footed[tagEnd + 5] = footed[5];
    const std::string fromFooted = readAll(write("footed.mp3", footed), 4096);
    mediatest::ExpectFixtureId3v23Tag(fromFooted);
    EXPECT_EQ(mediatest::Id3v2TagBytes(fromFooted), tagEnd + 10);
    EXPECT_TRUE(fromFooted.substr(tagEnd + 10) == before.substr(tagEnd));
}

} // namespace
} // namespace vantoli::companiontest
