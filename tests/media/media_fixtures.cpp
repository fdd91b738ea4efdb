/*
 * Makes the audio files that the media tests read, by running ffmpeg, and takes ID3v2 tags apart
 * to check them. The shared fixtures are built on first use: a cover image first, then one file
 * for each format in a single ffmpeg run. Other helpers make single files with unusual tags in a
 * tree of the caller's. A failed ffmpeg run throws with the tool's output, so no test goes on
 * without its file.
 */
#include "media_fixtures.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vantoli::mediatest
{

// Finds the tool through PATH, waits for it to end and returns its exit status with stdout and
// stderr together. A tool ended by a signal gives -1.
ToolRun RunTool(const std::vector<std::string>& argv)
{
    static std::atomic<int> runs{0};
    // The process id separates test processes running at once, and the counter separates calls
    // within one process, also from several threads.
    const std::string outputPath = std::filesystem::temp_directory_path()
        / ("vantoli-tool-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The order matters: stdout must point to the file before stderr is made a copy of it, or
    // errors would go to the old stdout.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args = testing::ExecArguments(argv);
    ToolRun run;
    pid_t child = -1;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; only then is it repeated.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child has ended by now, so the file holds all of its output.
    run.output = testing::ReadBytes(outputPath).value_or("");
    std::filesystem::remove(outputPath);
    return run;
}

std::vector<std::string> ToneInput()
{
    // These four arguments form input 0 of the ffmpeg commands, which is why the audio is mapped
    // as 0:a.
    return {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5"};
}

// A FLAC file whose artist tag holds `artist` as raw bytes, with "~" turned into NUL afterwards (a
// command line cannot carry a NUL; the Vorbis comment, counted by length, can).
std::string FlacWithArtist(const testing::TempTree& tree, const std::string& name, const std::string& artist)
{
    std::string path = tree.path(name);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    for (const std::string& arg : ToneInput()) {
        argv.push_back(arg);
    }
    argv.insert(argv.end(), {"-metadata", "title=Odd"});
    // An empty artist leaves the tag out altogether instead of writing an empty one.
    if (!artist.empty()) {
        argv.insert(argv.end(), {"-metadata", "artist=" + artist});
    }
    argv.push_back(path);
    const ToolRun made = RunTool(argv);
    if (made.status != 0) {
        throw std::runtime_error("ffmpeg made no " + name + ": " + made.output);
    }
    std::string bytes = testing::ReadBytes(path).value_or("");
    // Only a "~" inside "Before~After" is replaced, at offset 6, just past "Before". The
    // overwritten text no longer matches, so searching again from the same place moves on. The
    // length is unchanged, so the sizes stored in the file still hold.
    for (std::size_t at = bytes.find("Before~After"); at != std::string::npos; at = bytes.find("Before~After", at)) {
        bytes[at + 6] = '\0';
    }
    // The temporary stream is closed at the end of this statement, so the bytes are written before
    // the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// Takes its cover from the shared fixtures, so the first call may build all of them.
std::string Id3v24Mp3(const testing::TempTree& tree, const std::string& name, const std::string& title)
{
    std::string path = tree.path(name);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    for (const std::string& arg : ToneInput()) {
        argv.push_back(arg);
    }
    // The cover becomes input 1, after the tone, and 1:v refers to that position. The output path
    // must stay last, behind the options that apply to it.
    argv.insert(argv.end(),
        {"-i", Fixtures::Shared().tree().path("cover.png"), "-map", "0:a", "-map", "1:v", "-c:v", "copy",
            "-disposition:v", "attached_pic", "-metadata:s:v", "comment=Cover (front)", "-c:a", "libmp3lame", "-b:a",
            "128k", "-id3v2_version", "4", "-metadata", "artist=Ada", "-metadata", "album=Tones", "-metadata",
            "title=" + title, "-metadata", "track=3", "-metadata", "date=2001", path});
    const ToolRun made = RunTool(argv);
    if (made.status != 0) {
        throw std::runtime_error("ffmpeg made no " + name + ": " + made.output);
    }
    return path;
}

// Returns the whole tag's size: the 10 header bytes plus the size in bytes 6 to 9, which carry 7
// bits each. For 00 00 02 01 that is 2 * 128 + 1 = 257, so 267. It doesn't check that the bytes
// begin with a tag.
std::size_t Id3v2TagBytes(std::string_view bytes)
{
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10 && i < bytes.size(); ++i) {
        size = size << 7 | (static_cast<unsigned char>(bytes[i]) & 0x7fU);
    }
    return 10 + size;
}

// Gives no frames for anything but an ID3v2.3.0 tag.
std::vector<Id3Frame> Id3v23Frames(std::string_view bytes)
{
    if (bytes.size() < 10 || bytes.substr(0, 5) != std::string_view("ID3\x03\x00", 5)) {
        return {};
    }
    const std::size_t end = std::min(bytes.size(), Id3v2TagBytes(bytes));
    std::vector<Id3Frame> frames;
    // A NUL where a frame's id should begin marks the padding, and fewer than 10 bytes can't hold
    // a frame header.
    for (std::size_t at = 10; at + 10 <= end && bytes[at] != '\0';) {
        // Unlike the tag's size, a frame's size in version 2.3 uses all 8 bits of each byte: 00 00
        // 01 01 is 257.
        std::size_t size = 0;
        for (std::size_t i = at + 4; i < at + 8; ++i) {
            size = size << 8 | static_cast<unsigned char>(bytes[i]);
        }
        // A size that runs past the bytes is cut short by substr, and the step after it then ends
        // the loop.
        frames.push_back({std::string(bytes.substr(at, 4)), std::string(bytes.substr(at + 10, size))});
        at += 10 + size;
    }
    return frames;
}

// Returns the first frame with this id. A missing one gives a text such as "(no TDRC)", so that
// absence can be expected like any payload.
std::string Id3v23Payload(std::string_view bytes, const std::string& id)
{
    const std::vector<Id3Frame> frames = Id3v23Frames(bytes);
    const auto found = std::ranges::find(frames, id, &Id3Frame::id);
    return found == frames.end() ? "(no " + id + ")" : found->payload;
}

void ExpectFixtureId3v23Tag(std::string_view bytes)
{
    EXPECT_EQ(bytes.substr(0, 6), std::string_view("ID3\x03\x00\x00", 6));
    // Lengths are explicit because the payloads contain NULs. "\0" stands apart from a following
    // digit, which would otherwise join the octal escape. The 13 bytes before the cover are the
    // encoding, the MIME type with its NUL, picture type 3 and an empty description. TDRC is
    // version 2.4's date frame, which must have given way to TYER.
    const struct
    {
        const char* id;
        std::string payload;
    } frames[] = {
        {"TPE1", std::string("\0Ada", 4)},
        {"TALB", std::string("\0Tones", 6)},
        {"TIT2", std::string("\0Sine", 5)},
        {"TRCK",
            std::string("\0"
                        "3",
                2)},
        {"TYER",
            std::string("\0"
                        "2001",
                5)},
        {"APIC", std::string("\0image/png\0\x03\0", 13) + Fixtures::Shared().cover()},
        {"TDRC", "(no TDRC)"},
    };
    for (const auto& frame : frames) {
        EXPECT_EQ(Id3v23Payload(bytes, frame.id), frame.payload) << frame.id;
    }
}

void ExpectTags(const media::Tags& tags, const ExpectedTags& expected)
{
    EXPECT_EQ(tags.artist, expected.artist);
    EXPECT_EQ(tags.album, expected.album);
    EXPECT_EQ(tags.title, expected.title);
    EXPECT_EQ(tags.track, expected.track);
    EXPECT_EQ(tags.year, expected.year);
}

namespace
{

// Turns three bytes into four digits of 6 bits and pads a short last group. For "M", 4d, the group
// is 4d0000, whose first two digits are 19 and 16, giving "TQ==".
std::string Base64(const std::string& bytes)
{
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Without the cast to unsigned char, a byte from 80 up could be negative and set bits
        // outside its place.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[at + 2]);
        }
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

// A Vorbis comment's cover: a FLAC picture block (front cover, PNG, 16x16) in base64.
std::string PictureComment(const std::string& png)
{
    std::string block;
    // Appends 32 bits with the high byte first, so 16 becomes 00 00 00 10.
    const auto number = [&block](std::size_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            block += static_cast<char>((value >> shift) & 0xff);
        }
    };
    const std::string mimeType = "image/png";
    // The block's layout fixes this order: picture type, MIME type with its length, description
    // length, width, height, colour depth, palette size, then the data with its length. Width and
    // height must match the size of the cover that the constructor makes.
    number(3);
    number(mimeType.size());
    block += mimeType;
    number(0);
    number(16);
    number(16);
    number(24);
    number(0);
    number(png.size());
    block += png;
    return "METADATA_BLOCK_PICTURE=" + Base64(block);
}

} // namespace

const Fixtures& Fixtures::Shared()
{
    // Built at the first call, safely even when threads race for it, and kept until the program
    // ends. If the constructor throws, the next call tries again.
    static const Fixtures fixtures;
    return fixtures;
}

Fixtures::Fixtures()
{
    const std::string coverPath = m_tree.path("cover.png");
    // The cover has to exist before anything else, since the picture comment embeds its bytes and
    // the later run reads it as an input.
    const ToolRun cover = RunTool(
        {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1", coverPath});
    if (cover.status != 0) {
        throw std::runtime_error("ffmpeg made no cover: " + cover.output);
    }
    m_cover = testing::ReadBytes(coverPath).value_or("");

    struct Recipe
    {
        const char* format;
        std::vector<std::string> codec;
        bool pictureStream;
    };
    // The Ogg muxer takes no picture stream: Ogg files carry their cover in a comment.
    const std::string pictureComment = PictureComment(m_cover);
    const std::vector<Recipe> recipes = {
        {"flac", {"-c:a", "flac"}, true},
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3"}, true},
        {"m4a", {"-c:a", "aac", "-b:a", "128k"}, true},
        {"ogg", {"-c:a", "libvorbis", "-metadata", pictureComment}, false},
        {"opus", {"-c:a", "libopus", "-b:a", "64k", "-metadata", pictureComment}, false},
        {"wav", {"-c:a", "pcm_s16le"}, false},
    };
    // One command writes all six files. In ffmpeg, options apply to the next output path only, so
    // each recipe repeats its mapping and tags.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    for (const std::string& arg : ToneInput()) {
        argv.push_back(arg);
    }
    argv.insert(argv.end(), {"-i", coverPath});
    for (const Recipe& recipe : recipes) {
        // Mapping the audio explicitly keeps the cover, which is input 1 for the whole command,
        // out of the files that take no picture stream.
        argv.insert(argv.end(), {"-map", "0:a"});
        if (recipe.pictureStream) {
            argv.insert(argv.end(),
                {"-map", "1:v", "-c:v", "copy", "-disposition:v", "attached_pic", "-metadata:s:v",
                    "comment=Cover (front)"});
        }
        argv.insert(argv.end(), recipe.codec.begin(), recipe.codec.end());
        argv.insert(argv.end(),
            {"-metadata", "artist=Ada", "-metadata", "album=Tones", "-metadata", "title=Sine", "-metadata", "track=3",
                "-metadata", "date=2001"});
        const std::string path = m_tree.path(std::string("source.") + recipe.format);
        argv.push_back(path);
        // Making one side a std::string compares the text; two char pointers would compare
        // addresses.
        m_sources.push_back({recipe.format, path, recipe.format != std::string("wav")});
    }
    const ToolRun made = RunTool(argv);
    if (made.status != 0) {
        throw std::runtime_error("ffmpeg made no fixtures: " + made.output);
    }
}

// The reference points into these fixtures and lives as long as they do. An unknown format throws,
// so a misspelt name fails at once.
const Source& Fixtures::source(const std::string& format) const
{
    for (const Source& source : m_sources) {
        if (source.format == format) {
            return source;
        }
    }
    throw std::invalid_argument("no fixture " + format);
}

} // namespace vantoli::mediatest
