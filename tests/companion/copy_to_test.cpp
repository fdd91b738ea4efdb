#include "companion/copy_file.h"
#include "companion/folder_lock.h"
#include "platform/whole_file.h"
#include "run_pick.h"
#include "support/child_process.h"
#include "support/mount_namespace.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

// The UTF-16 units of a UTF-8 name.
std::size_t utf16Units(const std::string& name)
{
    std::size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += (byte & 0xF8) == 0xF0 ? 1 : 0;
    }
    return units;
}

// The names of a temporary file of a copy, and of the lock that a run takes on its folder.
bool isTemporary(const std::string& name)
{
    return std::regex_match(name, std::regex(R"(\.vantoli-pick-[A-Za-z0-9]{6})"));
}
constexpr char kLockName[] = ".vantoli-lock";

// Reports what happens in one folder, as it happens, so that a test can act at a given moment of a
// run: when a temporary file is made, or a copy takes its name.
class FolderWatch
{
public:
    explicit FolderWatch(const std::string& dir)
        : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        ::inotify_add_watch(m_fd, dir.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits for the next name made (`moved` false) or renamed into the folder that `wanted` accepts;
    // false after ten seconds without one.
    bool waitFor(bool moved, const std::function<bool(const std::string&)>& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            while (!m_events.empty()) {
                const auto [isMove, name] = m_events.front();
                m_events.erase(m_events.begin());
                if (isMove == moved && wanted(name)) {
                    return true;
                }
            }
            pollfd ready{m_fd, POLLIN, 0};
            ::poll(&ready, 1, 100);
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got = 0; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
                for (ssize_t pos = 0; pos < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
                    m_events.emplace_back((event->mask & IN_MOVED_TO) != 0, std::string(event->name));
                    pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
        return false;
    }

private:
    int m_fd;
    std::vector<std::pair<bool, std::string>> m_events;
};

void appendTo(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A small file system stands for the stick: a tmpfs, or an exFAT image on a loop device.
class CopyTo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting a file system needs root (CI runs as root)";
        }
        // The sticks are mounted where only this program and its children see them, so that a crash
        // leaves no mount behind on the machine.
        std::string why;
        ASSERT_TRUE(vantoli::testing::EnterOwnMountNamespace(why)) << why;
    }

    void TearDown() override
    {
        if (m_mounted && ::umount2(m_stick.c_str(), 0) != 0) {
            ::umount2(m_stick.c_str(), MNT_DETACH);
        }
        if (!m_loopDevice.empty()) {
            run(m_tree, {"losetup", "--detach", m_loopDevice});
        }
    }

    void mountStick(const std::string& options)
    {
        m_stick = m_tree.dir("stick");
        ASSERT_EQ(::mount("vantoli-test", m_stick.c_str(), "tmpfs", 0, options.c_str()), 0);
        m_mounted = true;
    }

    // exFAT as a car stereo's stick has it, with 4 KiB clusters; FUSE refuses the names it cannot hold.
    void mountExfatStick(std::uint64_t bytes)
    {
        m_stick = m_tree.dir("stick");
        const std::string image = m_tree.file("stick.img", bytes);
        const Outcome made = run(m_tree, {"mkfs.exfat", "-b", "4K", "-c", "4K", image});
        ASSERT_EQ(made.status, 0) << made.err;
        const Outcome loop = run(m_tree, {"losetup", "--find", "--show", image});
        ASSERT_EQ(loop.status, 0) << loop.err;
        m_loopDevice = lines(loop.out).at(0);
        const Outcome mounted = run(m_tree, {"mount.exfat-fuse", m_loopDevice, m_stick});
        ASSERT_EQ(mounted.status, 0) << mounted.err;
        m_mounted = true;
    }

    // FAT32 through fusefat, which takes ASCII names only and, with the clusters of 512 bytes that
    // mkfs.vfat gives a small image, reports no blocks at all. The image is checked with fsck.fat once
    // unmounted.
    void mountFat32Stick(std::uint64_t bytes)
    {
        m_stick = m_tree.dir("stick");
        m_image = m_tree.file("stick.img", bytes);
        const Outcome made = run(m_tree, {"mkfs.vfat", "-F", "32", m_image});
        ASSERT_EQ(made.status, 0) << made.err;
        // In the foreground, so that the unmount can wait for it to have written everything.
        m_fusefat.emplace(m_tree, std::vector<std::string>{"fusefat", "-f", "-o", "rw+", m_image, m_stick});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat stick
        {
        };
        struct stat tree
        {
        };
        while (std::chrono::steady_clock::now() < deadline && ::stat(m_stick.c_str(), &stick) == 0
            && ::stat(m_tree.path("").c_str(), &tree) == 0 && stick.st_dev == tree.st_dev) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(stick.st_dev, tree.st_dev) << "fusefat did not mount the image";
        m_mounted = true;
    }

