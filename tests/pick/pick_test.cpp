/*
 * Runs vantoli-pick as a child process and judges it from outside, by its exit status, its two
 * output streams and the files it leaves. A test builds a library in a temporary tree and calls
 * pick, which puts the binary in front of the options and hands over to run. Playlist tests need
 * sizes alone and use sparse files; copy tests write real MP3 frames and mount a tmpfs as the
 * target, so they need root. Status 0 means success, 2 bad usage and 1 another failure.
 */
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

struct Outcome
{
    // A program ended by a signal shows as -1; one that could not be started gives 127.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with its output caught in files of `tree`; `fileSizeLimit` caps what it may write.
Outcome run(
    const TempTree& tree, const std::vector<std::string>& argv, std::optional<rlim_t> fileSizeLimit = std::nullopt)
{
    // Both names are fixed, so runs in one tree have to follow one another. They lie outside the
    // folders that are searched.
    const std::string outPath = tree.path(".out");
    const std::string errPath = tree.path(".err");
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (fileSizeLimit) {
            // An ignored signal stays ignored across exec. Without this, passing the limit would
            // kill the program with SIGXFSZ before it could deal with the failed write.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // execvp needs an array ended by a null pointer. The entries point into argv, which stays
        // in place until exec.
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when execvp fails; _Exit skips the exit handlers and unflushed buffers the
        // child inherited from the test program.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadBytes(outPath).value_or("");
    outcome.err = ReadBytes(errPath).value_or("");
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

// Without VANTOLI_PICK the bare name is looked up on PATH by execvp.
std::string pickBinary()
{
    const char* path = std::getenv("VANTOLI_PICK");
    return path != nullptr ? path : "vantoli-pick";
}

// Takes args by value, so a caller can extend its own vector and run again.
Outcome pick(const TempTree& tree, std::vector<std::string> args, std::optional<rlim_t> fileSizeLimit = std::nullopt)
{
    args.insert(args.begin(), pickBinary());
    return run(tree, args, fileSizeLimit);
}

// Blank lines stay as empty strings, a last line without LF counts, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.push_back(line);
    }
    return result;
}

// An MP3 file of `frames` silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono), 417 bytes each.
std::string silentMp3(int frames)
{
    // The frame length is 144 * 128000 / 44100 = 417.9, rounded down as the header sets no
    // padding: 4 header bytes and 413 zeros.
    std::string frame = std::string("\xFF\xFB\x90\xC4", 4) + std::string(413, '\0');
    std::string data;
    for (int i = 0; i < frames; ++i) {
        data += frame;
    }
    return data;
}

// A library of many files of varied sizes (sparse, so they take no disk), in a few folders.
void makeLibrary(const TempTree& tree, int files)
{
    // Sizes stay within 100000 to 999999 bytes: file 1 has 107919, file 113 has 994847, and file
    // 114 wraps round to 102766.
    for (int i = 0; i < files; ++i) {
        tree.file("lib/artist " + std::to_string(i % 7) + "/track " + std::to_string(i) + ".mp3",
            std::uint64_t(100000 + (i * 7919) % 900000));
    }
    tree.file("lib/notes.txt", 10);
}

// file_size throws for a missing path, so a playlist line that names no file fails the test
// instead of counting as zero.
std::uint64_t totalSize(const std::vector<std::string>& paths)
{
    std::uint64_t total = 0;
    for (const std::string& path : paths) {
        total += std::filesystem::file_size(path);
    }
    return total;
}

TEST(Pick, TheSeedReproducesThePlaylist)
{
    TempTree tree;
    // The 80 files come to 33024040 bytes, about four times the 8 MiB asked for, so the seed
    // decides which of them get in.
    makeLibrary(tree, 80);
    const std::vector<std::string> args = {"--search", tree.path("lib"), "--size", "8", "--output", "-", "--quiet"};
    std::vector<std::string> withSeed = args;
    withSeed.insert(withSeed.end(), {"--seed", "12345"});
    const Outcome first = pick(tree, withSeed);
    const Outcome second = pick(tree, withSeed);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(lines(first.out).size(), 3U);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, "");

    withSeed.back() = "54321";
    EXPECT_NE(pick(tree, withSeed).out, first.out);

