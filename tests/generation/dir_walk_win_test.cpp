// The walk on Windows paths: drive letters, "\" separators, drive roots, letter case in names and
// the hidden and system attributes. ctest maps the drive X: to a folder of drive C: and names that
// folder in VANTOLI_DRIVE_X.
#include "generation/dir_walk.h"
#include "support/string_lists.h"
#include "support/walk.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vantoli
{
namespace
{

namespace fs = std::filesystem;

// The folder that X: shows, empty at the start of each test and removed at its end.
class DriveX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("VANTOLI_DRIVE_X");
        ASSERT_NE(folder, nullptr) << "VANTOLI_DRIVE_X must name the folder that X: is mapped to (ctest does this)";
        m_folder = folder;
        std::error_code error;
        fs::remove_all(m_folder, error);
        fs::create_directories(m_folder);
        ASSERT_NE(GetFileAttributesA("X:\\"), INVALID_FILE_ATTRIBUTES) << "X: is not mapped to " << m_folder;
    }

    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    // Makes the file X:\<relative> with its folders; returns its path.
    static std::string file(const std::string& relative)
    {
        const std::string path = "X:\\" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "ID3";
        return path;
    }

    // Gives the entry the attributes and reads them back: wine keeps them in an extended attribute,
    // which a file system without user xattrs would drop.
    static void mark(const std::string& path, DWORD attributes)
    {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
        ASSERT_EQ(GetFileAttributesA(path.c_str()) & attributes, attributes) << path << " lost its attributes";
    }

    static testing::WalkOutcome walk(const std::string& searchDir, const StringList& excludeDirs = {})
    {
        const testing::WalkOutcome outcome = testing::Walk({searchDir}, excludeDirs);
        EXPECT_TRUE(outcome.completed);
        return outcome;
    }

    std::string m_folder;
};

TEST_F(DriveX, EntriesHaveSingleSeparatorsAtEveryDepthAndAtTheDriveRoot)
{
    file("Music\\Rock\\name.mp3");
    file("Music\\top.mp3");
    file("root.mp3");
    const StringList music = {"X:\\Music\\Rock\\name.mp3", "X:\\Music\\top.mp3"};
    EXPECT_EQ(walk("X:\\Music").pool, music);
    EXPECT_EQ(walk("X:\\Music\\").pool, music);

    const testing::WalkOutcome root = walk("X:\\");
    EXPECT_EQ(root.pool, (StringList{"X:\\Music\\Rock\\name.mp3", "X:\\Music\\top.mp3", "X:\\root.mp3"}));
    EXPECT_EQ(root.directories, 3);
}

TEST_F(DriveX, ExcludesByExactTextOnly)
{
    file("Music\\keep.mp3");
    file("Music\\Old\\gone.mp3");
    file("Music\\Old\\Deeper\\gone too.mp3");
    const StringList everything
        = {"X:\\Music\\Old\\Deeper\\gone too.mp3", "X:\\Music\\Old\\gone.mp3", "X:\\Music\\keep.mp3"};
    const struct
    {
        StringList exclude;
        StringList pool;
        int directories;
    } cases[] = {
        {{"X:\\Music\\Old"}, {"X:\\Music\\keep.mp3"}, 2},
        {{"X:\\"}, {}, 0},
        {{"x:\\music\\old", "X:\\Music\\Old\\", "X:/Music/Old", "X:\\Music\\Ol"}, everything, 4},
    };
    for (const auto& c : cases) {
        const testing::WalkOutcome result = walk("X:\\", c.exclude);
        EXPECT_EQ(result.pool, c.pool) << c.exclude.front();
        EXPECT_EQ(result.directories, c.directories) << c.exclude.front();
    }
}

TEST_F(DriveX, MatchesTheExtensionInAnyCaseButNotThroughShortNames)
{
    file("m\\A.MP3");
    file("m\\b.Mp3");
    file("m\\song.mp3x"); // its short name SONG~1.MP3 would match "*.mp3"
    file("m\\notes.txt");
    const StringList found = testing::Sorted(walk("X:\\m").pool);
    EXPECT_EQ(found, (StringList{"X:\\m\\A.MP3", "X:\\m\\b.Mp3"}));
}

