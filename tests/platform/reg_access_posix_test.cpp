/*
 * Checks the desktop folder that ReadRegValue answers on a system without a registry, where it
 * comes from the user-dirs.dirs file or else is Desktop below the home directory. The tests steer
 * it through environment variables and files in a TempTree, and each read must see the file as it
 * was last written. The first table is also put to the real xdg-user-dir, which must agree. The
 * second holds lines that a shell would expand or run, so it is checked against fixed answers
 * only.
 */
#include "platform/reg_access.h"
#include "support/fake_desktop.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vantoli::RegAccess
{
namespace
{

using testing::ScopedEnv;
using testing::TempTree;

std::string desktop()
{
    return ReadRegValue(CurrentUserKey(), kShellFoldersKey, kDesktopValue);
}

// What Debian's xdg-user-dir answers, which sources user-dirs.dirs with sh. It answers a value that
// is not absolute as it is, where the reader takes ~/Desktop.
std::string xdgUserDirDesktop(const std::string& home)
{
    FILE* pipe = ::popen("xdg-user-dir DESKTOP 2>/dev/null", "r");
    if (pipe == nullptr) {
        // The failure texts begin with a bracket while expected folders are absolute, so a missing
        // tool fails the comparison and shows its reason there.
        return "(xdg-user-dir not started)";
    }
    std::string answer;
    char chunk[256];
    // The answer may arrive in pieces, and a count of zero ends it. Reading to the end before
    // pclose keeps the child from writing into a closed pipe.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) != 0;) {
        answer.append(chunk, got);
    }
    // The shell that popen starts runs even when the program is missing, so that case shows up
    // here as a nonzero exit status and not as a null pipe.
    if (::pclose(pipe) != 0) {
        return "(xdg-user-dir failed: it is in the package xdg-user-dirs)";
    }
    // Drops the one newline that ends the printed answer.
    if (answer.ends_with('\n')) {
        answer.pop_back();
    }
    return answer.starts_with('/') ? answer : home + "/Desktop";
}

TEST(RegAccessStandIn, AnswersTheDesktopFolderFromTheUserDirsAsXdgUserDirDoes)
{
    TempTree tree;
    const std::string home = tree.path("home");
    const testing::FakeDesktop fake(tree);
    EXPECT_EQ(desktop(), home + "/Desktop");

    // Only files that sh sources safely and alike on every shell; nor does the value hold what
    // xdg-user-dir's echo would change (runs of blanks, "*", a backslash before a letter, a leading "-").
    const struct
    {
        std::string dirs;
        // The last assignment wins even when its value is unusable: "/srv/first" followed by
        // "relative" gives Desktop below the home directory, not "/srv/first".
        std::string folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", home + "/Bureau"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", home + "/"},
        {"XDG_DESKTOP_DIR=\"${HOME}/Bureau\"", home + "/Bureau"},
        {"XDG_DESKTOP_DIR=$HOME/bare", home + "/bare"},
        {"XDG_DESKTOP_DIR=${HOME}/bare", home + "/bare"},
        {"XDG_DESKTOP_DIR=/srv/bare", "/srv/bare"},
        {"XDG_DESKTOP_DIR='/srv/single $HOME'", "/srv/single $HOME"},
        {"XDG_DESKTOP_DIR=\"$HOME\"/'joined'\\ word", home + "/joined word"},
        {"XDG_DESKTOP_DIR=\"/srv/\\\"q\\\" \\$HOME \\\\z \\`b\\`\"", "/srv/\"q\" $HOME \\z `b`"},
        {"XDG_DESKTOP_DIR=\"/srv/my desk\"", "/srv/my desk"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=\"$HOME/last\"", home + "/last"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=\"relative\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"relative\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=", home + "/Desktop"},
        {"  \tXDG_DESKTOP_DIR=\"/srv/indented\" \t ", "/srv/indented"},
        {"\n\n  \nXDG_DESKTOP_DIR=\"/srv/after blank lines\"\n\n", "/srv/after blank lines"},
        {"# XDG_DESKTOP_DIR=\"/commented\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"/srv/kept\"\n  # XDG_DESKTOP_DIR=\"/commented\"", "/srv/kept"},
        {"XDG_DESKTOP_DIR=\"/srv/noted\" # a note", "/srv/noted"},
        {"XDG_DESKTOP_DIR=\"/srv/a\"#b", "/srv/a#b"},
        {"export XDG_DESKTOP_DIR=\"/srv/exported\"", "/srv/exported"},
        {"export\tXDG_DESKTOP_DIR=/srv/exported", "/srv/exported"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"\nXDG_MUSIC_DIR=\"/srv/music\"\nXDG_DESKTOP_DIRS=\"/srv/other\"", "/srv/desk"},
        {"MY_XDG_DESKTOP_DIR=\"/srv/mine\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR = \"/srv/spaced\"", home + "/Desktop"}, // a command, not an assignment
        {"xdg_desktop_dir=\"/srv/lower\"", home + "/Desktop"},
    };
    for (const auto& c : cases) {
        // The music line in front makes the reader pass over another variable before it reaches
        // the case.
        tree.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n" + c.dirs + "\n");
        EXPECT_EQ(desktop(), c.folder) << c.dirs;
        EXPECT_EQ(xdgUserDirDesktop(home), c.folder) << "xdg-user-dir over " << c.dirs;
    }

    // With XDG_CONFIG_HOME unset the file is looked for in .config below the home directory. The
    // config directory still holds the last case's file, which must no longer count.
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    tree.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n");
    EXPECT_EQ(desktop(), home + "/Pulpit");
}

// Where sh would expand more than $HOME, run a command or do more than assign, the reader takes the
// text as it stands or leaves the line, and runs nothing.
TEST(RegAccessStandIn, ExpandsNothingButHomeAndRunsNothing)
{
    TempTree tree;
    const std::string home = tree.path("home");
    const testing::FakeDesktop fake(tree);
    const struct
    {
        std::string dirs;
        // Two outcomes meet here. A value that is read but does not begin with "/" gives the
        // default, as "$USER/x" does; "$HOMES" must not be taken for $HOME and an "S". A line with
        // a second word, a semicolon, a pipe, an open quote or a backslash at its end is left out
        // whole, so the earlier "/srv/first" stands.
        std::string folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"/srv/$(id -u)\"", "/srv/$(id -u)"},
        {"XDG_DESKTOP_DIR=\"/srv/`id -u`\"", "/srv/`id -u`"},
        {"XDG_DESKTOP_DIR=\"$(echo /srv/run)\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"$USER/x\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOMES/x\"", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=~/x", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"/srv/a\\nb\"", "/srv/a\\nb"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=/srv/a; touch /srv/b", "/srv/first"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=/srv/a b", "/srv/first"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=/srv/a|b", "/srv/first"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=\"/srv/open", "/srv/first"},
        {"XDG_DESKTOP_DIR=\"/srv/first\"\nXDG_DESKTOP_DIR=/srv/next\\", "/srv/first"},
    };
    for (const auto& c : cases) {
        tree.write("config/user-dirs.dirs", c.dirs + "\n");
        EXPECT_EQ(desktop(), c.folder) << c.dirs;
    }
}

// Both the key and the value name have to match: each call here gets one of them right and the
// other wrong.
TEST(RegAccessStandIn, KnowsNothingElse)
{
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), kShellFoldersKey, "Personal"), kNotFound);
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), "Software\\Other", kDesktopValue), kNotFound);
}

TEST(RegAccessStandIn, AFolderTooLongForTheBufferIsNotFound)
{
    TempTree tree;
    // The home directory alone is one character longer than the buffer. No user-dirs.dirs is
    // written under the config path, so the answer would have to be built from this home.
    ScopedEnv home("HOME", "/" + std::string(kDataBufferSize, 'h'));
    ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    EXPECT_EQ(desktop(), kNotFound);
}

} // namespace
} // namespace vantoli::RegAccess
