/*
 * Runs Form1Rules against a scripted front end and a temporary home, and checks what the rules
 * show, ask and write. RulesFixture builds the tree, the fake Desktop and the rules; a test then
 * calls the click handlers as a window would and compares the directory set the rules hold, the
 * records of FakeFrontEnd and the bytes of the files. Captions, pump passes, playlists and totals
 * go into one list, so their order can be checked as well as their content. The hook in the event
 * pump lets a test act in the middle of a run.
 */
#include "app/form1_rules.h"
#include "generation/playlist_file.h"
#include "platform/path_rules.h"
#include "platform/random_source.h"
#include "support/fake_desktop.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

// Records what the rules show, answers their dialogs, and runs a hook at each pass of the event pump.
class FakeFrontEnd : public FrontEnd
{
public:
    std::optional<std::string> askForSetFile(const SetFileDialog& dialog) override
    {
        // Kept before the answer is given, so a cancelled dialog is counted too.
        dialogs.push_back(dialog);
        return nextFile;
    }
    void showMessage(std::string_view title, std::string_view prompt) override
    {
        // Title and prompt are joined by a bar, so that one string comparison checks both.
        messages.push_back(std::string(title) + "|" + std::string(prompt));
    }
    bool pumpEvents() override
    {
        // Stands in the same list as the captions, which shows where in a run the pump was called.
        events.emplace_back("pump");
        // Without a hook the answer is true. A hook runs inside the rules' own walk, so it can
        // call back into them while a pick is under way.
        return !onPump || onPump();
    }
    void showPickEmCaption(std::string_view caption) override { events.emplace_back(caption); }
    void showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList) override
    {
        // Overwrites what was there: the two shown fields hold the last state sent to the window,
        // not a history.
        shownSet = {searchDirList.items(), excludeDirList.items()};
        shownSelection = {searchDirList.selected(), excludeDirList.selected()};
    }
    void showPlaylist(const StringList& playlist) override
    {
        // The number of entries is enough here, as their order depends on the draw.
        events.push_back("playlist " + std::to_string(playlist.size()));
    }
    void showTotal(std::string_view total) override { events.push_back("total " + std::string(total)); }
    std::string budgetText() override { return budget; }
    std::string listNameText() override { return listName; }

    // Empty stands for Cancel. The value is not used up by a dialog, so it answers again until a
    // test changes it.
    std::optional<std::string> nextFile;
    std::vector<SetFileDialog> dialogs;
    StringList messages;
    StringList events;
    DirectorySet shownSet;
    std::pair<int, int> shownSelection{-1, -1}; // the selected rows of the search and the exclude list
    std::function<bool()> onPump;
    std::string budget = "32";
    std::string listName = "rules-test";
};

// The rules over a temporary home whose Desktop receives the playlists, one listing thread.
struct RulesFixture
{
    TempTree tree;
    // Built from the tree, so the tree has to be declared before it: members are initialised in
    // the order of their declaration.
    testing::FakeDesktop desktop{tree, "home/.config"};
    FakeFrontEnd frontEnd;
    // Declared last because it takes the front end and a path in the tree; it is also destroyed
    // first, while both still exist. The fixed seed makes the draws the same from run to run.
    Form1Rules rules{frontEnd, tree.path("work/session.vtl"), std::make_unique<platform::SeededRandom>(5),
        [](const StringList&) { return std::make_unique<platform::SystemDirLister>(); }};

    RulesFixture()
    {
        // The constructor's body runs after the members are built, so the rules exist before these
        // directories do; the directories are there by the time a test calls a handler.
        tree.dir("home/.config");
        tree.dir("work");
    }
};

// A set file is a count line and that many paths for the folders to search, then the same for
// those to leave out, with CR LF after each line. The count is written with a space on both sides.
TEST(Form1Rules, TheSessionIsLoadedAtOpenAndSavedAtCloseAndWhenTheDesktopSessionEnds)
{
    RulesFixture f;
    f.tree.write("work/session.vtl", " 1 \r\n/music\r\n 1 \r\n/music/skip\r\n");
    f.rules.Form_Load();
    EXPECT_EQ(f.frontEnd.shownSet, (DirectorySet{{"/music"}, {"/music/skip"}}));
    f.rules.AddDir_Click("/more");
    // A logout may never deliver the close: what was edited is saved when the session ends.
    f.rules.SessionEnding();
    EXPECT_EQ(ReadBytes(f.tree.path("work/session.vtl")), " 2 \r\n/music\r\n/more\r\n 1 \r\n/music/skip\r\n");
    // The set is emptied after the first save, so the zero counts below can come from nothing but
    // the save at close.
    f.rules.ClearSet_Click();
    f.rules.Form_Unload();
    EXPECT_EQ(ReadBytes(f.tree.path("work/session.vtl")), " 0 \r\n 0 \r\n");
}

