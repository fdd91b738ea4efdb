/*
 * Drives Transcode with real audio files and judges the copies from outside, by decoding them with
 * the ffmpeg tool, probing them with ffprobe and reading their tags back. Sources come from the
 * shared fixtures or are made in a temporary tree local to the test, and kTargets supplies one
 * target for each codec. A run that cannot finish must report a status that tells why
 * (NotDecoding, Failed or Stopped) and must leave no new file at the copy's path. The last tests
 * need no audio: they pin how a target's text is parsed, when a conversion is needed and how large
 * a copy is expected to be.
 */
#include "media/transcode.h"
#include "media_fixtures.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace vantoli::media
{
namespace
{

using mediatest::Fixtures;
using mediatest::RunTool;
using mediatest::Source;
using Status = TranscodeOutcome::Status;

struct TargetCase
{
    const char* text;
    const char* codecName; // as ReadTags names the copy's codec
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages.
// Without it, a parameter of this type would be printed as raw bytes.
void PrintTo(const TargetCase& target, std::ostream* out)
{
    *out << target.text;
}

// The order matters to other tests: rateAndChannels below is indexed in step with this array, and
// the thread test deals its sources out over it in turn.
constexpr TargetCase kTargets[] = {{"mp3", "mp3"}, {"opus:96", "opus"}, {"aac:128", "aac"}};

TranscodeTarget Target(const TargetCase& target)
{
    // A text that does not parse makes value() throw, so a mistyped target fails the test at once
    // instead of running with some default.
    return ParseTranscodeTarget(target.text).value();
}

std::uint64_t FileSize(const std::string& path)
{
    // The overload with an error code does not throw: a file that is missing or cannot be measured
    // counts as 0 bytes.
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Every source into every codec: the copy decodes as `ffmpeg -xerror` judges, lasts as long, and
// carries the tags and the cover.
class TranscodeEachSource : public ::testing::TestWithParam<std::tuple<std::string, TargetCase>>
{
};

TEST_P(TranscodeEachSource, MakesACopyThatDecodesWithTheTagsAndCover)
{
    const Source& source = Fixtures::Shared().source(std::get<0>(GetParam()));
    const TargetCase& targetCase = std::get<1>(GetParam());
    const TranscodeTarget target = Target(targetCase);
    const testing::TempTree tree;
    const std::string copy = tree.path("copy" + std::string(TargetExtension(target.codec)));
    const std::atomic<bool> stop{false};

    const TranscodeOutcome outcome = Transcode(source.path, copy, target, stop);
    ASSERT_EQ(outcome.status, Status::Done) << outcome.message;
    EXPECT_EQ(outcome.message, "");

    // With -xerror ffmpeg exits with a failure at the first error, and with -v error it prints
    // nothing but errors, so status 0 and empty output together mean a clean decode. The null
    // output decodes everything and stores nothing.
    std::vector<std::string> check = {"ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", copy, "-f", "null", "-"};
    const std::string coverCopy = tree.path("cover-copy.png");
    if (source.hasCover) {
        // These options describe a second output of the same ffmpeg call. The picture is taken
        // with -c copy, not decoded and encoded again, so its bytes can be compared with the
        // original cover one for one.
        check.insert(check.end(), {"-map", "0:v", "-c", "copy", "-frames:v", "1", "-f", "image2", coverCopy});
    }
    const mediatest::ToolRun decoded = RunTool(check);
    EXPECT_EQ(decoded.status, 0) << decoded.output;
    EXPECT_EQ(decoded.output, "");
    if (source.hasCover) {
        EXPECT_EQ(testing::ReadBytes(coverCopy), Fixtures::Shared().cover());
    }

    const std::optional<Tags> tags = ReadTags(copy);
    ASSERT_TRUE(tags.has_value());
    mediatest::ExpectTags(*tags, mediatest::kSourceTags);
    EXPECT_EQ(tags->codec, targetCase.codecName);
    ASSERT_TRUE(tags->seconds.has_value());
    // Encoders work in whole frames and may pad the ends, so the length cannot match exactly. At
    // 48 kHz an MP3 frame of 1152 samples lasts 24 ms, so 0.08 s leaves room for three of them.
    EXPECT_NEAR(*tags->seconds, mediatest::kSourceSeconds, 0.08);

    if (target.codec == Codec::Mp3) {
        // The first four bytes are the ID3 marker and its major version, 3, which pins ID3v2.3 and
        // no other version. A copy that cannot be read gives an empty string, which fails the
        // comparison.
        const std::string head = testing::ReadBytes(copy).value_or("").substr(0, 4);
        EXPECT_EQ(head, std::string("ID3\x03", 4));
    }

    // The estimate is never below the copy's size, and above it by at most 10 % and 8 KiB.
    const std::optional<Tags> sourceTags = ReadTags(source.path);
    ASSERT_TRUE(sourceTags.has_value());
    const std::uint64_t estimate = EstimateBytes(*sourceTags, target);
    const std::uint64_t real = FileSize(copy);
    EXPECT_GE(estimate, real);
    // The division rounds down. A copy of 100000 bytes allows an estimate of up to 100000 + 10000
    // + 8192 = 118192 bytes. The fixed part matters for short files, where headers, tags and cover
    // outweigh the audio.
    EXPECT_LE(estimate, real + real / 10 + 8 * 1024);
}

// Six sources times three targets give 18 tests. The strings name the formats under which the
// fixtures are looked up.
INSTANTIATE_TEST_SUITE_P(SourcesAndTargets, TranscodeEachSource,
    ::testing::Combine(::testing::Values("flac", "mp3", "m4a", "ogg", "opus", "wav"), ::testing::ValuesIn(kTargets)),
    [](const ::testing::TestParamInfo<std::tuple<std::string, TargetCase>>& row) {
        // GoogleTest allows only letters, digits and underscores in a test name, so the codec's
        // name is used and not the target's text, whose colon (as in "opus:96") would be refused.
        // Names must also be unique, so two targets of one codec would clash here.
        std::string name = std::get<0>(row.param) + "_to_" + std::get<1>(row.param).codecName;
        return name;
    });

// The copy's tags are the source's as ReadTags gives them: UTF-8 in every container (ID3v2.3 holds
// it as UTF-16), on one line.
TEST(Transcode, CarriesTagsBeyondAscii)
{
    const testing::TempTree tree;
    // The d is written as \x64 because a hex escape takes in every hex digit that follows: a plain
    // d after \xb3 would become part of that escape. The newline inside the artist is there on
    // purpose, and the expected tags below have a space in its place.
    const std::string source
        = mediatest::FlacWithArtist(tree, "odd.flac", "\xc5\x81\xc3\xb3\x64\xc5\xba\nM\xc3\xbcller");
    const std::atomic<bool> stop{false};
    for (const TargetCase& targetCase : kTargets) {
        SCOPED_TRACE(targetCase.text);
        const TranscodeTarget target = Target(targetCase);
        const std::string copy = tree.path("copy" + std::string(TargetExtension(target.codec)));
        ASSERT_EQ(Transcode(source, copy, target, stop).status, Status::Done);
        const std::optional<Tags> tags = ReadTags(copy);
        ASSERT_TRUE(tags.has_value());
        mediatest::ExpectTags(*tags, {"\xc5\x81\xc3\xb3\x64\xc5\xba M\xc3\xbcller", "", "Odd", 0, 0});
    }
}

// Sources far from what the encoders take: 5.1 channels at 96 kHz in 32 bits, and 8-bit mono at
// 8 kHz. The copies are downmixed to stereo and resampled to 48 kHz, which every player takes.
TEST(Transcode, ConvertsChannelsRatesAndSampleFormats)
{
    const testing::TempTree tree;
    const struct
    {
        const char* name;
        std::vector<std::string> options;
        // Must have an entry for each element of kTargets, in the same order, since the loop below
        // uses one index for both.
        const char* rateAndChannels[3]; // for MP3, Opus and AAC, as ffprobe prints them
    } sources[] = {
        {"surround.flac", {"-af", "aformat=channel_layouts=5.1", "-ar", "96000", "-sample_fmt", "s32"},
            {"48000,2", "48000,2", "48000,2"}},
        {"phone.wav", {"-ac", "1", "-ar", "8000", "-c:a", "pcm_u8"}, {"48000,1", "48000,1", "48000,1"}},
    };
    const std::atomic<bool> stop{false};
    for (const auto& row : sources) {
        const std::string source = tree.path(row.name);
        std::vector<std::string> make = {"ffmpeg", "-nostdin", "-v", "error"};
        // ffmpeg applies options to the next file named on its command line. The tone's input
        // arguments therefore come first, then the row's options, and the output path last, so
        // that the options shape the file being made.
        for (const std::string& arg : mediatest::ToneInput()) {
            make.push_back(arg);
        }
        make.insert(make.end(), row.options.begin(), row.options.end());
        make.push_back(source);
        const mediatest::ToolRun made = RunTool(make);
        ASSERT_EQ(made.status, 0) << made.output;
        for (std::size_t at = 0; at < std::size(kTargets); ++at) {
            SCOPED_TRACE(std::string(row.name) + " to " + kTargets[at].text);
            const TranscodeTarget target = Target(kTargets[at]);
            // The extension is added to the whole source name, as in "surround.flac.mp3", so no
            // two copies in this tree share a path. Transcode fails when its target already
            // exists.
            const std::string copy = tree.path(row.name + std::string(TargetExtension(target.codec)));
            const TranscodeOutcome outcome = Transcode(source, copy, target, stop);
            ASSERT_EQ(outcome.status, Status::Done) << outcome.message;
            const mediatest::ToolRun decoded
                = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", copy, "-f", "null", "-"});
            EXPECT_EQ(decoded.status, 0) << decoded.output;
            // ffprobe prints the fields in its own order, rate before channels, whatever the order
            // asked for here. With p=0 the section name is dropped, so a mono copy gives just
            // "48000,1" and a newline.
            const mediatest::ToolRun probed = RunTool({"ffprobe", "-v", "error", "-select_streams", "a",
                "-show_entries", "stream=channels,sample_rate", "-of", "csv=p=0", copy});
            EXPECT_EQ(probed.output, std::string(row.rateAndChannels[at]) + "\n");
            const std::optional<Tags> tags = ReadTags(copy);
            ASSERT_TRUE(tags.has_value());
            ASSERT_TRUE(tags->seconds.has_value());
            EXPECT_NEAR(*tags->seconds, mediatest::kSourceSeconds, 0.08);
        }
    }
}

enum class Cut
{
    Half, // in the middle of a frame
    HalfAtFrameStart,
    InFirstFrame, // where probing the file already decodes
};

// The FLAC fixture cut short.
std::string CutFlac(const testing::TempTree& tree, const std::string& name, Cut cut)
{
    std::string bytes = testing::ReadBytes(Fixtures::Shared().source("flac").path).value_or("");
    // Every frame starts with the sync code FF F8 (fixed block size).
    const std::string sync("\xff\xf8", 2);
    std::size_t length = bytes.size() / 2;
    if (cut == Cut::HalfAtFrameStart) {
        // rfind gives the last sync code that starts at or before the middle, and the cut falls
        // right before it. In a file of 1000 bytes with a sync code at 420, the first 420 bytes
        // stay and the last frame kept is whole.
        length = bytes.rfind(sync, length);
    } else if (cut == Cut::InFirstFrame) {
        // FLAC keeps its metadata, the cover included, ahead of the audio. Searching from the PNG
        // signature on skips what comes before the picture, and the cut falls 100 bytes after the
        // start of the sync code found there.
        length = bytes.find(sync, bytes.find("\x89PNG")) + 100;
    }
    std::string path = tree.path(name);
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes.substr(0, length);
    return path;
}

// A line of FFmpeg's log (in the message's parentheses, between "; ") said twice, or "" when none is.
std::string RepeatedLogLine(const std::string& message)
{
    const std::size_t open = message.find(" (");
    // An empty message cannot contain " (", so the first test returns before back() would be
    // called on an empty string.
    if (open == std::string::npos || message.back() != ')') {
        return "";
    }
    // Takes what stands between the parentheses. For "x (a; b; a)", 11 characters with " (" at 1,
    // it takes 11 - 1 - 3 = 7 characters from position 3: "a; b; a".
    const std::string log = message.substr(open + 2, message.size() - open - 3);
    std::vector<std::string> lines;
    // The last line has no separator after it, so its end is capped at the log's size, and the
    // step of 2 then moves start past the size and ends the loop. In "a; b; a" the lines start at
    // 0, 3 and 6, and the third is returned as a repeat.
    for (std::size_t start = 0; start <= log.size();) {
        const std::size_t end = std::min(log.find("; ", start), log.size());
        std::string line = log.substr(start, end - start);
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) {
            return line;
        }
        lines.push_back(line);
        start = end + 2;
    }
    return "";
}

TEST(Transcode, WhatDoesNotDecodeToItsEndLeavesNothing)
{
    const testing::TempTree tree;
    const std::string text = "These are not the sounds you are looking for.\n";
    // Beyond the cut files there are plain text under two audio extensions, an empty file, and a
    // streaming playlist named as an MP3. The playlist holds no audio itself, only the place of a
    // segment, and has to end as NotDecoding like the rest.
    const std::string sources[] = {CutFlac(tree, "half.flac", Cut::Half),
        CutFlac(tree, "frames.flac", Cut::HalfAtFrameStart), CutFlac(tree, "start.flac", Cut::InFirstFrame),
        tree.write("text.flac", text), tree.write("text.mp3", text), tree.write("empty.flac", ""),
        tree.write("playlist.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n")};
    const std::atomic<bool> stop{false};
    for (const std::string& source : sources) {
        for (const TargetCase& targetCase : kTargets) {
            SCOPED_TRACE(source + " to " + targetCase.text);
            // All runs share this one path, which works only because each leaves nothing behind. A
            // leftover file would make the next run report Failed instead of NotDecoding.
            const std::string copy = tree.path("copy");
            const TranscodeOutcome outcome = Transcode(source, copy, Target(targetCase), stop);
            EXPECT_EQ(outcome.status, Status::NotDecoding) << outcome.message;
            EXPECT_NE(outcome.message, "");
            EXPECT_EQ(RepeatedLogLine(outcome.message), "");
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

// The half FLAC really is one that ffmpeg decodes without -xerror, and the one cut at a frame's
// start one that even -xerror passes: only the sample count in its header tells.
TEST(Transcode, TheCutFlacFilesAreTheOnesFfmpegLetsThrough)
{
    const testing::TempTree tree;
    const std::string half = CutFlac(tree, "half.flac", Cut::Half);
    const std::string frames = CutFlac(tree, "frames.flac", Cut::HalfAtFrameStart);
    // The log is silenced because only the exit status counts here. These checks guard the
    // fixtures of the test above: should ffmpeg start to judge the cut files differently, this
    // test fails and shows that they no longer stand for the cases they were made for.
    EXPECT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "quiet", "-i", half, "-f", "null", "-"}).status, 0);
    EXPECT_NE(RunTool({"ffmpeg", "-nostdin", "-v", "quiet", "-xerror", "-i", half, "-f", "null", "-"}).status, 0);
    EXPECT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "quiet", "-xerror", "-i", frames, "-f", "null", "-"}).status, 0);
}

