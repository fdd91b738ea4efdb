#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempTree;

// Points the current user's Desktop folder at a fixture folder.
struct FakeHome
{
    TempTree tree;
    ScopedEnv home{"HOME", tree.path("home")};
    ScopedEnv config{"XDG_CONFIG_HOME", tree.path("config")};
    std::string desktop = tree.path("home") + "/Desktop";
};

TEST(PlaylistFile, WritesOneLinePerEntryWithCrLfAndNothingElse)
{
    EXPECT_EQ(PlaylistPath("C:\\WINDOWS\\Desktop", "vantoli"), "C:\\WINDOWS\\Desktop/vantoli.m3u");
    FakeHome fake;
    const std::string latin1 = "/music/caf\xe9.mp3";
    ASSERT_TRUE(WritePlayList({"/music/a b.mp3", latin1, "/music/c.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(fake.desktop + "/vantoli.m3u"),
        "/music/a b.mp3\r\n" + latin1 + "\r\n/music/c.mp3\r\n"); // the Desktop folder was created
}

TEST(PlaylistFile, ReplacesAnExistingFileAndWritesAnEmptyPlaylistAsZeroBytes)
{
    FakeHome fake;
    ASSERT_TRUE(WritePlayList({"/a.mp3", "/b.mp3"}, "mix"));
    ASSERT_TRUE(WritePlayList({}, "mix"));
    EXPECT_EQ(ReadBytes(fake.desktop + "/mix.m3u"), "");
    ASSERT_TRUE(WritePlayList({"/c.mp3"}, "mix"));
    EXPECT_EQ(ReadBytes(fake.desktop + "/mix.m3u"), "/c.mp3\r\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fake.desktop)) {
        ++files;
    }
    EXPECT_EQ(files, 1U); // no temporary file left beside it
}

TEST(PlaylistFile, FollowsTheUserDirsDesktopAndWritesNothingWhereNoFolderCanBe)
{
    FakeHome fake;
    fake.tree.write(
        "config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_TRUE(WritePlayList({"/a.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(fake.tree.path("home/Schreibtisch/vantoli.m3u")), "/a.mp3\r\n");

    fake.tree.write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + fake.tree.path("plain-file") + "\"\n");
    fake.tree.write("plain-file", "not a folder");
    EXPECT_FALSE(WritePlayList({"/a.mp3"}, "vantoli"));
    EXPECT_EQ(ReadBytes(fake.tree.path("plain-file")), "not a folder");
}

// The list-name rule runs when ListName loses the focus; a name typed while a walk runs may reach the
// writer without it. The writer itself then writes nothing, here or anywhere else.
TEST(PlaylistFile, WritesNothingUnderANameTheListNameRuleRefuses)
{
    const char* const names[] = {"", ".", "..", "../escaped", "../../escaped", "a/b", "a\\b", "mix.m3u", "a\nb", "a\rb",
        "\x1b[31mred", "tab\there", "del\x7f"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        FakeHome fake;
        fake.tree.dir("home/Desktop");
        EXPECT_FALSE(WritePlayList({"/a.mp3"}, name));
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fake.tree.root())) {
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
        FakeHome fake;
        const std::string name(length, 'n');
        ASSERT_TRUE(WritePlayList({"/a.mp3"}, name));
        EXPECT_EQ(ReadBytes(fake.desktop + "/" + name + ".m3u"), "/a.mp3\r\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fake.desktop), {}), 1);
    }
}

TEST(ListName, RefusesExtensionsPathPartsAndControlCharactersAndResetsEmptyNames)
{
    const struct
    {
        const char* name;
        ListNameVerdict verdict;
    } cases[] = {
        {"vantoli", ListNameVerdict::Keep},
        {"   ", ListNameVerdict::Keep},
        {"Road Trip 2026", ListNameVerdict::Keep},
        {"", ListNameVerdict::ResetSilently},
        {"mix.m3u", ListNameVerdict::RefuseAndReset},
        {".hidden", ListNameVerdict::RefuseAndReset},
        {"trailing.", ListNameVerdict::RefuseAndReset},
        {"a\\b", ListNameVerdict::RefuseAndReset},
        {"../../etc/evil", ListNameVerdict::RefuseAndReset},
        {"a/b", ListNameVerdict::RefuseAndReset},
        {"a.b\\c", ListNameVerdict::RefuseAndReset},
        {"caf\xc3\xa9 \xe9", ListNameVerdict::Keep}, // bytes from 0x80 up are letters of some encoding
        {"~!@#$%^&*()_+{}|:<>?", ListNameVerdict::Keep},
        {"a\nb", ListNameVerdict::RefuseAndReset},
        {"a\rb", ListNameVerdict::RefuseAndReset},
        {"tab\there", ListNameVerdict::RefuseAndReset},
        {"\x1b[31mred", ListNameVerdict::RefuseAndReset},
        {"\x01", ListNameVerdict::RefuseAndReset},
        {"\x1f", ListNameVerdict::RefuseAndReset},
        {"del\x7f", ListNameVerdict::RefuseAndReset},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckListName(c.name), c.verdict) << '"' << c.name << '"';
    }
    EXPECT_STREQ(kInvalidListNamePrompt, "Invalid ListName\r\ndo not include path or extension");
}

} // namespace
} // namespace vantoli
