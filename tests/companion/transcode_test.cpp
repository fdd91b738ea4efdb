/*
 * Runs the pick program with --transcode on tones generated by ffmpeg and judges it from outside:
 * by exit status, output, playlist and the files found on the target. The fixture points TMPDIR
 * into the test's own tree, so a test can see a conversion begin there and check that nothing
 * stays behind. Several tests run the program more than once with the same seed and compare the
 * results, such as a plan against the real copy. Sizes are computed from the file system's block
 * size or from a probe run where they depend on the machine or the encoder.
 */
#include "companion/folder_lock.h"
#include "run_pick.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/statvfs.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

// A tagged tone of `seconds`, made by ffmpeg in the format the extension names (at `kbps` for MP3).
void makeTone(const TempTree& tree, const std::string& relative, const std::string& artist, int seconds,
    const std::string& kbps = "")
{
    // ffmpeg does not create missing folders, so the parent must exist first.
    std::filesystem::create_directories(std::filesystem::path(tree.path(relative)).parent_path());
    // The title is the file's name without its extension; the playlist checks rely on that to
    // match an entry to its source.
    std::vector<std::string> command
        = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=" + std::to_string(seconds), "-metadata",
            "artist=" + artist, "-metadata", "title=" + std::filesystem::path(relative).stem().string()};
    if (!kbps.empty()) {
        command.insert(command.end(), {"-b:a", kbps});
    }
    command.push_back(tree.path(relative));
    const Outcome made = run(tree, command);
    // A fatal assertion in a helper leaves only the helper: the calling test is marked failed but
    // runs on.
    ASSERT_EQ(made.status, 0) << made.err;
}

class Transcode : public ::testing::Test
{
protected:
    // A skip in SetUp also keeps the test's body from running, so no test has to ask for the media
    // libraries itself.
    void SetUp() override
    {
#if !VANTOLI_TEST_MEDIA
        GTEST_SKIP() << "this build has no media libraries";
#endif
    }

    // Must stay declared before m_temporary, whose initializer makes a folder in this tree;
    // members are also destroyed in reverse, so the variable's guard goes before the tree.
    TempTree m_tree;
    testing::ScopedEnv m_temporary{"TMPDIR", m_tree.dir("tmp")};
};