TEST(Transcode, FailsWithoutTouchingWhatIsThere)
{
    const testing::TempTree tree;
    const std::string& flac = Fixtures::Shared().source("flac").path;
    const std::string taken = tree.write("taken.mp3", "someone else's");
    const std::atomic<bool> stop{false};
    const TranscodeTarget mp3 = ParseTranscodeTarget("mp3").value();

    // An existing file at the target is an error, even though the source is good, and its content
    // stays as it was.
    TranscodeOutcome outcome = Transcode(flac, taken, mp3, stop);
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(testing::ReadBytes(taken), "someone else's");

    // Missing parent folders are not created, not even the first of them.
    outcome = Transcode(flac, tree.path("no/such/folder/copy.mp3"), mp3, stop);
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_FALSE(fs::exists(tree.path("no")));

    // A source that is not there counts as Failed, unlike one that exists but cannot be decoded,
    // which gives NotDecoding.
    outcome = Transcode(tree.path("missing.flac"), tree.path("copy.mp3"), mp3, stop);
    EXPECT_EQ(outcome.status, Status::Failed) << outcome.message;
    EXPECT_FALSE(fs::exists(tree.path("copy.mp3")));
}

TEST(Transcode, StopsBeforeTheFirstPacketWhenToldAlready)
{
    const testing::TempTree tree;
    // The flag is set before the call, so every target has to end as Stopped without a file. The
    // path can be reused for that reason.
    const std::atomic<bool> stop{true};
    for (const TargetCase& targetCase : kTargets) {
        SCOPED_TRACE(targetCase.text);
        const std::string copy = tree.path("copy");
        const TranscodeOutcome outcome
            = Transcode(Fixtures::Shared().source("flac").path, copy, Target(targetCase), stop);
        EXPECT_EQ(outcome.status, Status::Stopped);
        EXPECT_FALSE(fs::exists(copy));
    }
}