    Outcome unmountAndCheck()
    {
        EXPECT_EQ(::umount2(m_stick.c_str(), 0), 0);
        m_mounted = false;
        EXPECT_EQ(m_fusefat->finish().status, 0);
        m_fusefat.reset();
        return run(m_tree, {"fsck.fat", "-n", m_image});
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
        std::vector<std::string> names = {"what? a:song*.mp3", "caf\xe9 latin-1.mp3", "tab\there <x>|\"y\".mp3",
            std::string(246, 'n') + ".mp3", "same.mp3", "other/same.mp3", "trailing .mp3"};
        for (int i = static_cast<int>(names.size()); i < files; ++i) {
            names.push_back("album " + std::to_string(i % 5) + "/song " + std::to_string(i) + ".mp3");
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            m_tree.write("lib/" + names[i], silentMp3(5 + static_cast<int>(i * 13 % 50)));
        }
        return names;
    }

    // The names in a folder of the stick.
    std::set<std::string> namesIn(const std::string& dir) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    TempTree m_tree;
    std::string m_stick;
    std::string m_loopDevice;
    std::string m_image;
    std::optional<Started> m_fusefat;
    bool m_mounted = false;
};

bool canMountFuse()
{
    return ::access("/dev/fuse", R_OK | W_OK) == 0 && ::access("/dev/loop-control", R_OK | W_OK) == 0;
}

// A sine tone of a second, made by ffmpeg in the format the extension names, with its tags; an MP3's
// in ID3v2.3, which its copy keeps as it is.
std::string audioFixture(const TempTree& tree, const std::string& name, const std::string& artist)
{
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1",
        "-metadata", "artist=" + artist, "-metadata", "title=" + name, tree.path(name)};
    if (name.ends_with(".mp3")) {
        command.insert(command.end() - 1, {"-id3v2_version", "3"});
    }
    const Outcome made = run(tree, command);
    EXPECT_EQ(made.status, 0) << made.err;
    return ReadBytes(tree.path(name)).value_or("");
}

TEST_F(CopyTo, FillsTheStickWithSafeNumberedNamesAndAPlaylistThatPlays)
{
    mountStick("size=1m");
    makePlayableLibrary(140);
    const std::uint64_t freeBefore = freeBytes();
    const std::string dir = m_stick + "/music";
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--fill", "best", "--seed", "9", "--json"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"budget\":" + std::to_string(freeBefore) + ","), std::string::npos) << outcome.out;

    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
    ASSERT_GT(playlist.size(), 20U);
    std::set<std::string> onStick;
    std::uint64_t blocks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        onStick.insert(entry.path().filename().string());
        blocks += (entry.file_size() + 4095) / 4096;
    }
    EXPECT_EQ(onStick.size(), playlist.size() + 1); // the copies and the playlist, no temporary file
    EXPECT_LE(blocks * 4096, freeBefore);
    // Filled: what is left is less than the smallest file left out (one block), the two blocks kept
    // aside, and what each copy's playlist line and folder entry on FAT or exFAT were counted for
    // (a tmpfs takes no room for entries).
    ASSERT_LT(playlist.size(), 140U);
    std::uint64_t counted = 3 * 4096;
    for (const std::string& name : playlist) {
        counted += name.size() + 2 + 32 * (3 + utf16Units(name) / 13);
    }
    EXPECT_LT(freeBytes(), counted);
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