// An entry that is empty or holds a CR or LF is refused, since the set file gives a path one line.
// Of the four search entries "/a" twice stays, and of the two exclude entries "/x".
TEST(Form1Rules, EditingAddsOneLineEntriesAndRemovesTheSelectedRow)
{
    RulesFixture f;
    f.rules.AddDir_Click("/a");
    f.rules.AddDir_Click("");
    f.rules.AddDir_Click("/b\nc");
    f.rules.AddDir_Click("/a"); // duplicates are kept, as the list box keeps them
    f.rules.AddExcludeDir_Click("/x");
    f.rules.AddExcludeDir_Click("/y\r");
    EXPECT_EQ(f.frontEnd.shownSet, (DirectorySet{{"/a", "/a"}, {"/x"}}));
    f.rules.RemoveDir_Click(); // nothing selected
    f.rules.selectSearchDir(2); // no such row: none selected
    f.rules.RemoveDir_Click();
    f.rules.selectExcludeDir(0);
    f.rules.RemoveExcludeDir_Click();
    EXPECT_EQ(f.frontEnd.shownSet, (DirectorySet{{"/a", "/a"}, {}}));
    // Rows 0 and 1 hold the same text, so this checks that one of them goes and the other stays.
    f.rules.selectSearchDir(1);
    f.rules.RemoveDir_Click();
    EXPECT_EQ(f.rules.directorySet(), (DirectorySet{{"/a"}, {}}));
}

// The list box's own rule for its selected row, in both lists: adding at the end keeps it; removing
// the selected row, clearing and loading a set leave none; the other list's edits leave it alone.
TEST(Form1Rules, EachListKeepsItsSelectedRowAsAListBoxDoes)
{
    // The digit in a name is the row the step selects.
    enum class Step
    {
        SelectSearch1,
        SelectExclude0,
        AddSearch,
        AddExclude,
        RemoveSearch,
        RemoveExclude,
        Clear,
        LoadSet,
        LoadMissingSet,
    };
    // The rows and the selection are those expected after the last step, the search list first; -1
    // means that no row is selected.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        DirectorySet rows;
        std::pair<int, int> selected;
    };
    using enum Step;
    // The cases start from the rows /a, /b and /x. In the add-then-remove case row 1 is selected,
    // "/new" goes in as row 2, and the remove takes row 1: /a and /new are left with nothing
    // selected.
    const std::vector<Case> cases = {
        {"a selection", {SelectSearch1, SelectExclude0}, {{"/a", "/b"}, {"/x"}}, {1, 0}},
        {"add keeps it", {SelectSearch1, AddSearch}, {{"/a", "/b", "/new"}, {"/x"}}, {1, -1}},
        {"add, then remove takes out the row selected before the add", {SelectSearch1, AddSearch, RemoveSearch},
            {{"/a", "/new"}, {"/x"}}, {-1, -1}},
        {"the same beside the exclude list", {SelectExclude0, AddExclude, AddExclude, RemoveExclude},
            {{"/a", "/b"}, {"/new", "/new"}}, {-1, -1}},
        {"a second remove removes nothing", {SelectSearch1, RemoveSearch, RemoveSearch}, {{"/a"}, {"/x"}}, {-1, -1}},
        {"the other list's edits", {SelectSearch1, SelectExclude0, AddExclude, RemoveExclude, AddSearch},
            {{"/a", "/b", "/new"}, {"/new"}}, {1, -1}},
        {"clear", {SelectSearch1, SelectExclude0, Clear, AddSearch}, {{"/new"}, {}}, {-1, -1}},
        {"a set loaded", {SelectSearch1, SelectExclude0, LoadSet}, {{"/a", "/b"}, {"/x"}}, {-1, -1}},
        {"a set file that is not there", {SelectSearch1, SelectExclude0, LoadMissingSet}, {{"/a", "/b"}, {"/x"}},
            {1, 0}},
    };
    // A new fixture for each case, so that no selection carries over from the one before.
    for (const Case& c : cases) {
        RulesFixture f;
        // The session and the set file hold the same rows; after a load it is the lost selection
        // that tells the set was replaced.
        f.tree.write("work/session.vtl", " 2 \r\n/a\r\n/b\r\n 1 \r\n/x\r\n");
        f.tree.write("set.vtl", " 2 \r\n/a\r\n/b\r\n 1 \r\n/x\r\n");
        f.rules.Form_Load();
        for (const Step step : c.steps) {
            switch (step) {
            case SelectSearch1:
                f.rules.selectSearchDir(1);
                break;
            case SelectExclude0:
                f.rules.selectExcludeDir(0);
                break;
            case AddSearch:
                f.rules.AddDir_Click("/new");
                break;
            case AddExclude:
                f.rules.AddExcludeDir_Click("/new");
                break;
            case RemoveSearch:
                f.rules.RemoveDir_Click();
                break;
            case RemoveExclude:
                f.rules.RemoveExcludeDir_Click();
                break;
            case Clear:
                f.rules.ClearSet_Click();
                break;
            case LoadSet:
            case LoadMissingSet:
                // The two steps share this code and differ in the name the dialog answers;
                // none.vtl is never written.
                f.frontEnd.nextFile = f.tree.path(step == LoadSet ? "set.vtl" : "none.vtl");
                f.rules.LoadSet_Click();
                break;
            }
        }
        EXPECT_EQ(f.rules.directorySet(), c.rows) << c.name;
        EXPECT_EQ(f.rules.searchDirList().selected(), c.selected.first) << c.name;
        EXPECT_EQ(f.rules.excludeDirList().selected(), c.selected.second) << c.name;
        // The window is shown what the rules hold, unless the last step changed nothing.
        if (c.steps.back() != SelectSearch1 && c.steps.back() != SelectExclude0 && c.steps.back() != LoadMissingSet) {
            EXPECT_EQ(f.frontEnd.shownSet, c.rows) << c.name;
            EXPECT_EQ(f.frontEnd.shownSelection, c.selected) << c.name;
        }
    }
}