// A folder that fills up mid-copy, as a file size limit makes it: the write fails, the part
// written goes.
TEST(Transcode, AFullFolderFailsAndLeavesNothing)
{
    const testing::TempTree tree;
    const std::string copy = tree.path("copy.mp3");
    // The size limit and the ignored signal would affect the whole test program, so they are set
    // in a child process and end with it. Its findings come back as text, gathered by Check, and
    // an empty report means that all went well.
    const std::string report = testing::RunInChild([&] {
        std::string problems;
        // By default this signal kills a process that writes past its file size limit. Ignored, it
        // lets the write fail with an error that Transcode can report, the "File too large" looked
        // for below.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::atomic<bool> stop{false};
        // At 320 kbit/s a second of audio takes 40000 bytes, so the limit of 8192 bytes is reached
        // after about 0.2 s of it, with the file already begun.
        const TranscodeOutcome outcome
            = Transcode(Fixtures::Shared().source("wav").path, copy, ParseTranscodeTarget("mp3:320").value(), stop);
        testing::Check(problems, outcome.status == Status::Failed, "the transcode fails: " + outcome.message);
        testing::Check(problems, outcome.message.find("File too large") != std::string::npos,
            "the message says why: " + outcome.message);
        testing::Check(problems, !fs::exists(copy), "nothing is left");
        return problems;
    });
    EXPECT_EQ(report, "");
}