TEST_F(CopyTo, AStickTooFullForAnyFileFailsWithWhatItHasAndWhatTheSmallestTakes)
{
    mountStick("size=64k");
    m_tree.file("lib/a.mp3", 200000);
    m_tree.file("lib/b.mp3", 300000);
    const std::string dir = m_tree.dir("stick/music");
    const std::uint64_t freeBefore = freeBytes();
    const Outcome outcome = pick(
        m_tree, {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--avoid-recent", "3", "--quiet"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::smatch said;
    ASSERT_TRUE(std::regex_search(outcome.err, said,
        std::regex(
            R"(vantoli-pick: nothing fits: (\d+) bytes free, the smallest file takes (\d+); no playlist written)")))
        << outcome.err;
    EXPECT_EQ(std::stoull(said[1]), freeBefore);
    // Its 49 blocks of 4 KiB, and what its line and entry and the playlist and history are kept.
    EXPECT_GE(std::stoull(said[2]), 49U * 4096);
    EXPECT_LT(std::stoull(said[2]), 49U * 4096 + 5 * 4096);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{}); // no playlist, no history
}

TEST_F(CopyTo, TheSeedGivesTheSameCopiesFromACopyOfTheTree)
{
    // A tmpfs lists a folder in the order its files were made: here one library and its copy made
    // in the opposite order, so that only the pick's own order can make the lists agree.
    mountStick("size=4m");
    std::vector<std::string> names(40);
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = (i % 2 == 0 ? "x/" : "y/") + std::to_string(i) + ".mp3";
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_tree.write("stick/one/" + names[i], silentMp3(2 + static_cast<int>(i)));
        const std::size_t j = names.size() - 1 - i;
        m_tree.write("stick/two/" + names[j], silentMp3(2 + static_cast<int>(j)));
    }
    std::vector<std::string> listings[2];
    for (int k = 0; k < 2; ++k) {
        for (const auto& entry : std::filesystem::directory_iterator(m_stick + (k == 0 ? "/one/x" : "/two/x"))) {
            listings[k].push_back(entry.path().filename().string());
        }
    }
    ASSERT_NE(listings[0], listings[1]);

    std::string playlists[2];
    for (int k = 0; k < 2; ++k) {
        const std::string library = m_stick + (k == 0 ? "/one" : "/two");
        const std::string copies = m_stick + (k == 0 ? "/copies-one" : "/copies-two");
        const Outcome outcome = pick(m_tree,
            {"--search", library + "/y", "--search", library + "/x", "--size", "0.2", "--seed", "77", "--copy-to",
                copies, "--quiet"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        playlists[k] = ReadBytes(copies + "/vantoli.m3u").value_or("");
    }
    EXPECT_GT(lines(playlists[0]).size(), 3U);
    EXPECT_LT(lines(playlists[0]).size(), names.size());
    EXPECT_EQ(playlists[0], playlists[1]);
}

TEST_F(CopyTo, OnExfatEveryNameIsTakenAndTheFillNeverOverflows)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "an exFAT stick needs /dev/fuse and loop devices, and this machine has none";
    }
    mountExfatStick(2 << 20);
    // The names FAT and exFAT cannot hold as they are, all copied.
    makePlayableLibrary(7);
    const Outcome named = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", m_stick + "/named", "--quiet"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(lines(ReadBytes(m_stick + "/named/vantoli.m3u").value_or("")).size(), 7U);
    EXPECT_EQ(namesIn(m_stick + "/named").size(), 8U);

    // Short names take more folder entries on exFAT than on FAT: hundreds of them must still fit.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/%03d.mp3", i);
        m_tree.write(name, silentMp3(2));
    }
    const std::string dir = m_stick + "/many";
    const Outcome many
        = pick(m_tree, {"--search", m_tree.path("many"), "--copy-to", dir, "--fill", "best", "--seed", "1", "--quiet"});
    ASSERT_EQ(many.status, 0) << many.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/vantoli.m3u").value_or(""));
    EXPECT_GT(playlist.size(), 300U);
    EXPECT_LT(playlist.size(), 999U);
    std::set<std::string> expected(playlist.begin(), playlist.end());
    expected.insert("vantoli.m3u");
    EXPECT_EQ(namesIn(dir), expected);
    EXPECT_LE(freeBytes(), 4096U); // a block, too little for a file of one with its entry and line
}

TEST_F(CopyTo, OnExfatABestFillInNumberedFoldersLeavesNoRoomForAnyFileLeftOut)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "an exFAT stick needs /dev/fuse and loop devices, and this machine has none";
    }
    mountExfatStick(2 << 20);
    // Files of one to three blocks with names of many lengths, more than the stick holds, seven a
    // folder: more entries than one block of a folder can be sure to hold.
    std::map<std::string, std::uint64_t> blocks;
    for (int i = 0; i < 300; ++i) {
        const std::string path
            = m_tree.write("lib/" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 61), 'x') + ".mp3",
                std::string(static_cast<std::size_t>(100 + i * 7919 % 9000), '\xff'));
        blocks[path] = (100 + static_cast<std::uint64_t>(i) * 7919 % 9000 + 4095) / 4096;
    }
    const std::string dir = m_stick + "/car";
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--per-folder", "7", "--fill", "best", "--seed", "3",
            "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/vantoli.m3u").value_or(""));
    ASSERT_LT(playlist.size(), blocks.size());
    std::set<std::string> taken;
    for (const std::string& entry : playlist) {
        taken.insert(m_tree.path("lib/" + entry.substr(entry.find(" - ") + 3)));
    }
    std::uint64_t smallestLeft = UINT64_MAX;
    for (const auto& [path, count] : blocks) {
        if (taken.count(path) == 0) {
            smallestLeft = std::min(smallestLeft, count * 4096);
        }
    }
    // A file left out would need its blocks, its entry and line, and a folder of its own when the
    // last one is full.
    EXPECT_LE(freeBytes(), smallestLeft + (playlist.size() % 7 == 0 ? 4096 : 0));
}