    // Without a seed, the summary shows the fresh one, and that seed gives the same list again.
    std::vector<std::string> noisy = {"--search", tree.path("lib"), "--size", "8", "--output", "-"};
    const Outcome fresh = pick(tree, noisy);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const std::size_t at = fresh.err.find("seed ");
    ASSERT_NE(at, std::string::npos) << fresh.err;
    // Copies the digits after "seed ", which is 5 characters long: found at 10, with the digits
    // ending at 17, it leaves 17 - 10 - 5 = 2 to copy.
    const std::string seed = fresh.err.substr(at + 5, fresh.err.find_first_not_of("0123456789", at + 5) - at - 5);
    noisy.insert(noisy.end(), {"--seed", seed});
    EXPECT_EQ(pick(tree, noisy).out, fresh.out);
}

TEST(Pick, BestFillStaysWithinTheBudgetAndTakesAtLeastAsManyFiles)
{
    TempTree tree;
    makeLibrary(tree, 120);
    // Both fills run with the same seed, so the two lists start from the same order and differ by
    // the fill alone.
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        std::vector<std::string> args
            = {"--search", tree.path("lib"), "--size", "20", "--seed", seed, "--output", "-", "--quiet"};
        const Outcome firstMisfit = pick(tree, args);
        args.insert(args.end(), {"--fill", "best"});
        const Outcome best = pick(tree, args);
        ASSERT_EQ(firstMisfit.status, 0) << firstMisfit.err;
        ASSERT_EQ(best.status, 0) << best.err;
        const std::vector<std::string> taken = lines(firstMisfit.out);
        const std::vector<std::string> bestTaken = lines(best.out);
        EXPECT_LE(totalSize(bestTaken), 20U * 1024 * 1024) << "seed " << seed;
        EXPECT_GE(bestTaken.size(), taken.size()) << "seed " << seed;
        // Best fill may only add files behind the first-misfit list, not reorder or replace it.
        EXPECT_TRUE(std::equal(taken.begin(), taken.end(), bestTaken.begin())) << "seed " << seed;
    }
}

TEST(Pick, ReadsTheSetFileAndWritesTheDesktopPlaylistAndJson)
{
    TempTree tree;
    tree.file("lib/keep/a.mp3", 1000);
    tree.file("lib/old/b.mp3", 1000);
    tree.file("more/c.MP3", 1000);
    // Two groups, each a count and then that many folders: the first is searched, the second left
    // out, so lib/old/b.mp3 is not expected below. Blanks round the counts and CR LF ends have to
    // be accepted.
    const std::string set
        = tree.write("car.vtl", " 1 \r\n" + tree.path("lib") + "\r\n 1 \r\n" + tree.path("lib/old") + "\r\n");
    // The child inherits these, so the playlist lands in the tree and not on the desktop of
    // whoever runs the test.
    testing::ScopedEnv home("HOME", tree.path("home"));
    testing::ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    const Outcome outcome
        = pick(tree, {"--set", set, "--search", tree.path("more"), "--name", "car", "--json", "--seed", "7"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string playlist = tree.path("home/Desktop/car.m3u");
    const std::vector<std::string> entries = lines(ReadBytes(playlist).value_or(""));
    // Both files fit the budget, so the seed affects only their order, which a set leaves open.
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()),
        (std::set<std::string>{tree.path("lib/keep/a.mp3"), tree.path("more/c.MP3")}));
    // Two files of 1000 bytes against the default budget of 32 MiB, 32 * 1024 * 1024 = 33554432.
    // The seed is a JSON string.
    EXPECT_EQ(outcome.out,
        "{\"files\":2,\"bytes\":2000,\"budget\":33554432,\"fill\":\"first-misfit\",\"seed\":\"7\",\"playlist\":\""
            + playlist + "\"}\n");
}

