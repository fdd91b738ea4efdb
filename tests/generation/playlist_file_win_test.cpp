// The playlist file in the Desktop folder that the registry names, on Windows paths.
#include "generation/playlist_file.h"
#include "platform/reg_access.h"
#include "support/temp_tree.h"
#include "support/unique_name.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace vantoli
{
namespace
{

using testing::ReadBytes;

// A list name of the test's own, so that nothing of the user's on the Desktop is touched; the
// playlist is removed afterwards.
class DesktopPlaylist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_name = testing::UniqueName("vantoli-test-");
        m_desktop = RegAccess::ReadRegValue(
            RegAccess::CurrentUserKey(), RegAccess::kShellFoldersKey, RegAccess::kDesktopValue);
        ASSERT_NE(m_desktop, RegAccess::kNotFound);
        m_playlist = m_desktop + "\\" + m_name + ".m3u";
    }

    void TearDown() override { std::remove(m_playlist.c_str()); }

    // The Desktop's entries whose names contain the list name: the playlist and any temporary file.
    std::size_t entriesNamedAfterTheList() const
    {
        const std::vector<std::string> names = testing::NamesIn(m_desktop);
        return static_cast<std::size_t>(std::ranges::count_if(
            names, [this](const std::string& name) { return name.find(m_name) != std::string::npos; }));
    }

    std::string m_name;
    std::string m_desktop;
    std::string m_playlist;
};

TEST_F(DesktopPlaylist, WritesOneLinePerEntryWithCrLfIntoTheRegistrysDesktopFolder)
{
    EXPECT_EQ(PlaylistPath(m_desktop, m_name), m_desktop + "/" + m_name + ".m3u");
    // The core's UTF-8 goes into the file in the ANSI code page (1252 under wine), byte for byte.
    ASSERT_EQ(GetACP(), 1252U);
    ASSERT_TRUE(WritePlayList({"D:\\Music\\Rock\\a b.mp3", "D:\\Musik\\Caf\xc3\xa9.mp3", "X:\\c.mp3"}, m_name));
    EXPECT_EQ(ReadBytes(m_playlist), "D:\\Music\\Rock\\a b.mp3\r\nD:\\Musik\\Caf\xe9.mp3\r\nX:\\c.mp3\r\n");
}

// No walk lists such a path; should one reach the playlist, it is left out rather than written as
// another file's name.
TEST_F(DesktopPlaylist, LeavesOutAnEntryTheCodePageCannotHold)
{
    ASSERT_TRUE(WritePlayList({"D:\\\xc5\x81\xc3\xb3"
                               "d\xc5\xba.mp3",
                                  "D:\\\xef\xbd\x86ull.mp3", "D:\\full.mp3"},
        m_name));
    EXPECT_EQ(ReadBytes(m_playlist), "D:\\full.mp3\r\n");
}

TEST(PlaylistLine, IsTheCodePagesBytesOrNothing)
{
    std::string text = "#";
    EXPECT_TRUE(AppendPlaylistLine(text, "D:\\Musik\\Caf\xc3\xa9.mp3", "\n"));
    EXPECT_FALSE(AppendPlaylistLine(text,
        "D:\\\xc5\x81\xc3\xb3"
        "d\xc5\xba.mp3"));
    EXPECT_EQ(text, "#D:\\Musik\\Caf\xe9.mp3\n");
}

TEST_F(DesktopPlaylist, ReplacesTheFileWholeAndWritesAnEmptyPlaylistAsZeroBytes)
{
    ASSERT_TRUE(WritePlayList({"D:\\a.mp3", "D:\\b.mp3"}, m_name));
    ASSERT_TRUE(WritePlayList({}, m_name));
    EXPECT_EQ(ReadBytes(m_playlist), "");
    ASSERT_TRUE(WritePlayList({"D:\\c.mp3"}, m_name));
    EXPECT_EQ(ReadBytes(m_playlist), "D:\\c.mp3\r\n");
    EXPECT_EQ(entriesNamedAfterTheList(), 1U); // no temporary file left beside it
}

} // namespace
} // namespace vantoli