TEST_F(CopyTo, OnExfatWhichRefusesNoReplaceRenamesTwoWritersNeverBothTakeAName)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "an exFAT stick needs /dev/fuse and loop devices, and this machine has none";
    }
    mountExfatStick(2 << 20);
    // Each name is written by two writers at once: one takes it, the other is told the name is
    // taken, and the file holds the winner's bytes whole.
    const std::size_t kNames = 100;
    std::vector<int> won(kNames, -1);
    std::vector<int> wins(kNames, 0);
    const auto writer = [&](int who) {
        for (std::size_t i = 0; i < kNames; ++i) {
            platform::NewFile file(m_stick + "/" + std::to_string(i), companion::kCopyTemporaryPrefix);
            ASSERT_FALSE(file.failure());
            ASSERT_FALSE(file.write("writer " + std::to_string(who)));
            const std::optional<platform::NewFile::Failure> failure = file.name();
            if (!failure) {
                won[i] = who;
                ++wins[i];
            } else {
                EXPECT_EQ(failure->step, platform::NewFile::Failure::Step::NameTaken) << failure->reason;
            }
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    for (std::size_t i = 0; i < kNames; ++i) {
        EXPECT_EQ(wins[i], 1) << i;
        EXPECT_EQ(ReadBytes(m_stick + "/" + std::to_string(i)), "writer " + std::to_string(won[i])) << i;
    }
    EXPECT_EQ(namesIn(m_stick).size(), kNames); // no temporary or claim left
}

TEST_F(CopyTo, OnExfatEveryFormatLandsInNumberedFoldersWithinTheBudgetAndTheHistoryKeepsRunsApart)
{
    if (!canMountFuse()) {
        GTEST_SKIP() << "an exFAT stick needs /dev/fuse and loop devices, and this machine has none";
    }
    mountExfatStick(2 << 20);
    // Eight files of each format and more of WAV, of one artist a format: more than the stick holds.
    const char* formats[] = {"flac", "ogg", "opus", "m4a", "wav", "mp3"};
    std::map<std::string, std::uint64_t> sizes;
    for (const char* format : formats) {
        const std::string bytes = audioFixture(m_tree, std::string("tone.") + format, format);
        for (int i = 0; i < (std::string(format) == "wav" ? 24 : 8); ++i) {
            const std::string path = m_tree.write("lib/" + std::to_string(i) + "." + format, bytes);
            sizes[path] = bytes.size();
        }
    }
    const std::string dir = m_stick + "/car";
    std::filesystem::create_directory(dir);
    const std::uint64_t freeBefore = freeBytes();
    const std::vector<std::string> args = {"--search", m_tree.path("lib"), "--formats", "mp3,flac,ogg,opus,m4a,wav",
        "--copy-to", dir, "--playlist", "m3u8", "--per-folder", "5", "--fill", "best", "--avoid-recent", "2", "--name",
        "car", "--seed", "9", "--quiet"};

    // A dry run first: it writes nothing.
    std::vector<std::string> dry = args;
    dry.emplace_back("--dry-run");
    const Outcome plan = pick(m_tree, dry);
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(namesIn(dir), std::set<std::string>{});

    const Outcome outcome = pick(m_tree, args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u8").value_or(""));
    ASSERT_GT(playlist.size(), 2U);
    EXPECT_EQ(playlist[0], "#EXTM3U");
    std::set<std::string> taken;
    std::uint64_t landed = 0;
    for (std::size_t k = 1; k + 1 < playlist.size(); k += 2) {
        const std::string& entry = playlist[k + 1];
        const std::size_t copy = (k - 1) / 2;
        // Five a folder, in play order, each the source's bytes.
        char folder[32];
        std::snprintf(folder, sizeof folder, "%02zu/", copy / 5 + 1);
        EXPECT_EQ(entry.rfind(folder, 0), 0U) << entry;
        const std::string source = m_tree.path("lib/" + entry.substr(9));
        EXPECT_EQ(ReadBytes(dir + "/" + entry), ReadBytes(source)) << entry;
        const std::string format = source.substr(source.rfind('.') + 1);
        EXPECT_EQ(playlist[k], "#EXTINF:1," + format + " - tone." + format) << entry;
        taken.insert(source);
        landed += (sizes[source] + 4095) / 4096 * 4096;
    }
    EXPECT_FALSE(plan.out.empty());
    EXPECT_EQ(lines(plan.out).size(), taken.size()); // the dry run planned as many files
    EXPECT_LE(landed, freeBefore);
    // Best fill: what is left free holds none of the files not taken with its folder entry and
    // playlist lines, nor the numbered folder the next one would open, besides the block kept for the
    // folder's growth by the history's new file.
    std::uint64_t smallestLeft = UINT64_MAX;
    for (const auto& [path, size] : sizes) {
        if (taken.count(path) == 0) {
            smallestLeft = std::min<std::uint64_t>(smallestLeft, (size + 4095) / 4096 * 4096);
        }
    }
    ASSERT_NE(smallestLeft, UINT64_MAX);
    EXPECT_LE(freeBytes(), smallestLeft + (taken.size() % 5 == 0 ? 4096 : 0) + 4096);

    // The nightly refresh: the copies and the playlist go, the history stays; the next run draws
    // what the first did not take before anything it did.
    for (const std::string& name : namesIn(dir)) {
        if (name[0] != '.') {
            std::filesystem::remove_all(dir + "/" + name);
        }
    }
    EXPECT_EQ(namesIn(dir), std::set<std::string>{".vantoli-history"});
    std::vector<std::string> small = args;
    small.insert(small.end(), {"--size", "0.3"});
    const Outcome next = pick(m_tree, small);
    ASSERT_EQ(next.status, 0) << next.err;
    const std::vector<std::string> again = lines(ReadBytes(dir + "/car.m3u8").value_or(""));
    ASSERT_GT(again.size(), 1U);
    std::set<std::string> second;
    bool repeats = false;
    for (std::size_t k = 2; k < again.size(); k += 2) {
        const std::string source = m_tree.path("lib/" + again[k].substr(9));
        second.insert(source);
        repeats = repeats || taken.count(source) != 0;
    }
    // A file of the first run comes again only once every other file is drawn.
    ASSERT_LT(taken.size(), sizes.size());
    for (const auto& [path, size] : sizes) {
        if (taken.count(path) == 0) {
            EXPECT_TRUE(!repeats || second.count(path) != 0) << path;
        }
    }
}

TEST_F(CopyTo, OnFat32WithoutFreeSpaceFiguresTheBudgetIsAskedForAndAsciiNamesLand)
{
    if (!canMountFuse()) {
        GTEST_SKIP() << "a FAT32 stick needs /dev/fuse, and this machine has none";
    }
    mountFat32Stick(8 << 20);
    const std::string bytes = silentMp3(3);
    for (const char* name : {"Łódź.mp3", "Müller – “Weiß”.mp3", "plain.mp3", "東京.mp3", "Ærø.mp3"}) {
        m_tree.write(std::string("lib/") + name, bytes);
    }
    const std::string dir = m_stick + "/car";
    // The file system reports no blocks: the budget must be given, and nothing is made before.
    const Outcome unknown = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", dir, "--quiet"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(
        unknown.err, "vantoli-pick: the file system of " + dir + " does not say how much space is free: give --size\n");
    EXPECT_FALSE(std::filesystem::exists(dir));

    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--size", "1", "--names", "ascii", "--per-folder", "2",
            "--seed", "2", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/vantoli.m3u").value_or(""));
    ASSERT_EQ(playlist.size(), 5U);
    std::set<std::string> names;
    for (const std::string& entry : playlist) {
        EXPECT_EQ(ReadBytes(dir + "/" + entry), bytes) << entry;
        names.insert(entry.substr(9));
    }
    EXPECT_EQ(names, (std::set<std::string>{"Lodz.mp3", "Muller - _Weiss_.mp3", "plain.mp3", "__.mp3", "AEro.mp3"}));
    const Outcome checked = unmountAndCheck();
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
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
    makePlayableLibrary(40);
    const std::string dir = m_stick + "/music";
    const Outcome outcome
        = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--seed", "4", "--quiet"});
    expectStoppedCopy(outcome, dir, "No space left on device");
}

TEST_F(CopyTo, AStickThatFillsUpMidConversionKeepsTheCopiesDoneAndNoTemporary)
{
#if !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#endif
    // Room for blocks but for few files: the file system runs out of inodes part-way.
    mountStick("size=4m,nr_inodes=8");
    const std::string tone = audioFixture(m_tree, "tone.flac", "A");
    for (int i = 0; i < 12; ++i) {
        m_tree.write("lib/" + std::to_string(i) + ".flac", tone);
    }
    const testing::ScopedEnv temporary("TMPDIR", m_tree.dir("tmp"));
    const std::string dir = m_stick + "/music";
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", dir, "--name", "car",
            "--seed", "4", "--quiet"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(" of 12 files"), std::string::npos) << outcome.err;
    std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
    EXPECT_FALSE(playlist.empty());
    std::set<std::string> expected(playlist.begin(), playlist.end());
    expected.insert("car.m3u");
    EXPECT_EQ(namesIn(dir), expected); // the copies done, whole, and nothing half-written
    for (const std::string& name : playlist) {
        const Outcome decoded
            = run(m_tree, {"ffmpeg", "-v", "error", "-xerror", "-i", dir + "/" + name, "-f", "null", "-"});
        EXPECT_EQ(decoded.status, 0) << name << decoded.err;
    }
    EXPECT_EQ(namesIn(m_tree.path("tmp")), std::set<std::string>{});
}

