// Writing the playlist and the set files where writing goes wrong: a Desktop folder that is missing,
// is a file, is read-only or is full. Nothing of the user's may be lost: a write that cannot be made
// whole leaves the previous file as it was, and no temporary file behind.
#include "generation/playlist_file.h"
#include "platform/whole_file.h"
#include "sets/set_file.h"
#include "support/child_process.h"
#include "support/fake_desktop.h"
#include "support/mount_namespace.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace vantoli
{
namespace
{

using testing::Check;
using testing::FakeDesktop;
using testing::NamesIn;
using testing::ReadBytes;
using testing::RunInChild;
using testing::TempTree;

const StringList kOldPlaylist = {"/music/old.mp3"};
const std::string kOldPlaylistText = "/music/old.mp3\r\n";
const StringList kNewPlaylist = {"/music/new one.mp3", "/music/new two.mp3"};
const std::string kNewPlaylistText = "/music/new one.mp3\r\n/music/new two.mp3\r\n";

constexpr std::size_t kSmallDesktopBytes = 256 * 1024;

// In a child, the Desktop folder a tmpfs of kSmallDesktopBytes in a mount namespace of the child's
// own, holding the playlist and the session file that an earlier save left; then `body`, given the
// Desktop and the session file. What failed comes back.
std::string onASmallDesktop(const std::function<std::string(const FakeDesktop& desktop, const std::string& set)>& body)
{
    TempTree tree;
    const FakeDesktop desktop(tree);
    tree.dir("home/Desktop");
    const std::string set = desktop.folder() + "/session.vtl";
    return testing::RunInOwnTmpfs(desktop.folder(), kSmallDesktopBytes, [&] {
        std::string failures;
        Check(failures, WritePlayList(kOldPlaylist, "vantoli"), "the old playlist could not be written");
        Check(failures, SaveSetFile(set, {"/old"}, {}), "the old set could not be written");
        return failures + body(desktop, set);
    });
}

TEST(WriteFaults, TheDesktopFolderInEveryStateItCanBeIn)
{
    enum class Expect
    {
        Written, // the new playlist is at <Desktop>/vantoli.m3u
        NothingWritten, // and what stood there is unchanged
    };
    const struct
    {
        const char* name;
        std::function<void(const TempTree&, const FakeDesktop&)> prepare;
        Expect expect;
    } cases[] = {
        {"missing, with its parent", [](const TempTree&, const FakeDesktop&) {}, Expect::Written},
        {"an ordinary folder with an old playlist",
            [](const TempTree& tree, const FakeDesktop&) { tree.write("home/Desktop/vantoli.m3u", kOldPlaylistText); },
            Expect::Written},
        {"a link to a folder elsewhere",
            [](const TempTree& tree, const FakeDesktop& d) {
                tree.dir("home");
                tree.dir("real desktop");
                fs::create_directory_symlink(tree.path("real desktop"), d.folder());
            },
            Expect::Written},
        {"a file where the folder should be",
            [](const TempTree& tree, const FakeDesktop&) { tree.write("home/Desktop", "a file"); },
            Expect::NothingWritten},
        {"a link to nowhere where the folder should be",
            [](const TempTree& tree, const FakeDesktop& d) {
                tree.dir("home");
                fs::create_directory_symlink(tree.path("gone"), d.folder());
            },
            Expect::NothingWritten},
        {"a FIFO where the folder should be",
            [](const TempTree& tree, const FakeDesktop& d) {
                tree.dir("home");
                ASSERT_EQ(::mkfifo(d.folder().c_str(), 0644), 0);
            },
            Expect::NothingWritten},
        {"a folder where the playlist should be",
            [](const TempTree& tree, const FakeDesktop&) { tree.dir("home/Desktop/vantoli.m3u"); },
            Expect::NothingWritten},
        {"a FIFO where the playlist should be",
            [](const TempTree& tree, const FakeDesktop& d) {
                tree.dir("home/Desktop");
                ASSERT_EQ(::mkfifo(d.playlist().c_str(), 0644), 0);
            },
            Expect::NothingWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const FakeDesktop desktop(tree);
        c.prepare(tree, desktop);
        const std::vector<std::string> before = NamesIn(desktop.folder());
        const auto oldBytes = platform::ReadFileWhole(desktop.playlist()); // never waits on a FIFO
        // A FIFO would block an open; the child's time limit turns that into a failure.
        const std::string report = RunInChild(
            [&] {
                std::string failures;
                const bool written = WritePlayList(kNewPlaylist, "vantoli");
                Check(failures, written == (c.expect == Expect::Written), "WritePlayList said the wrong thing");
                return failures;
            },
            std::chrono::seconds(20));
        EXPECT_EQ(report, "");
        if (c.expect == Expect::Written) {
            EXPECT_EQ(ReadBytes(desktop.playlist()), kNewPlaylistText);
            EXPECT_EQ(NamesIn(desktop.folder()), std::vector<std::string>{"vantoli.m3u"});
        } else {
            EXPECT_EQ(NamesIn(desktop.folder()), before);
            EXPECT_EQ(platform::ReadFileWhole(desktop.playlist()), oldBytes);
        }
    }
}

// The folder is not writable but the old file is: the file is rewritten in place. Neither is: nothing
// is written. Root writes anywhere, so the writes run as "nobody".
TEST(WriteFaults, AFolderThatCannotBeWrittenKeepsOrRewritesTheFileInPlace)
{
    const struct
    {
        const char* name;
        mode_t fileMode;
        bool written;
    } cases[] = {
        {"the file writable", 0666, true},
        {"the file read-only too", 0444, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const FakeDesktop desktop(tree);
        tree.write("home/Desktop/vantoli.m3u", kOldPlaylistText);
        tree.write("sets/set.vtl", " 0 \r\n 0 \r\n");
        for (const char* dir : {"", "home", "home/Desktop", "sets"}) {
            ASSERT_EQ(::chmod(tree.path(dir).c_str(), 0555), 0);
        }
        ASSERT_EQ(::chmod(desktop.playlist().c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(tree.path("sets/set.vtl").c_str(), c.fileMode), 0);
        const std::string set = tree.path("sets/set.vtl");
        const std::string report = RunInChild([&] {
            std::string why;
            if (!testing::DropRootRights(why)) {
                return why;
            }
            std::string failures;
            Check(failures, WritePlayList(kNewPlaylist, "vantoli") == c.written, "WritePlayList said the wrong thing");
            Check(failures, SaveSetFile(set, {"/music"}, {}) == c.written, "SaveSetFile said the wrong thing");
            return failures;
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(ReadBytes(desktop.playlist()), c.written ? kNewPlaylistText : kOldPlaylistText);
        EXPECT_EQ(ReadBytes(set), c.written ? " 1 \r\n/music\r\n 0 \r\n" : " 0 \r\n 0 \r\n");
        EXPECT_EQ(NamesIn(desktop.folder()), std::vector<std::string>{"vantoli.m3u"});
        EXPECT_EQ(NamesIn(tree.path("sets")), std::vector<std::string>{"set.vtl"});
    }
}

// A playlist or set file that its owner made read-only, in a folder they may write: the rename that
// replaces a file never asks whether the file may be written, so the writer must. Root writes any
// file, so the user is "nobody", and the files are their own.
TEST(WriteFaults, AFileItsOwnerMadeReadOnlyIsLeftAsItIs)
{
    const struct
    {
        const char* name;
        const char* listName;
        const char* setName;
    } cases[] = {
        {"the Desktop playlist and a set file", "vantoli", "set.vtl"},
        {"the session file", "mix", "session.vtl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const FakeDesktop desktop(tree);
        const std::string playlist = desktop.folder() + "/" + c.listName + ".m3u";
        const std::string set = tree.path("sets/") + c.setName;
        tree.dir("home/Desktop");
        tree.dir("sets");
        ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
        const std::string report = RunInChild([&] {
            std::string why;
            for (const char* dir : {"home", "home/Desktop", "sets"}) {
                if (::geteuid() == 0 && ::chown(tree.path(dir).c_str(), 65534, 65534) != 0) {
                    return std::string("chown failed");
                }
            }
            if (!testing::DropRootRights(why)) {
                return why;
            }
            std::string failures;
            Check(failures, WritePlayList(kOldPlaylist, c.listName), "the old playlist could not be written");
            Check(failures, SaveSetFile(set, {"/old"}, {}), "the old set could not be written");
            Check(failures, ::chmod(playlist.c_str(), 0444) == 0 && ::chmod(set.c_str(), 0444) == 0, "chmod failed");
            Check(failures, !WritePlayList(kNewPlaylist, c.listName), "a read-only playlist was replaced");
            Check(failures, !SaveSetFile(set, {"/new"}, {}), "a read-only set file was replaced");
            return failures;
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(ReadBytes(playlist), kOldPlaylistText);
        EXPECT_EQ(ReadBytes(set), " 1 \r\n/old\r\n 0 \r\n");
        EXPECT_EQ(NamesIn(desktop.folder()), std::vector<std::string>{std::string(c.listName) + ".m3u"});
        EXPECT_EQ(NamesIn(tree.path("sets")), std::vector<std::string>{c.setName});
    }
}

// The folder is not writable, so the files are rewritten in place. On a file system with no room for
// the longer new files, the room is taken before the old bytes are touched, and the old files stay;
// with room, the new files are written, and a shorter one after them leaves no tail of the longer.
TEST(WriteFaults, AnInPlaceSaveTakesItsRoomFirstAndKeepsTheOldFilesWhenThereIsNone)
{
    if (::geteuid() != 0) {
        // In a user namespace of its own the user is root over the tmpfs, and root writes any folder.
        GTEST_SKIP() << "only root can mount a tmpfs and then write it as nobody (CI runs as root)";
    }
    if (const auto& why = testing::WhyNoMounts()) {
        GTEST_SKIP() << *why;
    }
    const std::string song = "/music/a rather long folder name/and a long song title.mp3";
    const std::string folder = "/music/a rather long folder name";
    const StringList bigPlaylist(1'000, song);
    const StringList bigSet(1'000, folder);
    std::string bigPlaylistText;
    std::string bigSetList = " 1000 \r\n";
    for (int i = 0; i < 1'000; ++i) {
        bigPlaylistText += song + "\r\n";
        bigSetList += folder + "\r\n";
    }
    const struct
    {
        const char* name;
        bool full;
    } cases[] = {
        {"the file system full", true},
        {"room enough", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = onASmallDesktop([&](const FakeDesktop& desktop, const std::string& set) {
            std::string why;
            std::string failures;
            if (c.full) {
                std::ofstream filler(desktop.folder() + "/filler", std::ios::binary);
                filler << std::string(kSmallDesktopBytes, 'f'); // cut short where the file system is full
            }
            Check(failures,
                ::chmod(desktop.folder().c_str(), 0555) == 0 && ::chmod(desktop.playlist().c_str(), 0666) == 0
                    && ::chmod(set.c_str(), 0666) == 0,
                "chmod failed");
            if (!testing::DropRootRights(why)) {
                return why;
            }
            Check(failures, WritePlayList(bigPlaylist, "vantoli") == !c.full, "WritePlayList said the wrong thing");
            Check(failures, SaveSetFile(set, bigSet, bigSet) == !c.full, "SaveSetFile said the wrong thing");
            if (c.full) {
                Check(failures, ReadBytes(desktop.playlist()) == kOldPlaylistText, "the old playlist was damaged");
                Check(failures, ReadBytes(set) == " 1 \r\n/old\r\n 0 \r\n", "the old set was damaged");
            } else {
                Check(failures, ReadBytes(desktop.playlist()) == bigPlaylistText, "the new playlist is wrong");
                Check(failures, ReadBytes(set) == bigSetList + bigSetList, "the new set is wrong");
                Check(failures, WritePlayList(kNewPlaylist, "vantoli"), "the shorter playlist was not written");
                Check(failures, SaveSetFile(set, {"/new"}, {}), "the shorter set was not written");
                Check(failures, ReadBytes(desktop.playlist()) == kNewPlaylistText, "the shorter playlist is wrong");
                Check(failures, ReadBytes(set) == " 1 \r\n/new\r\n 0 \r\n", "the shorter set is wrong");
            }
            std::vector<std::string> expected = {"session.vtl", "vantoli.m3u"};
            if (c.full) {
                expected.insert(expected.begin(), "filler");
            }
            Check(failures, NamesIn(desktop.folder()) == expected, "a file was left behind");
            return failures;
        });
        EXPECT_EQ(report, "");
    }
}

// A small tmpfs on the Desktop folder, mounted in a mount namespace of the child's own.
TEST(WriteFaults, AReadOnlyOrFullFileSystemKeepsTheOldFilesAndLeavesNoTemporary)
{
    if (const auto& why = testing::WhyNoMounts()) {
        GTEST_SKIP() << *why;
    }
    const StringList bigPlaylist(20'000, "/music/a rather long folder name/and a long song title.mp3");
    const StringList bigSet(20'000, "/music/a rather long folder name");
    const struct
    {
        const char* name;
        bool readOnly;
        std::size_t fillerBytes; // of the 256 KiB, after the old files
    } cases[] = {
        {"read-only", true, 0},
        {"full, and the new files larger than the whole file system", false, 0},
        {"full up to the last few bytes", false, kSmallDesktopBytes - 3 * 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = onASmallDesktop([&](const FakeDesktop& desktop, const std::string& set) {
            std::string why;
            std::string failures;
            if (c.fillerBytes != 0) {
                std::ofstream filler(desktop.folder() + "/filler", std::ios::binary);
                filler << std::string(c.fillerBytes, 'f');
            }
            if (c.readOnly && !testing::RemountReadOnly(desktop.folder(), why)) {
                return why;
            }
            Check(failures, !WritePlayList(bigPlaylist, "vantoli"), "a playlist was written that cannot fit");
            Check(failures, !SaveSetFile(set, bigSet, bigSet), "a set was written that cannot fit");
            Check(failures, ReadBytes(desktop.playlist()) == kOldPlaylistText, "the old playlist was damaged");
            Check(failures, ReadBytes(set) == " 1 \r\n/old\r\n 0 \r\n", "the old set was damaged");
            std::vector<std::string> expected = {"session.vtl", "vantoli.m3u"};
            if (c.fillerBytes != 0) {
                expected.insert(expected.begin(), "filler");
            }
            Check(failures, NamesIn(desktop.folder()) == expected, "a temporary file was left behind");
            return failures;
        });
        EXPECT_EQ(report, "");
    }
}

} // namespace
} // namespace vantoli
