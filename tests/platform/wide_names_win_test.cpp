// Names the ANSI code page cannot hold, on Windows: what is listed is named exactly by every line of
// the playlist and every entry of a set file, which hold the ANSI code page (1252 under wine); a name
// it cannot hold is left out, never written as "?" or as a look-alike letter naming another file.
#include "generation/dir_walk.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "platform/directory_list.h"
#include "sets/set_file.h"
#include "support/playlist_lines.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

// The names in UTF-16, and the same names as the core keeps them (UTF-8).
constexpr const wchar_t* kNames[]
    = {L"\u65e5\u672c", L"\u0141\u00f3d\u017a", L"\uff46\uff55\uff4c\uff4c", L"full", L"caf\u00e9"};
constexpr char kCafe[] = "caf\xc3\xa9";

std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// A file holding its own name in UTF-8, so that whichever call opens it tells which file it is.
void makeFile(const std::wstring& path)
{
    const HANDLE file
        = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string content(static_cast<std::size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, content.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// What the ANSI call, as a player reading the playlist in that code page uses, opens by that name.
std::string contentByAnsiName(const std::string& ansi)
{
    const HANDLE file = CreateFileA(
        ansi.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(nothing)";
    }
    char buffer[512];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

// Each name as a file "<name>.mp3" and as a folder holding "in.mp3", in <tree>\lib.
class OddNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 1252U);
        m_lib = m_tree.dir("lib");
        for (const wchar_t* name : kNames) {
            makeFile(wide(m_lib) + L"\\" + name + L".mp3");
            ASSERT_TRUE(CreateDirectoryW((wide(m_lib) + L"\\" + name).c_str(), nullptr));
            makeFile(wide(m_lib) + L"\\" + name + L"\\in.mp3");
        }
    }

    TempTree m_tree;
    std::string m_lib;
};

TEST_F(OddNames, ThePlaylistNamesEveryListedFileInTheCodePageAndLeavesTheOthersOut)
{
    CandidatePool pool;
    WalkCallbacks observer([] {}, [] { return true; });
    platform::SystemDirLister lister;
    DirWalker walker({}, pool, observer, lister);
    ASSERT_TRUE(walker.DirWalk(kMp3Pattern, m_lib));
    StringList drawn;
    for (std::size_t i = 0; i < pool.count(); ++i) {
        drawn.emplace_back(pool.item(i));
    }
    const StringList listed = testing::Sorted(drawn);
    const std::string cafe = m_lib + "\\" + kCafe;
    EXPECT_EQ(listed, (StringList{cafe + ".mp3", cafe + "\\in.mp3", m_lib + "\\full.mp3", m_lib + "\\full\\in.mp3"}));

    const std::string ansiCafe = m_lib + "\\caf\xe9";
    const std::optional<StringList> lines = testing::PlaylistLines(PlaylistText(listed));
    ASSERT_TRUE(lines);
    EXPECT_EQ(
        *lines, (StringList{ansiCafe + ".mp3", ansiCafe + "\\in.mp3", m_lib + "\\full.mp3", m_lib + "\\full\\in.mp3"}));
    for (std::size_t i = 0; i < lines->size(); ++i) {
        EXPECT_EQ(contentByAnsiName((*lines)[i]), listed[i]);
    }
}

TEST_F(OddNames, ASetFileNamesEveryFolderTheBrowserOffersAndOldSetFilesLoad)
{
    platform::SystemDirLister lister;
    platform::DirListing browsed;
    const std::optional<StringList> offered = platform::SubdirectoriesByName(lister, m_lib, browsed);
    const std::string cafe = m_lib + "\\" + kCafe;
    ASSERT_EQ(offered, (StringList{cafe, m_lib + "\\full"}));

    const std::string setPath = m_tree.path("names.vtl");
    ASSERT_TRUE(SaveSetFile(setPath, *offered, {cafe}));
    const std::string ansiCafe = m_lib + "\\caf\xe9";
    EXPECT_EQ(ReadBytes(setPath), " 2 \r\n" + ansiCafe + "\r\n" + m_lib + "\\full\r\n 1 \r\n" + ansiCafe + "\r\n");
    // Each entry, read by the ANSI call as the program always read it, is the very folder listed.
    EXPECT_EQ(contentByAnsiName(ansiCafe + "\\in.mp3"), cafe + "\\in.mp3");

    StringList search;
    StringList exclude;
    ASSERT_EQ(LoadSetFile(setPath, search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, *offered);
    EXPECT_EQ(exclude, StringList{cafe});

    // A set file as the 8-bit calls wrote it: its entry opens as the folder it named.
    const std::string old = m_tree.write("old.vtl", " 1 \r\n" + ansiCafe + "\r\n 0 \r\n");
    ASSERT_EQ(LoadSetFile(old, search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, StringList{cafe});
    platform::DirListing listing;
    ASSERT_TRUE(lister.List(search.front(), kMp3Pattern, listing));
    ASSERT_EQ(listing.files.size(), 1U);
    EXPECT_EQ(listing.name(listing.files[0]), "in.mp3");
}

TEST_F(OddNames, AnEntryTheCodePageCannotHoldIsNeverSavedOrListed)
{
    const std::string setPath = m_tree.write("kept.vtl", "old");
    const std::string polish = m_lib
        + "\\\xc5\x81\xc3\xb3"
          "d\xc5\xba";
    EXPECT_FALSE(SaveSetFile(setPath, {m_lib + "\\full", polish}, {}));
    EXPECT_FALSE(SaveSetFile(setPath, {}, {m_lib + "\\\xef\xbd\x86\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c"}));
    EXPECT_EQ(ReadBytes(setPath), "old");

    // Given as a search directory (the companion's command line takes any text), it gives nothing.
    platform::SystemDirLister lister;
    platform::DirListing listing;
    EXPECT_FALSE(lister.List(polish, kMp3Pattern, listing));
    EXPECT_TRUE(lister.List(m_lib + "\\full", kMp3Pattern, listing));
}

} // namespace
} // namespace vantoli
