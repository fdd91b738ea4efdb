#include "app/browser_rules.h"
#include "platform/full_path.h"
#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace vantoli
{
namespace
{

TEST(BrowserRules, ARootShowsItsWholePathAndAnyOtherDirectoryItsName)
{
    const std::string sep(1, platform::kPathSeparator);
    EXPECT_EQ(ShownName(sep, true), sep);
    EXPECT_EQ(ShownName("D:" + sep, true), "D:" + sep);
    EXPECT_EQ(ShownName(sep + "music" + sep + "Rock", false), "Rock");
    EXPECT_EQ(ShownName("D:" + sep + "Music", false), "Music");
}

// The browser opens where the program was started, else at the top of that folder's drive; a change of
// drive opens the working directory only on its own drive.
TEST(BrowserRules, TheBrowserStartsAtTheWorkingDirectoryElseAtItsDrivesTop)
{
    const std::string current = platform::WorkingDirectory();
    const std::string sep(1, platform::kPathSeparator);
    const std::string drive = current.substr(0, current.find(platform::kPathSeparator) + 1);
    const StringList drives = {drive, "Q:" + sep};
    for (const bool currentOpens : {true, false}) {
        StringList opened;
        const OpenInBrowser open = [&](const std::string& dir) {
            opened.push_back(dir);
            return dir != current || currentOpens;
        };
        EXPECT_EQ(OpenBrowserAtStart(open, drives), drive);
        EXPECT_EQ(opened, currentOpens ? StringList{current} : (StringList{current, drive}));
        opened.clear();
        OpenBrowserOnDrive(open, drive, drives);
        EXPECT_EQ(opened, currentOpens ? StringList{current} : (StringList{current, drive}));
        opened.clear();
        OpenBrowserOnDrive(open, "Q:" + sep, drives);
        EXPECT_EQ(opened, StringList{"Q:" + sep});
    }
}

} // namespace
} // namespace vantoli
