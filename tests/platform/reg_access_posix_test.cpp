#include "platform/reg_access.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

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

TEST(RegAccessStandIn, AnswersTheDesktopFolderFromTheUserDirs)
{
    TempTree tree;
    ScopedEnv home("HOME", tree.path("home"));
    ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    EXPECT_EQ(desktop(), tree.path("home") + "/Desktop");

    const struct
    {
        std::string line;
        std::string folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", tree.path("home") + "/Bureau"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", tree.path("home") + "/"},
        {"# XDG_DESKTOP_DIR=\"/commented\"", tree.path("home") + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"relative\"", tree.path("home") + "/Desktop"},
    };
    for (const auto& c : cases) {
        tree.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n" + c.line + "\n");
        EXPECT_EQ(desktop(), c.folder) << c.line;
    }

    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    tree.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n");
    EXPECT_EQ(desktop(), tree.path("home") + "/Pulpit");
}

TEST(RegAccessStandIn, KnowsNothingElse)
{
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), kShellFoldersKey, "Personal"), kNotFound);
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), "Software\\Other", kDesktopValue), kNotFound);
}

TEST(RegAccessStandIn, AFolderTooLongForTheBufferIsNotFound)
{
    TempTree tree;
    ScopedEnv home("HOME", "/" + std::string(kDataBufferSize, 'h'));
    ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    EXPECT_EQ(desktop(), kNotFound);
}

} // namespace
} // namespace vantoli::RegAccess
