/*
 * Checks how the browser model numbers its entries and rows, and what a failed open leaves behind.
 * The first two tests open real directories in a temporary tree; the last uses a made-up lister,
 * so its rows do not depend on the disk. Entries below zero count back through the ancestors from
 * the open directory, and entries from zero up are its subdirectories. Rows put both groups in one
 * list from the top.
 */
#include "app/browser_model.h"
#include "platform/directory_list.h"
#include "platform/path_rules.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace vantoli
{
namespace
{

using testing::TempTree;

TEST(BrowserModel, ListsAncestorsAndSubdirectoriesAsEntries)
{
    TempTree tree;
    tree.dir("m/rock");
    tree.dir("m/Blues");
    tree.dir("m/jazz/bebop");
    tree.file("m/song.mp3");
    platform::SystemDirLister lister;
    BrowserModel dirs(lister);
    // Opened with a trailing separator, which path() must not keep.
    ASSERT_TRUE(dirs.open(tree.path("m") + platform::kPathSeparator));
    EXPECT_EQ(dirs.path(), tree.path("m"));
    EXPECT_EQ(dirs.ancestors(), platform::AncestorChain(tree.path("m")));
    // Neither the file song.mp3 nor the nested bebop may appear: only direct subdirectories count.
    EXPECT_EQ(dirs.subdirs(), (StringList{tree.path("m/Blues"), tree.path("m/jazz"), tree.path("m/rock")}));

    const int ancestors = static_cast<int>(dirs.ancestors().size());
    EXPECT_EQ(dirs.entry(-1), tree.path("m"));
    for (int k = 1; k <= ancestors; ++k) {
        // Entry -1 is the last ancestor, the open directory itself, and entry -ancestors is the
        // root. One step past either end gives an empty string.
        EXPECT_EQ(dirs.entry(-k), dirs.ancestors()[static_cast<std::size_t>(ancestors - k)]);
    }
    EXPECT_EQ(dirs.entry(-ancestors - 1), "");
    EXPECT_EQ(dirs.entry(0), tree.path("m/Blues"));
    EXPECT_EQ(dirs.entry(2), tree.path("m/rock"));
    EXPECT_EQ(dirs.entry(3), "");
}

TEST(BrowserModel, ADirectoryThatCannotBeOpenedChangesNothing)
{
    TempTree tree;
    tree.dir("m/rock");
    tree.file("m/song.mp3");
    platform::SystemDirLister lister;
    BrowserModel dirs(lister);
    EXPECT_TRUE(dirs.path().empty());
    EXPECT_EQ(dirs.rowCount(), 0U);
    // A failed first open must leave the model as empty as it started.
    EXPECT_FALSE(dirs.open(tree.path("gone")));
    EXPECT_TRUE(dirs.path().empty());
    ASSERT_TRUE(dirs.open(tree.path("m")));
    // Three ways to fail: a missing name, a file, and a missing directory below an existing one.
    // After each, the earlier directory and its list must still be there.
    for (const char* bad : {"gone", "m/song.mp3", "m/rock/deeper"}) {
        EXPECT_FALSE(dirs.open(tree.path(bad))) << bad;
        EXPECT_EQ(dirs.path(), tree.path("m"));
        EXPECT_EQ(dirs.subdirs(), StringList{tree.path("m/rock")});
    }
}

// A lister of a made-up tree: every directory holds "Rock" and "jazz", so the rows can be worked out
// from the path alone.
class TwoSubdirsLister : public platform::DirLister
{
public:
    // Ignores the path and succeeds, so any directory can be opened. The names come in an order
    // that ignores case; sorting by bytes would put "Rock" before "jazz".
    bool List(const std::string&, std::string_view, platform::DirListing& out) override
    {
        out.clear();
        out.addSubdir("jazz");
        out.addSubdir("Rock");
        return true;
    }
};

// The ancestors from the root down, one step deeper each with open folders, the open directory
// highlighted; then its subdirectories one step below it, closed.
TEST(BrowserModel, RowsShowTheTreeDownToTheOpenDirectory)
{
    TwoSubdirsLister lister;
    BrowserModel dirs(lister);
#ifdef _WIN32
    ASSERT_TRUE(dirs.open("D:\\Music\\Live"));
    const std::string root = "D:\\";
#else
    ASSERT_TRUE(dirs.open("/Music/Live"));
    const std::string root = "/";
#endif
    const struct
    {
        std::string shown;
        int level;
        bool openFolder;
    } expected[] = {
        {root, 0, true},
        {"Music", 1, true},
        {"Live", 2, true},
        {"jazz", 3, false},
        {"Rock", 3, false},
    };
    // Three ancestors and two subdirectories make five rows.
    ASSERT_EQ(dirs.rowCount(), std::size(expected));
    for (int row = 0; row < static_cast<int>(std::size(expected)); ++row) {
        const BrowserRow shown = dirs.row(row);
        EXPECT_EQ(shown.shown, expected[row].shown) << row;
        EXPECT_EQ(shown.level, expected[row].level) << row;
        EXPECT_EQ(shown.openFolder, expected[row].openFolder) << row;
    }
    EXPECT_EQ(dirs.openRow(), 2);
    // The nearest rows outside 0 .. 4 must give a blank row, not an error.
    for (const int outside : {-1, 5}) {
        const BrowserRow none = dirs.row(outside);
        EXPECT_EQ(none.shown, "");
        EXPECT_EQ(none.level, 0);
        EXPECT_FALSE(none.openFolder);
    }
    // Rows 0 .. 4 show entries -3 .. 1; no row highlighted stands for the open directory.
    const struct
    {
        int row;
        int entry;
    } entries[] = {{0, -3}, {2, -1}, {3, 0}, {4, 1}, {-1, -1}};
    // With three ancestors the entry is the row minus 3: row 0 gives -3 and row 4 gives 1. Row -1
    // is the exception and gives -1, not -4.
    for (const auto& e : entries) {
        EXPECT_EQ(dirs.entryOfRow(e.row), e.entry) << e.row;
    }
    EXPECT_EQ(kBrowserIndentTwips, 120);
}

} // namespace
} // namespace vantoli