// The name last chosen is offered in the next dialog, be it for opening or saving.
TEST(Form1Rules, LoadAndSaveSetAskTheDialogWithTheLastNameAndKeepTheListsOnAMissingFile)
{
    RulesFixture f;
    f.rules.AddDir_Click("/kept");
    f.frontEnd.nextFile.reset(); // Cancel
    f.rules.LoadSet_Click();
    f.frontEnd.nextFile = f.tree.path("missing.vtl");
    f.rules.LoadSet_Click();
    EXPECT_EQ(f.rules.directorySet(), (DirectorySet{{"/kept"}, {}}));
    f.frontEnd.nextFile = f.tree.path("saved.vtl");
    f.rules.SaveSet_Click();
    EXPECT_EQ(ReadBytes(f.tree.path("saved.vtl")), " 1 \r\n/kept\r\n 0 \r\n");
    // A search count of zero: the load has to replace "/kept" by an empty list, not add to it.
    f.tree.write("other.vtl", " 0 \r\n 1 \r\n/out\r\n");
    f.frontEnd.nextFile = f.tree.path("other.vtl");
    f.rules.LoadSet_Click();
    EXPECT_EQ(f.rules.directorySet(), (DirectorySet{{}, {"/out"}}));

    // Stops the test on a wrong count, because the loop below indexes four dialogs.
    ASSERT_EQ(f.frontEnd.dialogs.size(), 4U);
    // Cancel leaves the name empty for the second dialog. That one answers missing.vtl, which the
    // save is then offered although the load found no file, and the saved name reaches the last
    // dialog.
    const std::pair<SetFileDialog::Kind, std::string> expected[] = {
        {SetFileDialog::Kind::Open, ""},
        {SetFileDialog::Kind::Open, ""},
        {SetFileDialog::Kind::Save, f.tree.path("missing.vtl")},
        {SetFileDialog::Kind::Open, f.tree.path("saved.vtl")},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.frontEnd.dialogs[i].kind, expected[i].first) << i;
        EXPECT_EQ(f.frontEnd.dialogs[i].fileName, expected[i].second) << i;
    }
}