// Each case must give both the exit status and the message: the status alone would not tell which
// rule refused the options. The rate in mp3:1000 is refused with the same message as an unknown
// format.
TEST_F(Transcode, OptionsThatCannotGoTogetherExitWithTwo)
{
    const std::string lib = m_tree.dir("lib");
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--search", lib, "--albums", "--max-per-artist", "2"}, "--max-per-artist cannot go with --albums"},
        {{"--search", lib, "--albums", "--spread", "artist"}, "--spread cannot go with --albums"},
        {{"--search", lib, "--transcode", "mp3"}, "--transcode goes with --copy-to only"},
        {{"--search", lib, "--copy-to", lib, "--transcode", "flac"}, "--transcode takes mp3, opus or aac"},
        {{"--search", lib, "--copy-to", lib, "--transcode", "mp3:1000"}, "--transcode takes mp3, opus or aac"},
        {{"--search", lib, "--copy-to", lib, "--transcode", "mp3", "--estimate"},
            "--estimate goes with --dry-run --transcode only"},
        {{"--search", lib, "--copy-to", lib, "--dry-run", "--estimate"},
            "--estimate goes with --dry-run --transcode only"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = pick(m_tree, c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

// Six sources should land and two should be left out with a warning, without failing the run. The
// same options then serve a repeat run and an estimated plan.
TEST_F(Transcode, EveryFormatLandsAsMp3ThatDecodesWithItsTagsAndWhatCannotDecodeIsLeftOut)
{
    for (const char* name : {"a.flac", "b.ogg", "c.opus", "d.m4a", "e.wav"}) {
        // The artist ends in the file's letter, so a.flac is by "Artist a" with the title "a", and
        // the expected playlist line can be built from the stem alone.
        makeTone(m_tree, std::string("lib/") + name, std::string("Artist ") + name[0], 2);
    }
    makeTone(m_tree, "lib/low.mp3", "Low", 1, "64k"); // already MP3 below the rate: copied as it is
    m_tree.write("lib/text.flac", "not audio at all");
    // Starts as a real FLAC file but ends after 3000 bytes, unlike text.flac, which is not audio
    // from its first byte.
    m_tree.write("lib/cut.flac", ReadBytes(m_tree.path("lib/a.flac")).value().substr(0, 3000));
    const std::string stick = m_tree.path("stick");
    // Without a target, so that each of the three runs below can add its own.
    const std::vector<std::string> args = {"--search", m_tree.path("lib"), "--formats", "flac,ogg,opus,m4a,wav,mp3",
        "--transcode", "mp3:128", "--playlist", "m3u8", "--line-ends", "lf", "--seed", "5"};
    std::vector<std::string> toStick = args;
    toStick.insert(toStick.end(), {"--copy-to", stick});
    const Outcome outcome = pick(m_tree, toStick);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("warning: left out " + m_tree.path("lib/text.flac")), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("warning: left out " + m_tree.path("lib/cut.flac")), std::string::npos) << outcome.err;

    const std::vector<std::string> playlist = lines(ReadBytes(stick + "/vantoli.m3u8").value_or(""));
    // One header line, then two lines for each of the six copies: 1 + 2 * 6 = 13.
    ASSERT_EQ(playlist.size(), 13U);
    std::set<std::string> copies;
    // Odd lines hold the #EXTINF entry and the line after each holds the copy's name.
    for (std::size_t k = 1; k < playlist.size(); k += 2) {
        const std::string& copy = playlist[k + 1];
        // Drops the six characters of "001 - " and the four of ".mp3": for "001 - a.mp3" the
        // length is 11, so 11 - 10 = 1 character is left, "a".
        const std::string stem = copy.substr(6, copy.size() - 10);
        ASSERT_EQ(copy.substr(copy.size() - 4), ".mp3") << copy;
        copies.insert(stem);
        // With -xerror ffmpeg stops with a failing status at an error, where it might otherwise
        // report it and still end with 0.
        const Outcome decoded
            = run(m_tree, {"ffmpeg", "-v", "error", "-xerror", "-i", stick + "/" + copy, "-f", "null", "-"});
        EXPECT_EQ(decoded.status, 0) << copy << decoded.err;
        EXPECT_EQ(playlist[k], stem == "low" ? "#EXTINF:1,Low - low" : "#EXTINF:2,Artist " + stem + " - " + stem);
    }
    // A set, as the seed decides the order in which the copies are numbered.
    EXPECT_EQ(copies, (std::set<std::string>{"a", "b", "c", "d", "e", "low"}));
    for (const std::string& name : NamesIn(stick)) {
        if (name.ends_with("low.mp3")) {
            // Copied as it is, but for its ID3v2.4 tag, which lands as ID3v2.3.
            const auto audio = [](const std::string& mp3) {
                std::size_t tag = 10;
                for (std::size_t i = 6; i < 10; ++i) {
                    // An ID3v2 header is 10 bytes, and its last four hold the tag's size, 7 bits
                    // to a byte, highest first. The shifts are 21, 14, 7 and 0: bytes 0, 0, 2, 1
                    // give 2 * 128 + 1 = 257, so the audio starts at 267.
                    tag += static_cast<std::size_t>(mp3[i] & 0x7f) << (7 * (9 - i));
                }
                // A size running past the end would make substr throw; the bound gives an empty
                // string instead.
                return mp3.substr(std::min(tag, mp3.size()));
            };
            const std::string copy = ReadBytes(stick + "/" + name).value_or("");
            const std::string source = ReadBytes(m_tree.path("lib/low.mp3")).value_or("");
            // Makes sure the source really carries a version 2.4 tag; otherwise the next check
            // would not show that it was rewritten.
            ASSERT_EQ(source.substr(0, 4), std::string("ID3\x04", 4));
            // The length is given because the literal holds a zero byte, at which a plain string
            // constructor would stop.
            EXPECT_EQ(copy.substr(0, 5), std::string("ID3\x03\x00", 5));
            EXPECT_TRUE(audio(copy) == audio(source));
        }
    }
    EXPECT_EQ(NamesIn(m_tree.path("tmp")), std::vector<std::string>{}); // no conversion left behind

    // The same seed, tree and options: the same list.
    std::vector<std::string> again = args;
    // The target differs, yet the playlists can be compared byte for byte, as they name copies
    // relative to their own folder.
    again.insert(again.end(), {"--copy-to", m_tree.path("again"), "--quiet"});
    ASSERT_EQ(pick(m_tree, again).status, 0);
    EXPECT_EQ(ReadBytes(m_tree.path("again/vantoli.m3u8")), ReadBytes(stick + "/vantoli.m3u8"));

    // A dry run by estimates marks them as such and converts nothing.
    std::vector<std::string> dry = args;
    dry.insert(dry.end(), {"--copy-to", m_tree.path("dry"), "--dry-run", "--estimate", "--quiet"});
    const Outcome plan = pick(m_tree, dry);
    ASSERT_EQ(plan.status, 0) << plan.err;
    std::size_t estimated = 0;
    for (const std::string& line : lines(plan.out)) {
        // A leading '~' marks an estimated size. low.mp3 is copied without conversion, so its size
        // is known and its line has no mark.
        estimated += line[0] == '~' ? 1U : 0U;
    }
    EXPECT_EQ(estimated, 7U) << plan.out; // the five tones and the two that will not decode
    EXPECT_FALSE(std::filesystem::exists(m_tree.path("dry")));
}

// --avoid-recent keeps its last N runs: one that landed nothing must not take one of them.
TEST_F(Transcode, ARunThatLandsNothingIsNotRecordedInTheHistory)
{
    m_tree.write("lib/text.flac", "not audio at all");
    const std::string stick = m_tree.path("stick");
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", stick,
            "--avoid-recent", "2", "--quiet"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("warning: left out " + m_tree.path("lib/text.flac")), std::string::npos) << outcome.err;
    // The playlist is still written, though it has no copy to name.
    EXPECT_EQ(NamesIn(stick), std::vector<std::string>{"vantoli.m3u"});

    // Its summary counts no file: the one drawn was left out. Planned, it would be copied, not
    // "copied 0".
    const Outcome json = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", m_tree.path("again"),
            "--json"});
    // Position 0: the output must begin with this text, not merely hold it somewhere.
    EXPECT_EQ(json.out.find("{\"files\":0,\"bytes\":0,"), 0U) << json.out;
    EXPECT_NE(json.out.find("\"copied\":0,\"drawn\":1"), std::string::npos) << json.out;
    const Outcome dry = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", m_tree.path("planned"),
            "--dry-run", "--estimate"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // Working from estimates, the plan does not find out that the file cannot be decoded, so it
    // still speaks of a file to copy.
    EXPECT_NE(dry.err.find(", to copy into " + m_tree.path("planned")), std::string::npos) << dry.err;
    EXPECT_EQ(dry.err.find("copied"), std::string::npos) << dry.err;
}