// A conversion that fails because this computer has no room left for it in $TMPDIR says nothing
// of its file: the run ends with the reason instead of leaving the files out one by one.
TEST_F(CopyTo, AConversionThatFindsTheTemporaryFolderFullEndsTheRun)
{
#if !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#endif
    const std::string tone = audioFixture(m_tree, "tone.flac", "A");
    for (int i = 0; i < 4; ++i) {
        m_tree.write("lib/" + std::to_string(i) + ".flac", tone);
    }
    mountStick("size=8k"); // the temporary folder, too small for any conversion
    const testing::ScopedEnv temporary("TMPDIR", m_stick);
    const std::string dir = m_tree.path("music");
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--copy-to", dir, "--name", "car",
            "--quiet"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(": No space left on device"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("left out"), std::string::npos) << outcome.err;
    EXPECT_EQ(namesIn(m_stick), std::set<std::string>{});
}

// The conversions run ahead of the copy by a file a thread at most: with the stick stalled (its
// FUSE daemon stopped) the copy stands still, and the temporary folder must not fill up meanwhile.
TEST_F(CopyTo, ConversionsRunNoMoreThanAFileAThreadAheadOfTheCopy)
{
#if !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#endif
    if (!canMountFuse()) {
        GTEST_SKIP() << "a FAT32 stick needs /dev/fuse, and this machine has none";
    }
    const std::string tone = audioFixture(m_tree, "tone.flac", "A");
    for (int i = 0; i < 16; ++i) {
        m_tree.write("lib/" + std::to_string(i) + ".flac", tone);
    }
    const std::string tmp = m_tree.dir("tmp");
    const testing::ScopedEnv temporary("TMPDIR", tmp);
    mountFat32Stick(8 << 20);
    Started run(m_tree,
        pickCommand({"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3", "--jobs", "2",
            "--copy-to", m_stick + "/music", "--size", "4", "--quiet"}));
    const auto isQueueFolder
        = [](const std::string& name) { return std::regex_match(name, std::regex("vantoli-pick-[0-9a-f]{8}")); };
    std::string folder;
    for (const auto begun = std::chrono::steady_clock::now();
         folder.empty() && std::chrono::steady_clock::now() - begun < std::chrono::seconds(10);) {
        for (const std::string& name : namesIn(tmp)) {
            folder = isQueueFolder(name) ? tmp + "/" + name : folder;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(folder.empty());
    ::kill(m_fusefat->pid(), SIGSTOP); // the copy's next step on the stick waits from now on
    const auto conversions = [&folder] {
        std::size_t count = 0;
        std::error_code gone; // once the run is done with it
        for (const auto& entry : std::filesystem::directory_iterator(folder, gone)) {
            count += entry.path().extension() == ".mp3" ? 1U : 0U;
        }
        return count;
    };
    // Long enough for every tone to be converted, were nothing holding the threads back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::size_t most = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        most = std::max(most, conversions());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(m_fusefat->pid(), SIGCONT);
    const Outcome outcome = run.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GE(most, 1U);
    EXPECT_LE(most, 3U); // the two threads' and the one the copy takes
    EXPECT_EQ(lines(ReadBytes(m_stick + "/music/vantoli.m3u").value_or("")).size(), 16U);
    EXPECT_EQ(unmountAndCheck().status, 0);
}

TEST_F(CopyTo, ACopyCutShortPartWayLeavesNoPartialFile)
{
    // Files above the size limit fail part-way through their write.
    mountStick("size=4m");
    makePlayableLibrary(40);
    const std::string dir = m_stick + "/music";
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--copy-to", dir, "--name", "car", "--seed", "4", "--quiet"}, {417 * 30, {}});
    expectStoppedCopy(outcome, dir, "File too large");
}

TEST_F(CopyTo, TwoRunsIntoOneFolderAtOnceNeverMixTheirCopies)
{
    mountStick("size=64m");
    makePlayableLibrary(30);
    // Rounds with the same list name, where one run alone may succeed, and with two names, where
    // both may, one after the other.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = m_stick + "/round" + std::to_string(round);
        const bool sameName = round % 2 == 0;
        const std::string names[2] = {"car", sameName ? "car" : "van"};
        std::optional<Started> runs[2];
        for (int k = 0; k < 2; ++k) {
            runs[k].emplace(m_tree,
                pickCommand({"--search", m_tree.path("lib"), "--copy-to", dir, "--name", names[k], "--seed",
                    std::to_string(round * 2 + k), "--size", "0.1", "--quiet"}));
        }
        std::set<std::string> listed;
        int succeeded = 0;
        for (int k = 0; k < 2; ++k) {
            const Outcome outcome = runs[k]->finish();
            if (outcome.status != 0) {
                EXPECT_EQ(outcome.status, 1) << outcome.err;
                EXPECT_NE(outcome.err.find(dir), std::string::npos) << outcome.err;
                continue;
            }
            ++succeeded;
            // A run that succeeds has its whole playlist, naming its own whole copies.
            const std::string playlistText = ReadBytes(dir + "/" + names[k] + ".m3u").value_or("");
            EXPECT_TRUE(playlistText.ends_with("\r\n")) << playlistText;
            for (const std::string& name : lines(playlistText)) {
                EXPECT_TRUE(listed.insert(name).second) << name << " in two playlists";
                EXPECT_EQ(std::filesystem::file_size(dir + "/" + name) % 417, 0U) << name;
            }
            listed.insert(names[k] + ".m3u");
        }
        EXPECT_GE(succeeded, 1);
        if (sameName) {
            EXPECT_EQ(succeeded, 1);
        }
        EXPECT_EQ(namesIn(dir), listed); // nothing that no playlist names: no lock, no temporary file
    }
}

TEST_F(CopyTo, AFileThatGrowsAfterTheFillIsLeftOutOfTheCopy)
{
    // Each file fills its blocks exactly: one more byte needs a block the fill never counted. They are
    // large enough that neither can be copied before the run is stopped.
    mountStick("size=256m");
    const std::string a = m_tree.file("stick/lib/a.mp3", 48 << 20);
    const std::string b = m_tree.file("stick/lib/b.mp3", 48 << 20);
    const std::string dir = m_tree.dir("stick/music");
    FolderWatch watch(dir);
    Started run(m_tree, pickCommand({"--search", m_stick + "/lib", "--copy-to", dir, "--seed", "3", "--quiet"}));
    // The first temporary file is the playlist's, made once the fill is over and before any copy:
    // the files grow there, while the run stands still.
    ASSERT_TRUE(watch.waitFor(false, isTemporary));
    ::kill(run.pid(), SIGSTOP);
    for (const std::string& path : {a, b}) {
        appendTo(path, "x");
    }
    ::kill(run.pid(), SIGCONT);
    const Outcome outcome = run.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::regex warning(
        R"(vantoli-pick: warning: left out .*/(a|b)\.mp3: it (has grown past the room the fill counted for it|grew while it was copied))");
    std::set<std::string> leftOut;
    for (const std::string& line : lines(outcome.err)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, warning)) << line;
        leftOut.insert(match[1]);
    }
    EXPECT_EQ(leftOut, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"vantoli.m3u"});
    EXPECT_EQ(ReadBytes(dir + "/vantoli.m3u"), "");
}

