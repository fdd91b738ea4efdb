// The playlist file in the Desktop folder that the registry names, on Windows paths.
#include "generation/playlist_file.h"
#include "platform/reg_access.h"
#include "support/temp_tree.h"
#include "support/unique_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
        std::size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_desktop)) {
            entries
                += entry.path().filename().string().find(m_name) != std::string::npos ? std::size_t{1} : std::size_t{0};
        }
        return entries;
    }

    std::string m_name;
    std::string m_desktop;
    std::string m_playlist;
};

TEST_F(DesktopPlaylist, WritesOneLinePerEntryWithCrLfIntoTheRegistrysDesktopFolder)
{
    EXPECT_EQ(PlaylistPath(m_desktop, m_name), m_desktop + "/" + m_name + ".m3u");
    const std::string ansi = "D:\\Musik\\Caf\xe9.mp3"; // a name in the ANSI code page, byte for byte
    ASSERT_TRUE(WritePlayList({"D:\\Music\\Rock\\a b.mp3", ansi, "X:\\c.mp3"}, m_name));
    EXPECT_EQ(ReadBytes(m_playlist), "D:\\Music\\Rock\\a b.mp3\r\n" + ansi + "\r\nX:\\c.mp3\r\n");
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