// Every entry below a folder, hidden ones too, with each file's length.
std::vector<std::string> listingOf(const std::string& dir)
{
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        listing.push_back(entry.path().string()
            + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : std::string(" folder")));
    }
    // Directory iteration has no set order, so two listings can only be compared once sorted.
    std::sort(listing.begin(), listing.end());
    return listing;
}

// The dry run comes first, on a target that already holds files, and must leave it as it was. The
// real run then uses the same seed, so each planned line can be checked against the file that
// landed.
TEST_F(Transcode, ADryRunConvertsOffTheTargetAndPlansTheBytesARealRunLands)
{
    for (const char* name : {"a.flac", "b.ogg", "c.wav"}) {
        makeTone(m_tree, std::string("lib/") + name, "A", 2);
    }
    makeTone(m_tree, "lib/d.mp3", "Low", 1, "64k"); // copied as it is
    const std::string stick = m_tree.dir("stick");
    m_tree.write("stick/.hidden", "kept");
    m_tree.write("stick/notes/readme.txt", "kept too");
    const std::vector<std::string> before = listingOf(stick);
    const std::vector<std::string> args = {"--search", m_tree.path("lib"), "--formats", "flac,ogg,wav,mp3",
        "--transcode", "mp3:128", "--copy-to", stick, "--seed", "6"};
    // No --quiet here, as the summary on the error output is checked too.
    std::vector<std::string> dry = args;
    dry.emplace_back("--dry-run");
    const Outcome plan = pick(m_tree, dry);
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(listingOf(stick), before);
    EXPECT_EQ(NamesIn(m_tree.path("tmp")), std::vector<std::string>{});
    EXPECT_NE(plan.err.find("dry run, nothing written: 4 files, "), std::string::npos) << plan.err;
    dry.emplace_back("--json");
    const Outcome json = pick(m_tree, dry);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"source\":\"" + m_tree.path("lib/a.flac") + "\",\"target\":\""), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(".mp3\",\"bytes\":"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(",\"action\":\"transcode\"}"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(",\"action\":\"copy\"}"), std::string::npos) << json.out;
    // Without --estimate the dry run really converts, so no size may be marked as estimated.
    EXPECT_EQ(json.out.find("estimated"), std::string::npos) << json.out;
    EXPECT_EQ(listingOf(stick), before);
    EXPECT_EQ(NamesIn(m_tree.path("tmp")), std::vector<std::string>{});

    const Outcome real = pick(m_tree, args);
    ASSERT_EQ(real.status, 0) << real.err;
    // The struct keyword is needed: the function of the same name hides the type.
    struct statvfs info
    {
    };
    ASSERT_EQ(::statvfs(stick.c_str(), &info), 0);
    const std::uint64_t block = info.f_frsize;
    // Each line: the bytes, the copy's name, the source. Each copy's name "00N - x.mp3" brings its
    // playlist line (the name and CRLF) and three exFAT entries of 32 bytes besides its blocks.
    const std::vector<std::string> planned = lines(plan.out);
    std::vector<std::string> targets;
    for (const std::string& line : planned) {
        const std::size_t tab = line.find('\t');
        // Takes the text between the first and the second tab.
        const std::string target = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        // Three digits, " - ", one letter and ".mp3" make 3 + 3 + 1 + 4 = 11. The 13 and 96 below
        // hold only for names of this length, so it is checked first.
        ASSERT_EQ(target.size(), 11U) << line;
        ASSERT_TRUE(target.ends_with(".mp3")) << line;
        targets.push_back(target);
        const std::uint64_t size = std::filesystem::file_size(stick + "/" + target);
        // The size is rounded up to whole blocks. With blocks of 4096, a copy of 16500 bytes takes
        // 5 of them, 20480 bytes; the playlist line adds 11 + 2 = 13 and the folder entries 3 * 32
        // = 96, for 20589 in all.
        EXPECT_EQ(std::stoull(line.substr(0, tab)), (size + block - 1) / block * block + 13 + 96) << line;
    }
    EXPECT_EQ(targets.size(), 4U) << plan.out;
    // The playlist must name the planned copies in the planned order.
    EXPECT_EQ(lines(ReadBytes(stick + "/vantoli.m3u").value_or("")), targets);
}