// Starts a run of three 32 MB files into `dir`, and stops it in the middle of its second copy, with
// the first copy whole in the folder. Null when the run could not be caught there.
std::unique_ptr<Started> stoppedInSecondCopy(
    const TempTree& tree, const std::string& library, const std::string& dir, const std::vector<std::string>& more = {})
{
    FolderWatch watch(dir);
    std::vector<std::string> args = {"--search", library, "--copy-to", dir, "--name", "car", "--seed", "1", "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    auto run = std::make_unique<Started>(tree, pickCommand(args));
    const auto isCopy = [](const std::string& name) { return name.ends_with(".mp3"); };
    if (!watch.waitFor(true, isCopy) || !watch.waitFor(false, isTemporary)) {
        return nullptr;
    }
    ::kill(run->pid(), SIGSTOP);
    return run;
}

// A folder removed mid-copy, or a stick pulled out (a lazy unmount, which leaves its mount point a
// bare folder of the computer's own disk): the run makes nothing in its place, neither the folder
// it copied into nor the history.
TEST_F(CopyTo, AFolderGoneMidCopyIsNotMadeAgainAnywhere)
{
    mountStick("size=256m");
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"}) {
        m_tree.file(std::string("big/") + name, 32 << 20);
    }
    const struct
    {
        const char* how;
        bool unmounted;
    } cases[] = {{"removed", false}, {"unmounted", true}};
    for (const auto& [how, unmounted] : cases) {
        SCOPED_TRACE(how);
        const std::string dir = m_tree.dir("stick/music");
        std::unique_ptr<Started> run = stoppedInSecondCopy(m_tree, m_tree.path("big"), dir, {"--avoid-recent", "2"});
        ASSERT_TRUE(run);
        if (unmounted) {
            ASSERT_EQ(::umount2(m_stick.c_str(), MNT_DETACH), 0);
            m_mounted = false;
        } else {
            std::filesystem::remove_all(dir);
        }
        ::kill(run->pid(), SIGCONT);
        const Outcome outcome = run->finish();
        if (!unmounted) {
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            EXPECT_NE(outcome.err.find("No such file or directory"), std::string::npos) << outcome.err;
        }
        EXPECT_NE(outcome.status, 128 + SIGKILL) << outcome.err;
        EXPECT_EQ(namesIn(m_stick), std::set<std::string>{}) << outcome.err;
    }
}

