#include "app/control_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace vantoli
{
namespace
{

TEST(ControlTables, EveryNameStandsOnceAndTheTabOrderHasNoGaps)
{
    for (const std::span<const ControlSpec> table : {Form1Controls(), SplashControls()}) {
        std::set<std::string_view> names;
        std::set<int> tabs;
        for (const ControlSpec& c : table) {
            EXPECT_TRUE(names.insert(c.name).second) << c.name;
            if (c.tabIndex >= 0) {
                EXPECT_TRUE(tabs.insert(c.tabIndex).second) << c.name;
            }
        }
        EXPECT_TRUE(tabs.empty() || (*tabs.begin() == 0 && *tabs.rbegin() == static_cast<int>(tabs.size()) - 1));
    }
    EXPECT_EQ(FindControl(Form1Controls(), "Nope"), nullptr);
    EXPECT_EQ(FindControl(Form1Controls(), "PickEm")->caption, "Pick 'Em");
}

// The texts made from the defaults the companion shares: the budget's digits and the list name.
TEST(ControlTables, TheBudgetAndListNamePresetsAreTheDefaults)
{
    EXPECT_EQ(FindControl(Form1Controls(), "Combo1")->caption, "32");
    EXPECT_EQ(FindControl(Form1Controls(), "ListName")->caption, "vantoli");
    const std::vector<std::string_view> choices(std::begin(kBudgetChoices), std::end(kBudgetChoices));
    EXPECT_EQ(choices, (std::vector<std::string_view>{"64", "32", "16"}));
    EXPECT_EQ(kBudgetChoices[kPresetBudgetChoice], "32");
    EXPECT_EQ(std::string_view(kDecimalText<0>.data()), "0");
    EXPECT_EQ(std::string_view(kDecimalText<7>.data()), "7");
    EXPECT_EQ(std::string_view(kDecimalText<1024>.data()), "1024");
    EXPECT_EQ(std::string_view(kDecimalText<4294967295U>.data()), "4294967295");
}

TEST(ControlTables, TwipsBecomePixelsAtTheDisplaysDotsPerInch)
{
    EXPECT_EQ(TwipsToPixels(8064), 538);
    EXPECT_EQ(TwipsToPixels(6492), 433);
    EXPECT_EQ(TwipsToPixels(8064, 144), 806);
    EXPECT_EQ(TwipsToPixels(372, 144), 37);
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
}

TEST(ControlTables, OnlyTheFramesBareSurfaceClosesTheSplash)
{
    const struct
    {
        int x;
        int y;
        bool bare;
    } points[] = {
        {60, 60, false}, // the margin outside the frame
        {200, 200, true}, // inside the frame, above the picture
        {1000, 1000, false}, // on the picture
        {3500, 1700, false}, // on the name
        {3200, 600, true}, // beside the name
        {4500, 2500, false}, // on the version
        {5700, 3900, true}, // the frame's last corner
        {5760, 3936, false}, // just past it
    };
    for (const auto& p : points) {
        EXPECT_EQ(IsOnSplashFrameSurface(p.x, p.y), p.bare) << p.x << "," << p.y;
    }
}

} // namespace
} // namespace vantoli
