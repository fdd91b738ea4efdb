/*
 * Checks the conversion of an ID3v2.4 tag into an ID3v2.3 one on MP3 files made by ffmpeg. The
 * source tag's size, header included, is measured from the file's bytes and passed in with the
 * path, and the result is taken apart by the fixture helpers.
 */
#include "media/id3v23_tag.h"
#include "media_fixtures.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vantoli::mediatest
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

TEST(Id3v23Tag, AnId3v24TagBecomesId3v23WithItsTextAndCover)
{
    TempTree tree;
    const std::string path = Id3v24Mp3(tree, "v24.mp3", "Sine");
    const std::string before = ReadBytes(path).value();
    // First makes sure that ffmpeg wrote version 2.4. The length is given because the text ends in
    // a NUL.
    ASSERT_EQ(before.substr(0, 5), std::string("ID3\x04\x00", 5));
    const std::optional<std::string> tag = media::Id3v23Tag(path, Id3v2TagBytes(before));
    ASSERT_TRUE(tag);
    EXPECT_EQ(ReadBytes(path), before); // only read
    ExpectFixtureId3v23Tag(*tag);
    // The size in the new header must cover the returned bytes exactly.
    EXPECT_EQ(Id3v2TagBytes(*tag), tag->size());
    // The same text in the same room: the copy takes no more than the source.
    EXPECT_LE(tag->size(), Id3v2TagBytes(before));
}

TEST(Id3v23Tag, TextIsIso88591WhereThatHoldsItElseUtf16)
{
    const struct
    {
        const char* what;
        std::string title;
        // The first byte names the encoding. The u with umlaut is c3 bc in the UTF-8 title and the
        // single byte fc in Latin-1; U+0141 becomes 41 01, low byte first.
        std::string payload;
    } cases[] = {
        {"ASCII", "Sine", std::string("\0Sine", 5)},
        {"Latin-1 beyond ASCII", "M\xc3\xbcller", std::string("\0M\xfcller", 7)},
        // Encoding 1: UTF-16 with a byte order mark.
        {"beyond Latin-1",
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba",
            std::string("\x01\xff\xfe\x41\x01\xf3\x00\x64\x00\x7a\x01", 11)},
    };
    for (const auto& c : cases) {
        TempTree tree;
        const std::string path = Id3v24Mp3(tree, "v24.mp3", c.title);
        const std::optional<std::string> tag = media::Id3v23Tag(path, Id3v2TagBytes(ReadBytes(path).value()));
        ASSERT_TRUE(tag) << c.what;
        EXPECT_EQ(Id3v23Payload(*tag, "TIT2"), c.payload) << c.what;
        // The artist stays in Latin-1 even beside a UTF-16 title, so the encoding is chosen for
        // each frame.
        EXPECT_EQ(Id3v23Payload(*tag, "TPE1"), std::string("\0Ada", 4)) << c.what;
    }
}

TEST(Id3v23Tag, NothingForAnId3v23TagOrAnotherSize)
{
    const Source& v23 = Fixtures::Shared().source("mp3");
    const std::string bytes = ReadBytes(v23.path).value();
    ASSERT_EQ(bytes.substr(0, 4), std::string("ID3\x03", 4));
    EXPECT_FALSE(media::Id3v23Tag(v23.path, Id3v2TagBytes(bytes)));
    TempTree tree;
    const std::string v24 = Id3v24Mp3(tree, "v24.mp3", "Sine");
    // One byte more than the tag's real size is enough to get nothing.
    EXPECT_FALSE(media::Id3v23Tag(v24, Id3v2TagBytes(ReadBytes(v24).value()) + 1));
    EXPECT_FALSE(media::Id3v23Tag(tree.path("none.mp3"), 100));
}

} // namespace
} // namespace vantoli::mediatest