// The room given is one WAV file and 20000 bytes, so landing more than one copy proves that
// converted sizes are what counts.
TEST_F(Transcode, TheBudgetCountsTheConvertedBytesAsTheyLand)
{
    // WAV sources are far larger than their copies: by source size only one would fit.
    for (int i = 0; i < 6; ++i) {
        makeTone(m_tree, "lib/" + std::to_string(i) + ".wav", "A", 3);
    }
    const std::uint64_t wavBytes = std::filesystem::file_size(m_tree.path("lib/0.wav"));
    const std::string stick = m_tree.path("stick");
    // Room for a WAV file and a bit, in megabytes.
    const std::string size = std::to_string(double(wavBytes + 20000) / 1048576);
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "wav", "--transcode", "opus:64", "--copy-to", stick, "--size",
            size, "--fill", "best", "--json", "--seed", "2"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> copies = lines(ReadBytes(stick + "/vantoli.m3u").value_or(""));
    EXPECT_GT(copies.size(), 1U);
    std::uint64_t landed = 0;
    for (const std::string& copy : copies) {
        EXPECT_TRUE(copy.ends_with(".opus")) << copy;
        // Rounded up to 4096 bytes, as files take whole blocks: 24100 bytes count as 6 blocks,
        // 24576.
        landed += (std::filesystem::file_size(stick + "/" + copy) + 4095) / 4096 * 4096;
    }
    EXPECT_LE(landed, wavBytes + 20000);
    EXPECT_NE(outcome.out.find("\"copied\":" + std::to_string(copies.size())), std::string::npos) << outcome.out;
}