TEST_F(DriveX, LeavesHiddenAndSystemEntriesOut)
{
    file("m\\plain.mp3");
    const std::string readOnly = file("m\\read only.mp3");
    mark(readOnly, FILE_ATTRIBUTE_READONLY);
    mark(file("m\\hidden.mp3"), FILE_ATTRIBUTE_HIDDEN);
    mark(file("m\\system.mp3"), FILE_ATTRIBUTE_SYSTEM);
    file("m\\Hidden Folder\\inside.mp3");
    mark("X:\\m\\Hidden Folder", FILE_ATTRIBUTE_HIDDEN);
    file("m\\System Volume Information\\inside.mp3");
    mark("X:\\m\\System Volume Information", FILE_ATTRIBUTE_SYSTEM);
    mark(file("m\\.hidden dot.mp3"), FILE_ATTRIBUTE_HIDDEN);

    const testing::WalkOutcome result = walk("X:\\m");
    const StringList found = testing::Sorted(result.pool);
    EXPECT_EQ(found, (StringList{"X:\\m\\plain.mp3", "X:\\m\\read only.mp3"}));
    EXPECT_EQ(result.directories, 1); // no hidden or system folder is entered
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows hides no name for its leading dot, as Linux does: only the attributes count. Wine hides
// such names unless its prefix says ShowDotFiles (the wine test stage sets it).
TEST_F(DriveX, ListsNamesStartingWithADotAndWalksSuchFolders)
{
    const std::string intro = file("m\\.intro.mp3");
    ASSERT_EQ(GetFileAttributesA(intro.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U)
        << "wine hides names starting with a dot: HKCU\\Software\\Wine ShowDotFiles must be Y";
    file("m\\.old\\inside.mp3");
    file("m\\._plain.mp3");
    file("m\\..two dots.mp3");
    file("m\\.old\\.deeper\\.mp3");

    const testing::WalkOutcome result = walk("X:\\m");
    const StringList found = testing::Sorted(result.pool);
    EXPECT_EQ(found,
        (StringList{"X:\\m\\..two dots.mp3", "X:\\m\\._plain.mp3", "X:\\m\\.intro.mp3", "X:\\m\\.old\\.deeper\\.mp3",
            "X:\\m\\.old\\inside.mp3"}));
    EXPECT_EQ(result.directories, 3); // m, .old and .deeper: never "." or ".." again
}

TEST_F(DriveX, TellsADirectoryReachedByTwoPathsByItsVolumeAndIndex)
{
    fs::create_directories("X:\\Music\\Rock");
    fs::create_directories("X:\\Other");
    platform::SystemDirLister lister;
    platform::DirListing viaDrive;
    platform::DirListing viaFolder;
    platform::DirListing other;
    ASSERT_TRUE(lister.List("X:\\Music", "*.mp3", viaDrive));
    ASSERT_TRUE(lister.List(m_folder + "\\Music", "*.mp3", viaFolder));
    ASSERT_TRUE(lister.List("X:\\Other", "*.mp3", other));
    EXPECT_EQ(viaDrive.id, viaFolder.id);
    EXPECT_NE(viaDrive.id, other.id);
    ASSERT_EQ(viaDrive.subdirs.size(), 1U);
    EXPECT_EQ(viaDrive.name(viaDrive.subdirs[0]), "Rock");
}

TEST_F(DriveX, TheEmptyPrefixListsTheRootOfTheCurrentDrive)
{
    file("Music\\top.mp3");
    file("root.mp3");
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0U);
    ASSERT_TRUE(SetCurrentDirectoryA("X:\\Music"));
    platform::SystemDirLister lister;
    platform::DirListing listing;
    const bool listed = lister.List("", "*.mp3", listing);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listing.subdirs.size(), 1U);
    EXPECT_EQ(listing.name(listing.subdirs[0]), "Music");
    ASSERT_EQ(listing.files.size(), 1U);
    EXPECT_EQ(listing.name(listing.files[0]), "root.mp3");
}

TEST_F(DriveX, AFolderOrDriveThatIsNotThereCountsOnceAndGivesNothing)
{
    for (const char* missing : {"X:\\Nowhere", "Q:\\", "Q:\\Music"}) {
        const testing::WalkOutcome result = walk(missing);
        EXPECT_EQ(result.pool, StringList{}) << missing;
        EXPECT_EQ(result.directories, 1) << missing;
    }
}

} // namespace
} // namespace vantoli