// A dry run takes the folder as the copy would, and fails where the copy would.
TEST_F(CopyTo, ADryRunOntoAReadOnlyStickFailsAsTheCopyWould)
{
    mountStick("size=1m");
    makePlayableLibrary(8);
    m_tree.dir("stick/music");
    ASSERT_EQ(::mount(nullptr, m_stick.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
    for (const std::string& dir : {m_stick + "/music", m_stick + "/new/music"}) {
        SCOPED_TRACE(dir);
        for (const bool dryRun : {true, false}) {
            std::vector<std::string> args = {"--search", m_tree.path("lib"), "--copy-to", dir, "--quiet"};
            if (dryRun) {
                args.emplace_back("--dry-run");
            }
            const Outcome outcome = pick(m_tree, args);
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            EXPECT_EQ(
                outcome.err.find("vantoli-pick: cannot use the folder " + dir + " to copy into: Read-only file system"),
                0U)
                << outcome.err;
            EXPECT_EQ(outcome.out, "");
        }
    }
}

TEST_F(CopyTo, AKilledCopyLeavesNoPlaylistOfMissingFilesAndTheNextRunCleansUp)
{
    mountStick("size=256m");
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"}) {
        m_tree.file(std::string("stick/big/") + name, 32 << 20);
    }
    m_tree.write("stick/small/s1.mp3", silentMp3(3));
    m_tree.write("stick/small/s2.mp3", silentMp3(4));
    const std::string dir = m_tree.dir("stick/music");
    std::unique_ptr<Started> run = stoppedInSecondCopy(m_tree, m_stick + "/big", dir);
    ASSERT_TRUE(run);
    // Caught in the middle: one whole copy, the copy under way and the playlist's temporary files,
    // and no playlist, which would name files that are not there.
    std::set<std::string> during = namesIn(dir);
    EXPECT_EQ(during.count("car.m3u"), 0U);
    std::set<std::string> copies;
    int temporaries = 0;
    for (const std::string& name : during) {
        if (isTemporary(name)) {
            ++temporaries;
        } else if (name != kLockName) {
            copies.insert(name);
        }
    }
    EXPECT_EQ(temporaries, 2);
    ASSERT_EQ(copies.size(), 1U);
    const std::string leftCopy = *copies.begin();
    EXPECT_EQ(leftCopy.substr(0, 6), "001 - ");
    ::kill(run->pid(), SIGKILL);
    EXPECT_EQ(run->finish().status, 128 + SIGKILL);

    // The next run into the folder removes the temporary files, leaves the whole copy where it is,
    // numbers its own copies after it, and lists only its own.
    const Outcome next = pick(m_tree, {"--search", m_stick + "/small", "--copy-to", dir, "--name", "car", "--quiet"});
    ASSERT_EQ(next.status, 0) << next.err;
    const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
    ASSERT_EQ(playlist.size(), 2U);
    EXPECT_EQ(playlist[0].substr(0, 6), "002 - ");
    EXPECT_EQ(playlist[1].substr(0, 6), "003 - ");
    EXPECT_EQ((std::set<std::string>{playlist[0].substr(6), playlist[1].substr(6)}),
        (std::set<std::string>{"s1.mp3", "s2.mp3"}));
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{leftCopy, playlist[0], playlist[1], "car.m3u"}));
    EXPECT_EQ(std::filesystem::file_size(dir + "/" + leftCopy), 32U << 20);
}