// Calls on several threads at once give what one call alone gives: the same bytes for MP3 and
// AAC, whose encoders are deterministic, and the same size for Opus (Ogg picks a random serial).
TEST(Transcode, RunsOnSeveralThreadsAtOnce)
{
    const testing::TempTree tree;
    const std::atomic<bool> stop{false};
    struct Job
    {
        std::string from, alone, together;
        TargetCase target;
        TranscodeOutcome outcome;
    };
    std::vector<Job> jobs;
    for (const Source& source : Fixtures::Shared().sources()) {
        // jobs.size() is the index of the job about to be added, so sources 0, 1 and 2 get MP3,
        // Opus and AAC, and source 3 starts again with MP3.
        const TargetCase& targetCase = kTargets[jobs.size() % std::size(kTargets)];
        const std::string extension(TargetExtension(Target(targetCase).codec));
        const std::string name = source.format + extension;
        jobs.push_back({source.path, tree.path("alone-" + name), tree.path("together-" + name), targetCase, {}});
        // The reference copy is made here, one at a time, before any thread exists.
        ASSERT_EQ(Transcode(source.path, jobs.back().alone, Target(targetCase), stop).status, Status::Done);
    }
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (Job& job : jobs) {
        // Each thread holds a reference into jobs, so the vector must not grow from here on. A
        // thread writes only its own job's outcome, and the results are read after the joins, so
        // no lock is needed.
        threads.emplace_back([&job, &ready, &stop, count = static_cast<int>(jobs.size())] {
            ++ready;
            // Holds each thread back until all have started, so that the Transcode calls overlap
            // instead of running one after the other as the threads come up.
            while (ready.load() < count) {
                std::this_thread::yield();
            }
            job.outcome = Transcode(job.from, job.together, Target(job.target), stop);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.together);
        EXPECT_EQ(job.outcome.status, Status::Done) << job.outcome.message;
        // The codec's name is a C string. Without the string_view, == would compare pointers and
        // not text.
        if (std::string_view(job.target.codecName) == "opus") {
            EXPECT_EQ(FileSize(job.together), FileSize(job.alone));
        } else {
            EXPECT_EQ(testing::ReadBytes(job.together), testing::ReadBytes(job.alone));
        }
    }
}

TEST(ParseTranscodeTarget, ReadsCodecAndRate)
{
    const struct
    {
        const char* text;
        // Without a value the text must be refused, and kbps is then not looked at.
        std::optional<Codec> codec;
        // A text without a rate gets the codec's default, 192 for MP3 and AAC and 128 for Opus.
        // The rows on either side of a limit (32 and 31, 320 and 321) pin it as inclusive, and the
        // number with twenty digits, too large for 64 bits, must be refused rather than wrap
        // round.
        int kbps;
    } cases[] = {
        {"mp3", Codec::Mp3, 192},
        {"mp3:128", Codec::Mp3, 128},
        {"mp3:32", Codec::Mp3, 32},
        {"mp3:320", Codec::Mp3, 320},
        {"opus", Codec::Opus, 128},
        {"opus:96", Codec::Opus, 96},
        {"opus:6", Codec::Opus, 6},
        {"aac", Codec::Aac, 192},
        {"aac:128", Codec::Aac, 128},
        {"mp3:321", std::nullopt, 0},
        {"mp3:31", std::nullopt, 0},
        {"opus:5", std::nullopt, 0},
        {"opus:257", std::nullopt, 0},
        {"aac:0", std::nullopt, 0},
        {"aac:-128", std::nullopt, 0},
        {"mp3:", std::nullopt, 0},
        {"mp3:128k", std::nullopt, 0},
        {"mp3:+128", std::nullopt, 0},
        {"mp3: 128", std::nullopt, 0},
        {"mp3:99999999999999999999", std::nullopt, 0},
        {"mp3:128:1", std::nullopt, 0},
        {"MP3", std::nullopt, 0},
        {" mp3", std::nullopt, 0},
        {"flac", std::nullopt, 0},
        {"vorbis:128", std::nullopt, 0},
        {":128", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<TranscodeTarget> target = ParseTranscodeTarget(row.text);
        // Stops here on a mismatch, so that the row's codec is known to be there when it is
        // dereferenced below.
        ASSERT_EQ(target.has_value(), row.codec.has_value());
        if (target) {
            EXPECT_EQ(target->codec, *row.codec);
            EXPECT_EQ(target->kbps, row.kbps);
        }
    }
}

TEST(TargetExtension, NamesTheContainer)
{
    EXPECT_EQ(TargetExtension(Codec::Mp3), ".mp3");
    EXPECT_EQ(TargetExtension(Codec::Opus), ".opus");
    EXPECT_EQ(TargetExtension(Codec::Aac), ".m4a");
}

TEST(NeedsTranscode, OnlyWhatIsNotAlreadyInTheCodecAtOrBelowTheRate)
{
    const auto tags = [](const char* codec, int kbps) {
        Tags source;
        source.codec = codec;
        source.bitrateKbps = kbps;
        return source;
    };
    // A source is kept only when the codec matches and its rate is not above the target's: MP3 at
    // 192 stays for mp3:192, at 193 it is converted. Another codec is converted even at a lower
    // rate, as FLAC at 100 for mp3:320. A rate of 0 with the right codec counts as low enough.
    const struct
    {
        Tags source;
        const char* target;
        bool needed;
    } cases[] = {
        {tags("mp3", 128), "mp3:192", false},
        {tags("mp3", 192), "mp3:192", false},
        {tags("mp3", 193), "mp3:192", true},
        {tags("mp3", 320), "mp3", true},
        {tags("mp3", 0), "mp3", false},
        {tags("flac", 900), "mp3", true},
        {tags("flac", 100), "mp3:320", true},
        {tags("opus", 64), "opus:96", false},
        {tags("opus", 160), "opus:96", true},
        {tags("opus", 64), "mp3", true},
        {tags("vorbis", 64), "opus:96", true},
        {tags("aac", 128), "aac:128", false},
        {tags("alac", 128), "aac:128", true},
        {tags("aac", 96), "mp3", true},
        {tags("pcm", 1411), "aac", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.source.codec + " " + std::to_string(row.source.bitrateKbps) + " to " + row.target);
        EXPECT_EQ(NeedsTranscode(row.source, ParseTranscodeTarget(row.target).value()), row.needed);
    }
}

TEST(EstimateBytes, GrowsWithDurationAndRateAndIsZeroWhenTheDurationIsUnknown)
{
    Tags source;
    source.codec = "flac";
    const TranscodeTarget mp3 = ParseTranscodeTarget("mp3:128").value();
    // No duration has been set yet. A duration of 0.0, tried next, has to give the same answer as
    // a missing one.
    EXPECT_EQ(EstimateBytes(source, mp3), 0U);
    source.seconds = 0.0;
    EXPECT_EQ(EstimateBytes(source, mp3), 0U);
    // Ten minutes at 128 kbit/s are 9 600 000 bytes of audio; the estimate adds a few per cent.
    source.seconds = 600.0;
    const std::uint64_t tenMinutes = EstimateBytes(source, mp3);
    EXPECT_GE(tenMinutes, 9'600'000U);
    // The upper limit leaves 600000 bytes, 6.25 %, for what surrounds the audio.
    EXPECT_LE(tenMinutes, 10'200'000U);
    EXPECT_GT(EstimateBytes(source, ParseTranscodeTarget("mp3:256").value()), 2 * 9'600'000U);
    source.artist = std::string(1000, 'a');
    // Tags are written into the copy, so 1000 more bytes of artist must raise the estimate by at
    // least as much.
    EXPECT_GE(EstimateBytes(source, mp3), tenMinutes + 1000);
}

} // namespace
} // namespace vantoli::media
