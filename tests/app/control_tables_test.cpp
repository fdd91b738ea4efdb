#include "app/control_tables.h"

#include <gtest/gtest.h>

#include <set>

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
