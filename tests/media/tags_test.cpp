/*
 * Tests ReadTags on real files: one fixture per format, FLAC files with awkward artist text, an
 * MP3 with a hand-built ID3v1 tag, and paths that hold no audio. Each test makes or fetches its
 * file, reads it once and compares the result, stopping first if nothing came back.
 */
#include "media/tags.h"
#include "media_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantoli::media
{
namespace
{

using mediatest::Fixtures;
using mediatest::RunTool;

struct FormatCase
{
    // Names the fixture to read, whereas codec is the name ReadTags must report; they can differ,
    // as with "ogg" and "vorbis".
    const char* format;
    const char* codec;
    int lowestKbps, highestKbps; // TagLib counts MP3's frame headers, and VBR encoders pick their own rates
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase; otherwise failures would show the row as raw bytes.
void PrintTo(const FormatCase& row, std::ostream* out)
{
    *out << row.format;
}

class ReadTagsOfFormat : public ::testing::TestWithParam<FormatCase>
{
};

// The duration may be off by 0.06 s, which at 44.1 kHz is 2646 samples, a little over two MP3
// frames of 1152.
TEST_P(ReadTagsOfFormat, GivesTheTagsAndPropertiesFfmpegWrote)
{
    const FormatCase& expected = GetParam();
    const std::optional<Tags> tags = ReadTags(Fixtures::Shared().source(expected.format).path);
    ASSERT_TRUE(tags.has_value());
    mediatest::ExpectTags(*tags, mediatest::kSourceTags);
    ASSERT_TRUE(tags->seconds.has_value());
    // MP3 and AAC frames pad the tone out to whole frames.
    EXPECT_NEAR(*tags->seconds, mediatest::kSourceSeconds, 0.06);
    EXPECT_EQ(tags->codec, expected.codec);
    EXPECT_GE(tags->bitrateKbps, expected.lowestKbps);
    EXPECT_LE(tags->bitrateKbps, expected.highestKbps);
}

// WAV has a single allowed rate because it is not compressed: 44100 mono samples of 16 bits a
// second are 705.6 kbps, rounded to 706.
INSTANTIATE_TEST_SUITE_P(Formats, ReadTagsOfFormat,
    ::testing::Values(FormatCase{"flac", "flac", 20, 700}, FormatCase{"mp3", "mp3", 128, 132},
        FormatCase{"m4a", "aac", 64, 140}, FormatCase{"ogg", "vorbis", 8, 160}, FormatCase{"opus", "opus", 32, 80},
        FormatCase{"wav", "pcm", 706, 706}),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return std::string(row.param.format); });

TEST(ReadTags, OddArtistBytesComeBackAsOneLineOfUtf8)
{
    const testing::TempTree tree;
    // The ending shows whether a long text was cut: all 5003 characters must come back.
    const std::string longName = std::string(5000, 'x') + "end";
    // In the last row \x64 is the letter d. Written plainly, it would be taken as another digit of
    // the hex escape before it.
    const struct
    {
        std::string written;
        std::string read;
    } cases[] = {
        {"", ""},
        // A Vorbis comment is UTF-8 by definition: TagLib drops one that is not, and the file then
        // counts as having no artist, as it would with none.
        {"Caf\xe9 Noir", ""},
        // TagLib ends the text at a NUL.
        {"Before~After", "Before"},
        {"Line\nBreak\r\n", "Line Break"},
        {"\tTabbed\t", "Tabbed"},
        {longName, longName},
        {"\xc5\x81\xc3\xb3\x64\xc5\xba", "\xc5\x81\xc3\xb3\x64\xc5\xba"},
    };
    int number = 0;
    for (const auto& odd : cases) {
        SCOPED_TRACE(odd.written.substr(0, 40));
        const std::optional<Tags> tags
            = ReadTags(mediatest::FlacWithArtist(tree, std::to_string(number++) + ".flac", odd.written));
        ASSERT_TRUE(tags.has_value());
        // The file has no album, track or year, which must come back as empty text and zeros.
        mediatest::ExpectTags(*tags, {odd.read, "", "Odd", 0, 0});
    }
}

// Old ID3v1 tags hold Latin-1 (or whatever the tagger's code page was), never UTF-8.
TEST(ReadTags, Id3v1LatinOneBecomesUtf8)
{
    const testing::TempTree tree;
    const std::string path = tree.path("old.mp3");
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    for (const std::string& arg : mediatest::ToneInput()) {
        argv.push_back(arg);
    }
    // Without an ID3v2 tag, the block appended below is the only source for the fields.
    argv.insert(argv.end(), {"-c:a", "libmp3lame", "-write_id3v2", "0", path});
    const mediatest::ToolRun made = RunTool(argv);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto field = [](std::string text, std::size_t size) {
        text.resize(size, '\0');
        return text;
    };
    // The order is title, artist, album, year, comment: 3 + 3 * 30 + 4 + 28 + 3 = 128 bytes. A
    // zero byte after the shortened comment marks the next byte as the track number, here 7; the
    // last is the genre. The single bytes are built by count because a "\0" literal would add
    // nothing.
    const std::string id3v1 = "TAG" + field("Ni\xf1o", 30) + field("Caf\xe9 Noir", 30) + field("\xc0 la carte", 30)
        + "1999" + field("", 28) + std::string(1, '\0') + std::string(1, '\7') + std::string(1, '\xff');
    ASSERT_EQ(id3v1.size(), 128U);
    // ID3v1 is looked for in the last 128 bytes of a file, so the block has to be appended.
    std::ofstream(path, std::ios::binary | std::ios::app) << id3v1;

    const std::optional<Tags> tags = ReadTags(path);
    ASSERT_TRUE(tags.has_value());
    mediatest::ExpectTags(*tags, {"Caf\xc3\xa9 Noir", "\xc3\x80 la carte", "Ni\xc3\xb1o", 7, 1999});
    EXPECT_EQ(tags->codec, "mp3");
}

TEST(ReadTags, GivesNothingForWhatIsNotAudio)
{
    const testing::TempTree tree;
    const std::string text = "These are not the sounds you are looking for.\n";
    // The names promise audio, so the content has to decide; an empty file, a missing one and a
    // folder must also give nothing.
    for (const std::string& path : {tree.write("text.flac", text), tree.write("text.mp3", text),
             tree.write("text.ogg", text), tree.write("text.m4a", text), tree.write("empty.mp3", ""),
             tree.path("missing.flac"), tree.dir("folder.flac")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadTags(path).has_value());
    }
}

} // namespace
} // namespace vantoli::media