TEST(Pick, BadUsageExitsWithTwoAndNamesTheOption)
{
    TempTree tree;
    const std::string lib = tree.dir("lib");
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--size", "8"}, "nothing to search"},
        {{"--search", lib, "--size", "lots"}, "--size"},
        {{"--search", lib, "--size", "-1"}, "--size"},
        {{"--search", lib, "--size"}, "--size needs a value"},
        {{"--search", lib, "--fill", "greedy"}, "--fill"},
        {{"--search", lib, "--seed", "12x"}, "--seed"},
        {{"--search", lib, "--seed", "-3"}, "--seed"},
        {{"--search", lib, "--name", "car.m3u"}, "--name"},
        {{"--search", lib, "--name", "a/b"}, "--name"},
        {{"--search", lib, "--frobnicate"}, "--frobnicate"},
        {{"--search", lib, "stray"}, "stray"},
        {{"--search", lib, "--output", "-", "--json"}, "--json"},
        {{"--search", lib, "--copy-to", lib, "--output", "x.m3u"}, "--output"},
        {{"--search", lib, "--seed", "1", "--seed", "2"}, "--seed given twice"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = pick(tree, c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    const Outcome help = pick(tree, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--copy-to DIR"), std::string::npos);
    EXPECT_EQ(pick(tree, {"--version"}).out.rfind("vantoli-pick ", 0), 0U);
    // The options are right but the set file does not exist, hence 1 and not 2.
    EXPECT_EQ(pick(tree, {"--set", tree.path("missing.vtl")}).status, 1);
}

// The UTF-16 units of a UTF-8 name.
std::size_t utf16Units(const std::string& name)
{
    // Bytes of the form 10xxxxxx continue a character and add nothing. A lead byte 11110xxx adds a
    // second unit for the surrogate pair: F0 9D 84 9E counts 2, C3 A9 counts 1.
    std::size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += (byte & 0xF8) == 0xF0 ? 1 : 0;
    }
    return units;
}

// A small tmpfs stands for the stick.
class CopyTo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, hence its check
        // of m_mounted.
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs root (CI runs as root)";
        }
    }

    void TearDown() override
    {
        if (m_mounted) {
            ::umount2(m_stick.c_str(), MNT_DETACH);
        }
    }

    void mountStick(const std::string& options)
    {
        m_stick = m_tree.dir("stick");
        ASSERT_EQ(::mount("vantoli-test", m_stick.c_str(), "tmpfs", 0, options.c_str()), 0);
        // Set only after the mount worked, so TearDown does not try to unmount a plain folder.
        m_mounted = true;
    }

    std::uint64_t freeBytes() const
    {
        struct statvfs info
        {
        };
        ::statvfs(m_stick.c_str(), &info);
        return std::uint64_t(info.f_bavail) * info.f_frsize;
    }

    // A library of playable files, some with names that FAT cannot hold as they are.
    std::vector<std::string> makePlayableLibrary(int files) const
    {
        // The name of 246 letters has 250 bytes with its extension, and "001 - " in front makes
        // 256, one over FAT's limit of 255. The two same.mp3 would collide in one folder without
        // their numbers.
        std::vector<std::string> names = {"what? a:song*.mp3", "caf\xe9 latin-1.mp3", "tab\there <x>|\"y\".mp3",
            std::string(246, 'n') + ".mp3", "same.mp3", "other/same.mp3", "trailing .mp3"};
        for (int i = static_cast<int>(names.size()); i < files; ++i) {
            names.push_back("album " + std::to_string(i % 5) + "/song " + std::to_string(i) + ".mp3");
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Gives 5 to 54 frames: file 0 has 5, file 1 has 18, and file 4 has 5 + 52 % 50 = 7.
            m_tree.write("lib/" + names[i], silentMp3(5 + static_cast<int>(i * 13 % 50)));
        }
        return names;
    }

    TempTree m_tree;
    std::string m_stick;
    bool m_mounted = false;
};