// Measures what one file is estimated at and what it really takes, then picks a size where the
// difference leaves room for exactly one more. The two fill rules must then land different numbers
// of copies.
TEST_F(Transcode, ABestFillTakesTheRoomTheEstimatesLeftOnceTheCopiesLand)
{
    // One tone copied twelve times: whichever files the seed draws, their audio is the same, so
    // one estimate and one probe can stand for all of them.
    makeTone(m_tree, "one.flac", "A", 30);
    m_tree.dir("lib");
    for (int i = 0; i < 12; ++i) {
        std::filesystem::copy_file(m_tree.path("one.flac"), m_tree.path("lib/" + std::to_string(i) + ".flac"));
    }
    const std::vector<std::string> base
        = {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "opus:64", "--seed", "3", "--quiet"};
    const auto with = [&base](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };
    // What the fill counts for each file, and what each takes once converted.
    const Outcome plan = pick(m_tree, with({"--copy-to", m_tree.path("dry"), "--dry-run", "--estimate"}));
    ASSERT_EQ(plan.status, 0) << plan.err;
    ASSERT_EQ(plan.out[0], '~') << plan.out;
    // Skips the '~'; stoull then reads the digits and stops at the tab.
    const std::uint64_t estimate = std::stoull(plan.out.substr(1));
    ASSERT_EQ(pick(m_tree, with({"--copy-to", m_tree.path("probe"), "--size", "1"})).status, 0);
    // The first playlist entry names the probe copy; at(0) throws if nothing landed, rather than
    // reading past the end.
    const std::string probe
        = m_tree.path("probe/001 - " + lines(ReadBytes(m_tree.path("probe/vantoli.m3u")).value_or("")).at(0).substr(6));
    struct statvfs info
    {
    };
    ASSERT_EQ(::statvfs(m_tree.path("").c_str(), &info), 0);
    const std::uint64_t block = info.f_frsize;
    // Keeps the part of the estimate beyond whole blocks, for the name and folder entries, and
    // swaps in the real blocks. With blocks of 4096, an estimate of 249966 is 61 blocks and 110
    // bytes; a probe of 243000 bytes takes 60, so it lands as 245760 + 110 = 245870.
    const std::uint64_t lands
        = estimate - estimate / block * block + (std::filesystem::file_size(probe) + block - 1) / block * block;
    // Everything below needs the estimate to be too high; without a saving there is no room to win
    // back.
    ASSERT_LT(lands, estimate);
    // Room for four files by the estimates, and for a fifth once four have landed; besides it the
    // two blocks a copy keeps aside.
    const std::uint64_t room = 4 * lands + estimate + (estimate - lands) / 2;
    // With 249966 estimated and 245870 landed, the room is 983480 + 249966 + 2048 = 1235494, short
    // of the 1249830 that five estimates need. Once four have landed 252014 is left, enough for a
    // fifth; after that only 6144, too little for a sixth.
    ASSERT_LT(room, 5 * estimate);
    const std::string size = std::to_string(double(room + 2 * block) / 1048576);
    // "best" must come back for the fifth file once real sizes are known; "first-misfit" ends at
    // the first file whose estimate does not fit.
    for (const auto& [rule, copies] : {std::pair{"best", 5U}, {"first-misfit", 4U}}) {
        const std::string stick = m_tree.path(std::string("stick-") + rule);
        const Outcome outcome = pick(m_tree, with({"--copy-to", stick, "--size", size, "--fill", rule}));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(lines(ReadBytes(stick + "/vantoli.m3u").value_or("")).size(), copies) << rule;
    }
}

