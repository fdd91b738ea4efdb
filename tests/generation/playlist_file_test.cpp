#include "generation/playlist_file.h"
#include "support/fake_desktop.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantoli
{
namespace
{

using testing::FakeDesktop;
using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

TEST(PlaylistFile, WritesOneLinePerEntryWithCrLfAndNothingElse)
{
    EXPECT_EQ(PlaylistPath("C:\\WINDOWS\\Desktop", "vantoli"), "C:\\WINDOWS\\Desktop/vantoli.m3u");
    TempTree tree;
    const FakeDesktop desktop(tree);
    const std::string latin1 = "/music/caf\xe9.mp3";
    ASSERT_TRUE(WritePlayList({"/music/a b.mp3", latin1, "/music/c.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(desktop.playlist()),
        "/music/a b.mp3\r\n" + latin1 + "\r\n/music/c.mp3\r\n"); // the Desktop folder was created
}

// A line of the companion's m3u is the window's line with its own line end.
TEST(PlaylistFile, ALineIsTheEntrysBytesAndTheLineEndAsked)
{
    std::string text = "#";
    EXPECT_TRUE(AppendPlaylistLine(text, "/music/caf\xe9.mp3"));
    EXPECT_TRUE(AppendPlaylistLine(text, "/music/b.mp3", "\n"));
    EXPECT_TRUE(AppendPlaylistLine(text, "", "\n"));
    EXPECT_EQ(text, "#/music/caf\xe9.mp3\r\n/music/b.mp3\n\n");
    EXPECT_EQ(PlaylistText({"/a.mp3", "/b.mp3"}), "/a.mp3\r\n/b.mp3\r\n");
    EXPECT_EQ(PlaylistText({}), "");
}

TEST(PlaylistFile, ReplacesAnExistingFileAndWritesAnEmptyPlaylistAsZeroBytes)
{
    TempTree tree;
    const FakeDesktop desktop(tree);
    ASSERT_TRUE(WritePlayList({"/a.mp3", "/b.mp3"}, "mix"));
    ASSERT_TRUE(WritePlayList({}, "mix"));
    EXPECT_EQ(ReadBytes(desktop.playlist("mix")), "");
    ASSERT_TRUE(WritePlayList({"/c.mp3"}, "mix"));
    EXPECT_EQ(ReadBytes(desktop.playlist("mix")), "/c.mp3\r\n");
    EXPECT_EQ(NamesIn(desktop.folder()).size(), 1U); // no temporary file left beside it
}

TEST(PlaylistFile, FollowsTheUserDirsDesktopAndWritesNothingWhereNoFolderCanBe)
{
    TempTree tree;
    const FakeDesktop desktop(tree);
    tree.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_TRUE(WritePlayList({"/a.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(tree.path("home/Schreibtisch/vantoli.m3u")), "/a.mp3\r\n");

    tree.write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + tree.path("plain-file") + "\"\n");
    tree.write("plain-file", "not a folder");
    EXPECT_FALSE(WritePlayList({"/a.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(tree.path("plain-file")), "not a folder");
}

// The list-name rule runs when ListName loses the focus; a name typed while a walk runs may reach the
// writer without it. The writer itself then writes nothing, here or anywhere else.
TEST(PlaylistFile, WritesNothingUnderANameTheListNameRuleRefuses)
{
    const char* const names[] = {"", ".", "..", "../escaped", "../../escaped", "a/b", "a\\b", "mix.m3u", "a\nb", "a\rb",
        "\x1b[31mred", "tab\there", "del\x7f"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempTree tree;
        const FakeDesktop desktop(tree);
        tree.dir("home/Desktop");
        EXPECT_FALSE(WritePlayList({"/a.mp3"}, name));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
            if (!entry.is_directory()) {
                files.push_back(entry.path().string());
            }
        }
        EXPECT_EQ(files, std::vector<std::string>{});
    }
}

// The hidden temporary name beside the playlist must fit the file system's 255 bytes wherever the
// playlist's own name does: 251 bytes and ".m3u" are the longest.
TEST(PlaylistFile, WritesUnderTheLongestNamesTheFileSystemTakes)
{
    for (const std::size_t length : {234U, 251U}) {
        SCOPED_TRACE(length);
        TempTree tree;
        const FakeDesktop desktop(tree);
        const std::string name(length, 'n');
        ASSERT_TRUE(WritePlayList({"/a.mp3"}, name));
        EXPECT_EQ(ReadBytes(desktop.playlist(name)), "/a.mp3\r\n");
        EXPECT_EQ(NamesIn(desktop.folder()).size(), 1U);
    }
}

} // namespace
} // namespace vantoli