TEST_F(CopyTo, FillsTheStickWithSafeNumberedNamesAndAPlaylistThatPlays)
{
    mountStick("size=1m");
    // These hold 4090 frames, 1705530 bytes, more than the 1 MiB stick, so not all can be copied.
    makePlayableLibrary(140);
    const std::uint64_t freeBefore = freeBytes();
    const std::string dir = m_stick + "/music";
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--fill", "best", "--seed", "9", "--json"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The comma ends the number, so a longer one with the same first digits does not match.
    EXPECT_NE(outcome.out.find("\"budget\":" + std::to_string(freeBefore) + ","), std::string::npos) << outcome.out;

    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
    ASSERT_GT(playlist.size(), 20U);
    std::set<std::string> onStick;
    std::uint64_t blocks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        onStick.insert(entry.path().filename().string());
        // Rounds up to whole 4 KiB blocks: a copy of 12 frames, 5004 bytes, counts as 2 blocks.
        blocks += (entry.file_size() + 4095) / 4096;
    }
    EXPECT_EQ(onStick.size(), playlist.size() + 1); // the copies and the playlist, no temporary file
    EXPECT_LE(blocks * 4096, freeBefore);
    for (std::size_t i = 0; i < playlist.size(); ++i) {
        const std::string& name = playlist[i];
        char number[32];
        std::snprintf(number, sizeof number, "%03zu - ", i + 1);
        EXPECT_EQ(name.rfind(number, 0), 0U) << name;
        EXPECT_TRUE(onStick.count(name)) << name;
        EXPECT_EQ(name.find_first_of("\\/:*?\"<>|\t"), std::string::npos) << name;
        EXPECT_LE(utf16Units(name), 255U) << name;
        EXPECT_NE(name.back(), ' ');
        EXPECT_TRUE(name.ends_with(".mp3")) << name;
    }
    // The copies are whole: each one's bytes are those of a file of the library.
    std::multiset<std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.path("lib"))) {
        if (entry.is_regular_file()) {
            sources.insert(ReadBytes(entry.path().string()).value_or(""));
        }
    }
    // No library file is just "?", so a copy that cannot be read fails here.
    for (const std::string& name : playlist) {
        EXPECT_TRUE(sources.count(ReadBytes((std::filesystem::path(dir) / name).string()).value_or("?"))) << name;
    }

    // mpv plays the playlist from the stick, each entry found beside the playlist.
    const Outcome played = run(m_tree,
        {"mpv", "--no-config", "--ao=null", "--ao-null-untimed", "--vo=null", "--term-playing-msg=PLAYING ${filename}",
            "--playlist=" + dir + "/car.m3u"});
    EXPECT_EQ(played.status, 0) << played.err;
    std::vector<std::string> playing;
    for (const std::string& line : lines(played.out)) {
        if (line.rfind("PLAYING ", 0) == 0) {
            playing.push_back(line.substr(8));
        }
    }
    EXPECT_EQ(playing, playlist);

    // A second run never overwrites what is there.
    const Outcome again
        = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--seed", "9"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("will not overwrite"), std::string::npos) << again.err;
}

// Checks a copy that stopped: exit 1, the files copied before it whole and listed, nothing else.
void expectStoppedCopy(const Outcome& outcome, const std::string& dir, const std::string& reason)
{
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("copied "), std::string::npos) << outcome.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
    std::set<std::string> onStick;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        onStick.insert(entry.path().filename().string());
    }
    // Equal sets check both ways: the folder holds nothing unlisted, and each listed name has its
    // file.
    std::set<std::string> expected(playlist.begin(), playlist.end());
    expected.insert("car.m3u");
    EXPECT_EQ(onStick, expected); // no partial copy, no temporary file
    for (const std::string& name : playlist) {
        EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir) / name) % 417, 0U) << name;
    }
}

TEST_F(CopyTo, ACopyOntoAFileSystemThatFillsUpLeavesNoPartialFile)
{
    // Room for blocks but for few files: the file system runs out of inodes part-way.
    mountStick("size=1m,nr_inodes=8");
    // These come to 475380 bytes, so space is not what runs out. The root and the music folder
    // take two of the eight inodes, leaving six at most for copies and playlist.
    makePlayableLibrary(40);
    const std::string dir = m_stick + "/music";
    const Outcome outcome
        = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--seed", "4", "--quiet"});
    expectStoppedCopy(outcome, dir, "No space left on device");
}

TEST_F(CopyTo, ACopyCutShortPartWayLeavesNoPartialFile)
{
    // Files above the size limit fail part-way through their write.
    mountStick("size=4m");
    makePlayableLibrary(40);
    const std::string dir = m_stick + "/music";
    // The cap is 30 frames, 12510 bytes. Files 0 and 1, with 5 and 18 frames, stay under it; file
    // 2, with 31, goes over.
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--seed", "4", "--quiet"}, 417 * 30);
    expectStoppedCopy(outcome, dir, "File too large");
}

} // namespace
} // namespace vantoli