TEST(Form1Rules, APickShowsTheRunInTheOrderTheUserSeesItAndWritesThePlaylist)
{
    RulesFixture f;
    f.tree.file("music/rock/b.mp3", 100);
    f.tree.file("music/a.mp3", 100);
    f.rules.AddDir_Click(f.tree.path("music"));
    const std::optional<std::string> written = f.rules.PickEm_Click();
    // Has to hold before the path is dereferenced below.
    ASSERT_TRUE(written.has_value());
    // The Desktop of the fake home, or on Windows the one the registry names.
    EXPECT_EQ(*written, DesktopFolder() + "/rules-test.m3u");
    // The old playlist is cleared first, the button spins through two captions with a pump between
    // them, its own text comes back, and then the result is shown: two files of 100 bytes, 200 in
    // total.
    EXPECT_EQ(f.frontEnd.events, (StringList{"playlist 0", "-", "pump", "\\", "Pick 'Em", "playlist 2", "total 200"}));
    // A file that cannot be read gives an empty text, which fails the comparison below and prints.
    // Both orders of the two files are accepted there.
    const std::string text = ReadBytes(*written).value_or("");
    EXPECT_TRUE(text == f.tree.path("music/rock/b.mp3") + "\r\n" + f.tree.path("music/a.mp3") + "\r\n"
        || text == f.tree.path("music/a.mp3") + "\r\n" + f.tree.path("music/rock/b.mp3") + "\r\n")
        << text;

    // The spinner carries over: the next run starts at the third caption.
    f.frontEnd.events.clear();
    // The first run used "-" and "\", so this one goes on with "|" and "/".
    f.rules.PickEm_Click();
    EXPECT_EQ(f.frontEnd.events, (StringList{"playlist 0", "|", "pump", "/", "Pick 'Em", "playlist 2", "total 200"}));
}

TEST(Form1Rules, ASecondPressDuringAWalkIsIgnoredAndACloseAbandonsTheRun)
{
    RulesFixture f;
    f.tree.file("music/rock/b.mp3", 100);
    f.rules.AddDir_Click(f.tree.path("music"));
    // Starts with a text, so that a hook that never ran cannot pass for a refused press.
    std::optional<std::string> nested = "not run";
    f.frontEnd.onPump = [&f, &nested] {
        nested = f.rules.PickEm_Click();
        return true;
    };
    ASSERT_TRUE(f.rules.PickEm_Click().has_value());
    EXPECT_EQ(nested, std::nullopt);

    f.frontEnd.events.clear();
    // The hook answers true here as well, so it is the unload that ends the run and not the pump's
    // answer.
    f.frontEnd.onPump = [&f] {
        f.rules.Form_Unload();
        return true;
    };
    // A name of its own, so the playlist the first run wrote cannot be taken for one written after
    // the close.
    f.frontEnd.listName = "after-close";
    EXPECT_EQ(f.rules.PickEm_Click(), std::nullopt);
    EXPECT_EQ(f.frontEnd.events, (StringList{"playlist 0", "|", "pump"})); // nothing after the close
    EXPECT_FALSE(std::filesystem::exists(DesktopFolder() + "/after-close.m3u"));
    EXPECT_FALSE(f.rules.walking());
}

// No replacement means that the typed name stays. An empty name gets the default without a
// message; a dot, a slash or a backslash gets the default and the message.
TEST(Form1Rules, TheListNameRuleResetsWithTheMessageOnlyForARefusedName)
{
    const struct
    {
        const char* name;
        std::optional<std::string> replacement;
        bool message;
    } cases[] = {
        {"party", std::nullopt, false},
        {"", "vantoli", false},
        {"a.b", "vantoli", true},
        {"..\\up", "vantoli", true},
        {"x/y", "vantoli", true},
    };
    for (const auto& c : cases) {
        RulesFixture f;
        EXPECT_EQ(f.rules.ListName_LostFocus(c.name), c.replacement) << c.name;
        EXPECT_EQ(f.frontEnd.messages,
            c.message ? StringList{"Invalid ListName|Invalid ListName\r\ndo not include path or extension"}
                      : StringList{})
            << c.name;
    }
}

} // namespace
} // namespace vantoli
