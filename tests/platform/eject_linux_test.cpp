/*
 * Runs the ejector against shell scripts named udisksctl that PATH leads to, so no real drive is
 * touched. Each test writes its script into a temporary tree, points PATH at it, calls available()
 * or eject(), and then compares both the result and the log of arguments the script left. The log
 * shows which steps were run, in what order and with which arguments, which the result alone
 * cannot. PATH has to be set before the call, and the tree has to outlive it.
 */
#include "platform/eject.h"

#include "support/child_process.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vantoli::platform
{
namespace
{

namespace fs = std::filesystem;

// A stand-in for udisksctl in `folder` of the tree: it writes its arguments, each ended by "|", as
// one line of the log in the tree, then does what `body` says (a shell script: the test's own).
std::string standIn(const testing::TempTree& tree, const std::string& folder, const std::string& body,
    fs::perms perms = fs::perms::owner_all)
{
    // printf repeats its format for each argument, so "unmount -b /dev/sdb1" is logged as
    // "unmount|-b|/dev/sdb1|", and the echo ends the line. Appending keeps the calls of one test
    // in order. The logging comes before the body, so even a script that kills itself leaves its
    // line.
    const std::string program = tree.write(folder + "/udisksctl",
        "#!/bin/sh\nprintf '%s|' \"$@\" >>'" + tree.path("log") + "'\necho >>'" + tree.path("log") + "'\n" + body);
    fs::permissions(program, perms);
    return tree.path(folder);
}

std::string logOf(const testing::TempTree& tree)
{
    return testing::ReadBytes(tree.path("log")).value_or(std::string());
}

// The mount point differs from the device, so a command given the wrong one of the two would show
// in the log.
RemovableDrive stick(const std::string& device)
{
    RemovableDrive drive;
    drive.root = "/media/anna/STICK";
    drive.device = device;
    return drive;
}

struct EjectCase
{
    const char* what;
    std::string script;
    std::string device;
    bool unmounted;
    bool poweredOff;
    std::string reason;
    std::string log;
};

TEST(UdisksEjector, UnmountsThenPowersOffAndSaysWhyNot)
{
    // The expected reason is what the script wrote to its standard error, without the final line
    // break; "Unmounted /dev/sdb1." goes to standard output and must not appear in it. A script
    // killed by a signal without a word gives the signal's name, while a plain exit 1 without a
    // word leaves the reason empty.
    const std::vector<EjectCase> cases = {
        {"both steps work", "exit 0\n", "/dev/sdb1", true, true, "",
            "unmount|-b|/dev/sdb1|\npower-off|-b|/dev/sdb1|\n"},
        {"each argument as it is, no shell between", "exit 0\n", "/dev/disk/by-label/MY STICK;$(false)'", true, true,
            "",
            "unmount|-b|/dev/disk/by-label/MY STICK;$(false)'|\npower-off|-b|/dev/disk/by-label/MY STICK;$(false)'|\n"},
        {"the unmount fails: no power-off",
            "[ \"$1\" = unmount ] && { printf 'Error unmounting /dev/sdb1: Target is busy\\n' >&2; exit 1; }\nexit 0\n",
            "/dev/sdb1", false, false, "Error unmounting /dev/sdb1: Target is busy", "unmount|-b|/dev/sdb1|\n"},
        {"the power-off fails: unmounted all the same",
            "echo 'Unmounted /dev/sdb1.'\n[ \"$1\" = power-off ] && { echo 'Error powering off drive' >&2; exit 2; "
            "}\nexit 0\n",
            "/dev/sdb1", true, false, "Error powering off drive", "unmount|-b|/dev/sdb1|\npower-off|-b|/dev/sdb1|\n"},
        {"killed, saying nothing", "kill -9 $$\n", "/dev/sdb1", false, false, "Killed", "unmount|-b|/dev/sdb1|\n"},
        {"fails silently", "exit 1\n", "/dev/sdb1", false, false, "", "unmount|-b|/dev/sdb1|\n"},
        // More than a pipe holds: read while it runs, and the first 4 KiB kept.
        {"much error output", "i=0; while [ $i -lt 2000 ]; do printf '%0100d' 0 >&2; i=$((i+1)); done; exit 1\n",
            "/dev/sdb1", false, false, std::string(4096, '0'), "unmount|-b|/dev/sdb1|\n"},
    };
    for (const EjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case starts with no log, so lines of an earlier case cannot mix in.
        const testing::TempTree tree;
        const testing::ScopedEnv path("PATH", standIn(tree, "bin", c.script) + ":/usr/bin:/bin");
        const EjectResult result = SystemEjector()->eject(stick(c.device));
        EXPECT_EQ(result.unmounted, c.unmounted);
        EXPECT_EQ(result.poweredOff, c.poweredOff);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(logOf(tree), c.log);
    }
}

// A program started with its standard input, output and error closed: the next descriptors opened
// take their numbers, and udisksctl's reason must still come back.
TEST(UdisksEjector, SaysWhyWithTheStandardDescriptorsClosed)
{
    const testing::TempTree tree;
    const testing::ScopedEnv path("PATH",
        standIn(tree, "bin", "echo 'Error unmounting /dev/sdb1: Target is busy' >&2\nexit 1\n") + ":/usr/bin:/bin");
    // The descriptors are closed in a child, so the test program keeps its own. What fails there
    // comes back as text, and an empty report means that all checks held.
    const std::string report = testing::RunInChild([] {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        const EjectResult result = SystemEjector()->eject(stick("/dev/sdb1"));
        std::string failures;
        testing::Check(failures, !result.unmounted && !result.poweredOff, "reported as unmounted");
        testing::Check(
            failures, result.reason == "Error unmounting /dev/sdb1: Target is busy", "reason: " + result.reason);
        return failures;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(logOf(tree), "unmount|-b|/dev/sdb1|\n");
}

TEST(UdisksEjector, AvailableWhenUdisksAnswers)
{
    const testing::TempTree tree;
    const testing::ScopedEnv path("PATH", standIn(tree, "bin", "exit 0\n"));
    EXPECT_TRUE(SystemEjector()->available());
    // The whole log is one line: asking for availability runs "status" once and neither unmounts
    // nor powers off.
    EXPECT_EQ(logOf(tree), "status|\n");
}

TEST(UdisksEjector, UnavailableWithoutTheSystemBus)
{
    const testing::TempTree tree;
    const testing::ScopedEnv path(
        "PATH", standIn(tree, "bin", "echo 'Error connecting to the udisks daemon: Could not connect' >&2\nexit 1\n"));
    // The program is found and started here; its exit status of 1 alone makes the difference from
    // the test above.
    EXPECT_FALSE(SystemEjector()->available());
    EXPECT_EQ(logOf(tree), "status|\n");
}

TEST(UdisksEjector, UnavailableAndFailingWhereThereIsNoUdisksctl)
{
    const testing::TempTree tree;
    // One folder without the program and one that does not exist; the system folders are left out,
    // so an installed udisksctl cannot be found.
    const testing::ScopedEnv path("PATH", tree.dir("empty") + ":" + tree.path("missing"));
    const std::unique_ptr<DriveEjector> ejector = SystemEjector();
    EXPECT_FALSE(ejector->available());
    const EjectResult result = ejector->eject(stick("/dev/sdb1"));
    EXPECT_FALSE(result.unmounted);
    EXPECT_FALSE(result.poweredOff);
    EXPECT_EQ(result.reason, "udisksctl: No such file or directory");
}

TEST(UdisksEjector, TakesTheFirstExecutableOnPath)
{
    const testing::TempTree tree;
    const std::string notExecutable
        = standIn(tree, "plain", "exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    // A directory can carry execute permission too, so a search that checks only that permission
    // would stop here.
    tree.dir("folder/udisksctl");
    const testing::ScopedEnv path("PATH",
        notExecutable + ":" + tree.path("folder") + ":"
            + standIn(tree, "bin", "echo bin >>'" + tree.path("log") + "'\n"));
    EXPECT_TRUE(SystemEjector()->available());
    EXPECT_EQ(logOf(tree), "status|\nbin\n");
}

} // namespace
} // namespace vantoli::platform
