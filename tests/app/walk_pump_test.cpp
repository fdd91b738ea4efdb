#include "app/form1_rules.h"
#include "platform/random_source.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vantoli
{
namespace
{

using namespace std::chrono_literals;
using testing::TempTree;

// Records the caption's texts, holds and repaints, and the passes of the event pump. Each caption
// shown takes the clock `step` further, as if listing its folder took that long.
class PacedFrontEnd : public FrontEnd
{
public:
    std::optional<std::string> askForSetFile(const SetFileDialog&) override { return std::nullopt; }
    void showMessage(std::string_view, std::string_view) override { }
    bool pumpEvents() override
    {
        events.emplace_back("pump");
        return ++passes != stopAtPass;
    }
    void showPickEmCaption(std::string_view caption) override
    {
        events.emplace_back(caption);
        now += step;
    }
    void holdPickEmRepaints(bool hold) override { events.emplace_back(hold ? "hold" : "release"); }
    void repaintPickEmCaption() override { events.emplace_back("repaint"); }
    void showDirectoryLists(const ListBoxModel&, const ListBoxModel&) override { }
    void showPlaylist(const StringList& playlist) override
    {
        events.push_back("playlist " + std::to_string(playlist.size()));
    }
    void showTotal(std::string_view total) override { events.push_back("total " + std::string(total)); }
    std::string budgetText() override { return "32"; }
    std::string listNameText() override { return "pump-test"; }

    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds step{};
    int passes = 0;
    int stopAtPass = 0; // none
    StringList events;
};

// Ten folders, each the only subfolder of the one above, and one file at the bottom: nine passes.
struct DeepFixture
{
    TempTree tree;
    testing::ScopedEnv home{"HOME", tree.dir("home")};
    testing::ScopedEnv config{"XDG_CONFIG_HOME", tree.dir("home/.config")};
    PacedFrontEnd frontEnd;
    Form1Rules rules{frontEnd, tree.path("work/session.vtl"), std::make_unique<platform::SeededRandom>(5),
        [](const StringList&) { return std::make_unique<platform::SystemDirLister>(); },
        [this] { return frontEnd.now; }};

    DeepFixture()
    {
        tree.file("music/a/b/c/d/e/f/g/h/i/song.mp3", 100);
        rules.AddDir_Click(tree.path("music"));
    }
};

// The events of a walk of the deep fixture whose passes repaint as `repaints` marks them ('R' a
// repaint, '.' none, one mark a pass), up to `passes` passes.
StringList WalkEvents(std::string_view repaints, std::size_t passes = 9)
{
    static constexpr const char* kCaptions[] = {"-", "\\", "|", "/", "-", "\\", "|", "/", "-", "\\"};
    StringList events = {"playlist 0", "hold"};
    for (std::size_t pass = 0; pass < passes; ++pass) {
        events.emplace_back(kCaptions[pass]);
        if (repaints[pass] == 'R') {
            events.emplace_back("repaint");
        }
        events.emplace_back("pump");
    }
    if (passes == 9) {
        events.emplace_back(kCaptions[9]);
    }
    return events;
}

struct PacingCase
{
    const char* name;
    std::chrono::milliseconds step;
    const char* repaints;
};

class WalkPumpPacing : public ::testing::TestWithParam<PacingCase>
{
};

// The caption steps once per folder and the pump runs before every subfolder, whatever the clock says;
// the clock decides only which passes repaint the caption: the first, then those at least the
// interval after the last repaint.
TEST_P(WalkPumpPacing, TheCaptionStepsPerFolderThePumpRunsPerSubfolderAndRepaintsWaitForTheInterval)
{
    ASSERT_EQ(kCaptionRepaintInterval, 16ms);
    DeepFixture f;
    f.frontEnd.step = GetParam().step;
    ASSERT_TRUE(f.rules.PickEm_Click().has_value());
    StringList expected = WalkEvents(GetParam().repaints);
    expected.insert(expected.end(), {"Pick 'Em", "release", "playlist 1", "total 100"});
    EXPECT_EQ(f.frontEnd.events, expected);
    EXPECT_EQ(f.frontEnd.passes, 9);
}

INSTANTIATE_TEST_SUITE_P(Clocks, WalkPumpPacing,
    ::testing::Values(PacingCase{"StandingStill", 0ms, "R........"}, PacingCase{"SixMsAFolder", 6ms, "R..R..R.."},
        PacingCase{"JustUnderTheInterval", 15ms, "R.R.R.R.R"}, PacingCase{"TheInterval", 16ms, "RRRRRRRRR"},
        PacingCase{"Slower", 40ms, "RRRRRRRRR"}),
    [](const ::testing::TestParamInfo<PacingCase>& param) { return std::string(param.param.name); });

// A pass that sees the close ends the walk, and nothing reaches the front end after it: the window
// may be gone.
TEST(WalkPump, AStopAtAPassLeavesTheHoldAsItIs)
{
    DeepFixture f;
    f.frontEnd.step = 6ms;
    f.frontEnd.stopAtPass = 4;
    EXPECT_EQ(f.rules.PickEm_Click(), std::nullopt);
    EXPECT_EQ(f.frontEnd.events, WalkEvents("R..R", 4));
    EXPECT_FALSE(f.rules.walking());
}

// The spinner shows "-", "\", "|", "/" in turn from where the last run left it.
TEST(UpdateStatus, StepsThroughTheFourCaptionsAndCarriesOver)
{
    StringList shown;
    const CaptionSink record = [&shown](std::string_view caption) { shown.emplace_back(caption); };
    int statusStep = 0;
    for (int i = 0; i < 5; ++i) {
        UpdateStatus(statusStep, record);
    }
    EXPECT_EQ(shown, (StringList{"-", "\\", "|", "/", "-"}));
    EXPECT_EQ(statusStep, 1);
    UpdateStatus(statusStep, record);
    EXPECT_EQ(shown.back(), "\\");
    EXPECT_EQ(statusStep, 2);
}

} // namespace
} // namespace vantoli