// Interrupts a real run and a dry run while they convert. Both must clear the temporary folder;
// the real one must also leave a playlist that matches the copies on the stick, however many were
// done.
TEST_F(Transcode, AnInterruptMidConversionLeavesNoTemporaryAndAWholePlaylist)
{
    for (int i = 0; i < 8; ++i) {
        // Eight long tones at a high rate keep the program converting long enough for the signal
        // to arrive before it ends.
        makeTone(m_tree, "lib/" + std::to_string(i) + ".flac", "A", 40);
    }
    for (const bool dry : {false, true}) {
        const std::string stick = m_tree.path(dry ? "dry" : "stick");
        std::vector<std::string> args = {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3:320",
            "--copy-to", stick, "--quiet", "--seed", "1"};
        if (dry) {
            args.emplace_back("--dry-run");
        }
        // Started in the background, as the test must watch the temporary folder while the program
        // runs.
        Started running(m_tree, pickCommand(args));
        // Once a conversion has begun in the temporary folder.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool begun = false;
        while (!begun && std::chrono::steady_clock::now() < deadline) {
            // Only the program's own folder: a sanitizer's runtime makes and removes files there too.
            for (const std::string& folder : NamesIn(m_tree.path("tmp"))) {
                // The folder alone is not enough: a file inside it shows that a conversion has
                // begun.
                begun
                    = begun || (folder.starts_with("vantoli-pick-") && !NamesIn(m_tree.path("tmp/" + folder)).empty());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Fails here after 20 seconds without a conversion, rather than sending a signal that
        // would test nothing.
        ASSERT_TRUE(begun) << dry;
        ::kill(running.pid(), SIGINT);
        const Outcome outcome = running.finish();
        // 128 plus 2, the number of SIGINT, as shells report a process ended by it.
        EXPECT_EQ(outcome.status, 130) << dry << outcome.err;
        EXPECT_EQ(NamesIn(m_tree.path("tmp")), std::vector<std::string>{}) << dry;
        if (dry) {
            EXPECT_FALSE(std::filesystem::exists(stick));
            continue;
        }
        // The stick holds the copies its playlist names, and nothing else (no playlist when no copy
        // was done yet).
        const std::optional<std::string> playlist = ReadBytes(stick + "/vantoli.m3u");
        std::vector<std::string> expected = lines(playlist.value_or(""));
        if (playlist) {
            expected.emplace_back("vantoli.m3u");
        }
        // The playlist follows the draw, and its own name was added last; sorting brings the list
        // into the order of the folder listing.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(stick), expected);
    }
}

// A run killed while it converted leaves its temporary folder: the next run that converts removes
// it, but never the folder of a run still living, which holds its lock.
TEST_F(Transcode, AConversionFolderAKilledRunLeftIsRemovedAndALivingRunsKept)
{
    makeTone(m_tree, "lib/a.flac", "A", 1);
    // Nobody holds a lock on this folder, so it stands for one whose run has died.
    const std::string left = m_tree.write("tmp/vantoli-pick-0000abcd/3.mp3", "half a conversion");
    m_tree.dir("tmp/vantoli-pick-2222abcd.new"); // killed while it was being made
    const std::string living = m_tree.dir("tmp/vantoli-pick-1111abcd");
    // Has the same prefix, but no hexadecimal digits after it, and must stay although nothing
    // locks it.
    const std::string other = m_tree.write("tmp/vantoli-pick-notmine/x", "kept");
    // The test itself plays the living run: the lock must be held until pick has ended, so this
    // object has to outlive the call.
    const companion::FolderLock held(living);
    ASSERT_EQ(held.state(), companion::FolderLock::State::Owned);
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", m_tree.path("stick"),
            "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Also shows that the run removed the temporary folder of its own conversion.
    EXPECT_EQ(NamesIn(m_tree.path("tmp")), (std::vector<std::string>{"vantoli-pick-1111abcd", "vantoli-pick-notmine"}));
    EXPECT_EQ(ReadBytes(other), "kept");
}

// The same conversion runs once on a terminal and once with its output caught in files; only the
// first may show progress.
TEST_F(Transcode, ProgressOnATerminalShowsTheConversion)
{
    for (int i = 0; i < 2; ++i) {
        // Long tones, so that the conversion lasts long enough for a speed and a remaining time to
        // be shown.
        makeTone(m_tree, "lib/" + std::to_string(i) + ".flac", "A", 60);
    }
    const std::vector<std::string> args
        = {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3:320", "--seed", "1"};
    std::vector<std::string> shown = args;
    shown.insert(shown.end(), {"--copy-to", m_tree.path("a")});
    const Outcome terminal = pickOnTerminal(m_tree, shown);
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    // The carriage return and the erase sequence redraw the progress on one line instead of adding
    // new ones.
    for (const char* part : {"\r\033[Kconverting: 0 of 2 files, ", " MB/s, ", " left"}) {
        EXPECT_NE(terminal.err.find(part), std::string::npos) << part << " in " << terminal.err;
    }
    // A target of its own, so the second run finds no copies from the first and has to convert
    // again.
    std::vector<std::string> piped = args;
    piped.insert(piped.end(), {"--copy-to", m_tree.path("b")});
    const Outcome pipe = pick(m_tree, piped);
    ASSERT_EQ(pipe.status, 0) << pipe.err;
    EXPECT_EQ(pipe.err.find("converting"), std::string::npos) << pipe.err;
}

} // namespace
} // namespace vantoli::companiontest