// The summary of an interrupted copy gives what landed, not what was drawn.
TEST_F(CopyTo, TheSummaryOfAnInterruptedCopyCountsWhatLanded)
{
    mountStick("size=256m");
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"}) {
        m_tree.file(std::string("stick/big/") + name, 32 << 20);
    }
    const std::string dir = m_tree.dir("stick/music");
    std::unique_ptr<Started> run = stoppedInSecondCopy(m_tree, m_stick + "/big", dir, {"--json"});
    ASSERT_TRUE(run);
    ::kill(run->pid(), SIGINT);
    ::kill(run->pid(), SIGCONT);
    const Outcome outcome = run->finish();
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    // One copy of 32 MiB, its line "001 - x.mp3\r\n" of 13 bytes and its folder entry of three
    // 32-byte parts.
    EXPECT_NE(
        outcome.out.find("{\"files\":1,\"bytes\":" + std::to_string((32 << 20) + 13 + 96) + ","), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\"copied\":1,\"drawn\":3"), std::string::npos) << outcome.out;
}

// A folder may hold anything under the lock's name. A FIFO there is never waited on (its open would
// wait for a writer, and no interrupt stops a run in it), nor taken for the lock; an ordinary file
// left by a run that was killed still is.
TEST(FolderLock, OnlyAnOrdinaryFileOrNoneIsTakenForTheLock)
{
    TempTree tree;
    const std::string fifoFolder = tree.dir("fifo");
    ASSERT_EQ(::mkfifo((fifoFolder + "/" + kLockName).c_str(), 0644), 0);
    const std::string leftFolder = tree.dir("left");
    tree.write("left/" + std::string(kLockName), "");
    const std::string emptyFolder = tree.dir("empty");
    const std::string report = testing::RunInChild(
        [&] {
            std::string failures;
            {
                const companion::FolderLock lock(fifoFolder);
                testing::Check(failures, lock.state() == companion::FolderLock::State::Failed, "a FIFO was locked");
            }
            struct stat fifo
            {
            };
            testing::Check(failures,
                ::lstat((fifoFolder + "/" + kLockName).c_str(), &fifo) == 0 && S_ISFIFO(fifo.st_mode),
                "the FIFO is gone");
            for (const std::string& folder : {leftFolder, emptyFolder}) {
                const companion::FolderLock lock(folder);
                testing::Check(failures, lock.state() == companion::FolderLock::State::Owned, "no lock in " + folder);
            }
            return failures;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(report, "");
}

TEST_F(CopyTo, AnInterruptedCopyRemovesTheCopyUnderWayAndListsTheWholeOnes)
{
    mountStick("size=256m");
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"}) {
        m_tree.file(std::string("stick/big/") + name, 32 << 20);
    }
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        const std::string dir = m_tree.dir("stick/music" + std::to_string(signal));
        std::unique_ptr<Started> run = stoppedInSecondCopy(m_tree, m_stick + "/big", dir);
        ASSERT_TRUE(run);
        ::kill(run->pid(), signal);
        ::kill(run->pid(), SIGCONT);
        const Outcome outcome = run->finish();
        EXPECT_EQ(outcome.status, 128 + signal) << outcome.err;
        EXPECT_NE(outcome.err.find("interrupted while copying to " + dir + "/002 - "), std::string::npos)
            << outcome.err;
        const std::vector<std::string> playlist = lines(ReadBytes(dir + "/car.m3u").value_or(""));
        ASSERT_EQ(playlist.size(), 1U);
        EXPECT_EQ(playlist[0].substr(0, 6), "001 - ");
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{playlist[0], "car.m3u"}));
        EXPECT_EQ(std::filesystem::file_size(dir + "/" + playlist[0]), 32U << 20);
    }
}

} // namespace
} // namespace vantoli::companiontest
