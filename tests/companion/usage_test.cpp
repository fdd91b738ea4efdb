// The command line's usage errors, the same on every platform.
#include "run_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::TempTree;

TEST(Pick, BadUsageExitsWithTwoAndNamesTheOption)
{
    TempTree tree;
    const std::string lib = tree.dir("lib");
    // A case that is wrongly taken writes its playlist into the tree, not onto the user's Desktop.
    testing::ScopedEnv home("HOME", tree.path("home"));
    testing::ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--size", "8"}, "nothing to search"},
        {{"--search", lib, "--size", "lots"}, "--size"},
        {{"--search", lib, "--size", "-1"}, "--size"},
        {{"--search", lib, "--size"}, "--size needs a value"},
        {{"--search", lib, "--fill", "greedy"}, "--fill"},
        {{"--search", lib, "--seed", "12x"}, "--seed"},
        {{"--search", lib, "--seed", "-3"}, "--seed"},
        {{"--search", lib, "--name", "car.m3u"}, "--name"},
        {{"--search", lib, "--name", "a/b"}, "--name"},
        {{"--search", lib, "--frobnicate"}, "--frobnicate"},
        {{"--search", lib, "stray"}, "stray"},
        {{"--search", lib, "--output", "-", "--json"}, "--json"},
        {{"--search", lib, "--copy-to", lib, "--output", "x.m3u"}, "--output"},
        {{"--search", lib, "--seed", "1", "--seed", "2"}, "--seed given twice"},
        {{"--search", lib, "--quiet=yes"}, "--quiet takes no value"},
        {{"--search", "", "--quiet"}, "--search needs a directory"},
        {{"--search=", "--quiet"}, "--search needs a directory"},
        {{"--search", lib, "--exclude", ""}, "--exclude needs a directory"},
        {{"--set", ""}, "--set needs a file name"},
        {{"--search", lib, "--copy-to", ""}, "--copy-to needs a folder"},
        {{"--search", lib + "\nx"}, "--search takes no name that holds a line break"},
        {{"--search", lib, "--exclude", lib + "\rx"}, "--exclude takes no name that holds a line break"},
        {{"--search", lib, "--copy-to", lib + "/a\nb"}, "--copy-to takes no name that holds a line break"},
        {{"--search", lib, "--output", ""}, "--output needs a file name"},
        // Byte counts an unsigned 64-bit number cannot hold: 2^64 bytes is 17592186044416 MB.
        {{"--search", lib, "--size", "17592186044416"}, "--size"},
        {{"--search", lib, "--size", "1e19"}, "--size"},
        {{"--search", lib, "--size", "1e308"}, "--size"},
        {{"--search", lib, "--name", "a\nb"}, "--name"},
        {{"--search", lib, "--name", "\033[31mred"}, "--name"},
        {{"--search", lib, "--name", "del\x7f"}, "--name"},
        {{"--search", lib, "--name", "tab\there"}, "--name"},
        {{"--search", lib, "--formats", "mp3,midi"}, "--formats"},
        {{"--search", lib, "--playlist", "pls"}, "--playlist takes m3u or m3u8 or none"},
        {{"--search", lib, "--avoid-recent", "0"}, "--avoid-recent needs a whole number of 1 or more"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = pick(tree, c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // The largest budget a byte count holds is taken.
    const Outcome largest
        = pick(tree, {"--search", lib, "--size", "17592186044415", "--output", tree.path("all.m3u"), "--json"});
    EXPECT_EQ(largest.status, 0) << largest.err;
    EXPECT_NE(largest.out.find("\"budget\":18446744073708503040,"), std::string::npos) << largest.out;
    const Outcome help = pick(tree, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--copy-to DIR"), std::string::npos);
    EXPECT_EQ(pick(tree, {"--version"}).out.rfind("vantoli-pick ", 0), 0U);
    EXPECT_EQ(pick(tree, {"--set", tree.path("missing.vtl")}).status, 1);
}

} // namespace
} // namespace vantoli::companiontest
