/*
 * Runs the vantoli-pick program as a child process on temporary directory trees and checks its
 * exit status, its two output streams and the files it leaves. A typical test builds a library,
 * passes an argument list to pick() and compares the Outcome, often with a fixed seed so that the
 * draw can be repeated. Many messages are compared whole, so a change of wording in the program
 * must be made here too. The last test also reads the program's option table directly and holds it
 * against the help text and the manual page.
 */
#include "companion/options.h"
#include "run_pick.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

// A library of many files of varied sizes (sparse, so they take no disk), in a few folders.
void makeLibrary(const TempTree& tree, int files)
{
    // Sizes run from 100000 to 999999 bytes and folders from "artist 0" to "artist 6". File 1
    // takes 107919 bytes, while file 114 wraps round to 102766 (902766 % 900000 = 2766).
    for (int i = 0; i < files; ++i) {
        tree.file("lib/artist " + std::to_string(i % 7) + "/track " + std::to_string(i) + ".mp3",
            std::uint64_t(100000 + (i * 7919) % 900000));
    }
    // Not a music file. The tests that count copies rely on its being passed over: a library made
    // with 3 files must yield three copies, not four.
    tree.file("lib/notes.txt", 10);
}

std::uint64_t totalSize(const std::vector<std::string>& paths)
{
    std::uint64_t total = 0;
    for (const std::string& path : paths) {
        // This overload throws when the file does not exist, so a playlist line that names no real
        // file fails the test instead of counting as 0 bytes.
        total += std::filesystem::file_size(path);
    }
    return total;
}

TEST(Pick, TheSeedReproducesThePlaylist)
{
    TempTree tree;
    makeLibrary(tree, 80);
    // The 80 files take about 33 million bytes and the budget is 8 * 1024 * 1024 = 8388608, so
    // only about a quarter fits and the seed decides which files those are.
    const std::vector<std::string> args = {"--search", tree.path("lib"), "--size", "8", "--output", "-", "--quiet"};
    std::vector<std::string> withSeed = args;
    withSeed.insert(withSeed.end(), {"--seed", "12345"});
    const Outcome first = pick(tree, withSeed);
    const Outcome second = pick(tree, withSeed);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(lines(first.out).size(), 3U);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, "");

    // The seed's value was appended last, so replacing the last element changes the seed and
    // nothing else.
    withSeed.back() = "54321";
    EXPECT_NE(pick(tree, withSeed).out, first.out);

    // Without a seed, the summary shows the fresh one, and that seed gives the same list again.
    std::vector<std::string> noisy = {"--search", tree.path("lib"), "--size", "8", "--output", "-"};
    const Outcome fresh = pick(tree, noisy);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const std::size_t at = fresh.err.find("seed ");
    ASSERT_NE(at, std::string::npos) << fresh.err;
    // "seed " is five characters, so the digits start at at + 5 and end before the first character
    // that is not one: "seed 42, playlist" gives "42".
    const std::string seed = fresh.err.substr(at + 5, fresh.err.find_first_not_of("0123456789", at + 5) - at - 5);
    noisy.insert(noisy.end(), {"--seed", seed});
    EXPECT_EQ(pick(tree, noisy).out, fresh.out);
}

TEST(Pick, ASecondInterruptEndsARunThatWaitsOnAFifoNobodyReads)
{
    TempTree tree;
    makeLibrary(tree, 5);
    const std::string fifo = tree.path("list.m3u");
    // Opening a FIFO for writing blocks until something opens it for reading, and this test never
    // does. That keeps the program waiting for as long as the test needs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Started running(tree, pickCommand({"--search", tree.path("lib"), "--output", fifo, "--quiet"}));
    // The walk of five files is long done: the program waits for a reader of the FIFO.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(running.pid(), SIGTERM);
    // Standard signals do not queue: a second SIGTERM sent while the first is still pending would
    // merge with it. The pause lets the first be taken, so that the program really gets two.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(running.pid(), SIGTERM);
    // SIGTERM is 15, so the expected status is 143.
    EXPECT_EQ(running.finish().status, 128 + SIGTERM);
}

TEST(Pick, AFolderCopiedIntoInsideASearchedOneIsNeverSearched)
{
    TempTree tree;
    makeLibrary(tree, 3);
    const std::string stick = tree.path("lib/stick");
    // The first run fills lib/stick, which lies inside the searched folder, so only the second run
    // can show whether the copies are drawn.
    for (int run = 0; run < 2; ++run) {
        const Outcome outcome = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--quiet"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // With the playlist gone, the folder holds copies alone, and the count below is 2 runs * 3
        // files = 6. A second run that also drew the first run's copies would leave 9.
        std::filesystem::remove(stick + "/vantoli.m3u");
    }
    // The second run drew the three files of the library again, none of the first run's copies.
    const std::vector<std::string> copies = NamesIn(stick);
    ASSERT_EQ(copies.size(), 6U);
    for (const std::string& name : copies) {
        // A copy is named by number and original name, as in "001 - track 0.mp3". A copy of a copy
        // would have a second number inside, as in "004 - 001 - track 0.mp3", and so contain " -
        // 00".
        EXPECT_EQ(name.find(" - 00"), std::string::npos) << name;
    }
}

// A run unattended must not pass off a library that is not there, or one whose files all exceed the
// budget, as an empty playlist well made.
TEST(Pick, NothingSearchedOrNothingFittingFailsAndWritesNoPlaylist)
{
    TempTree tree;
    // The two sizes are set around the budgets below: neither file fits in 10485 bytes and each
    // alone fits in 209715, but both together take 220000 and do not. The --albums case therefore
    // fails only because the folder is not split.
    tree.file("lib/a.mp3", 100000);
    tree.file("lib/b.mp3", 120000);
    const std::string playlist = tree.path("car.m3u");
    const std::string missing = tree.path("not mounted");
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string message; // a line of standard error
    } cases[] = {
        {{"--search", missing, "--search", tree.path("gone")}, 1,
            "vantoli-pick: nothing could be searched: none of the directories to search exists; no playlist written"},
        // 0.01 MB is 10485.76 bytes, of which the fill may take the whole bytes.
        {{"--search", tree.path("lib"), "--size", "0.01"}, 1,
            "vantoli-pick: nothing fits: a budget of 10485 bytes, the smallest file takes 100000; no playlist "
            "written"},
        // Whole albums: the folder's two files together.
        {{"--search", tree.path("lib"), "--size", "0.2", "--albums"}, 1,
            "vantoli-pick: nothing fits: a budget of 209715 bytes, the smallest album takes 220000; no playlist "
            "written"},
        {{"--search", missing, "--search", tree.path("lib")}, 0,
            "vantoli-pick: warning: no directory " + missing + " to search"},
    };
    for (const auto& [args, status, message] : cases) {
        SCOPED_TRACE(args.back());
        std::vector<std::string> command = args;
        command.insert(command.end(), {"--output", playlist, "--quiet", "--avoid-recent", "2"});
        // Points the state folder into the tree, so that the record kept for --avoid-recent can be
        // checked below and the user's own is left alone.
        const testing::ScopedEnv state("XDG_STATE_HOME", tree.path("state"));
        const Outcome outcome = pick(tree, command);
        EXPECT_EQ(outcome.status, status) << outcome.err;
        const std::vector<std::string> said = lines(outcome.err);
        // Looks for the message as one whole line among the others, since a run may also warn
        // about each missing directory. The last case shows that --quiet does not silence such a
        // warning.
        EXPECT_NE(std::find(said.begin(), said.end(), message), said.end()) << outcome.err;
        EXPECT_EQ(std::filesystem::exists(playlist), status == 0);
        EXPECT_EQ(std::filesystem::exists(tree.path("state/vantoli")), status == 0); // no run recorded
        // Only the playlist is cleared between cases; state/vantoli stays once a run has made it.
        // The case that succeeds must therefore remain the last, or the check for an unrecorded
        // run would fail in the cases after it.
        std::filesystem::remove(playlist);
    }
}

// The folder copied into is known by what it is, not by its path: reached through a link, or inside
// a library searched through one, its copies are never drawn again.
TEST(Pick, AFolderCopiedIntoIsNeverSearchedWhateverPathReachesIt)
{
    // One case reaches the copy folder through a link and searches the real library; the other
    // searches through a link and names the real copy folder. Comparing paths as text would find
    // no match in either.
    const struct
    {
        const char* search; // below the tree
        const char* copyTo;
    } cases[] = {{"lib", "outlink"}, {"liblink", "lib/out"}};
    for (const auto& [search, copyTo] : cases) {
        SCOPED_TRACE(copyTo);
        // Each case gets a fresh tree, so that the count of six copies is that of its own two
        // runs.
        TempTree tree;
        makeLibrary(tree, 3);
        std::filesystem::create_directory(tree.path("lib/out"));
        std::filesystem::create_directory_symlink(tree.path("lib/out"), tree.path("outlink"));
        std::filesystem::create_directory_symlink(tree.path("lib"), tree.path("liblink"));
        for (int run = 0; run < 2; ++run) {
            const Outcome outcome
                = pick(tree, {"--search", tree.path(search), "--copy-to", tree.path(copyTo), "--quiet"});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            std::filesystem::remove(tree.path("lib/out/vantoli.m3u"));
        }
        const std::vector<std::string> copies = NamesIn(tree.path("lib/out"));
        ASSERT_EQ(copies.size(), 6U);
        for (const std::string& name : copies) {
            EXPECT_EQ(name.find(" - 00"), std::string::npos) << name; // no copy of a copy
        }
    }
}

TEST(Pick, BestFillStaysWithinTheBudgetAndTakesAtLeastAsManyFiles)
{
    TempTree tree;
    makeLibrary(tree, 120);
    // The library takes about 63 million bytes against a budget of 20971520, so both ways of
    // filling have to leave files out. Several seeds try different orders of drawing.
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        std::vector<std::string> args
            = {"--search", tree.path("lib"), "--size", "20", "--seed", seed, "--output", "-", "--quiet"};
        const Outcome firstMisfit = pick(tree, args);
        // Without --fill the program uses first-misfit. Both runs share one seed and thus one
        // order of drawing, which makes their lists comparable.
        args.insert(args.end(), {"--fill", "best"});
        const Outcome best = pick(tree, args);
        ASSERT_EQ(firstMisfit.status, 0) << firstMisfit.err;
        ASSERT_EQ(best.status, 0) << best.err;
        const std::vector<std::string> taken = lines(firstMisfit.out);
        const std::vector<std::string> bestTaken = lines(best.out);
        EXPECT_LE(totalSize(bestTaken), 20U * 1024 * 1024) << "seed " << seed;
        EXPECT_GE(bestTaken.size(), taken.size()) << "seed " << seed;
        // The best fill must begin with the very files the other took, in the same order. It may
        // only add to them, with files that still fit after the first one that did not.
        EXPECT_TRUE(std::equal(taken.begin(), taken.end(), bestTaken.begin())) << "seed " << seed;
    }
}

TEST(Pick, ReadsTheSetFileAndWritesTheDesktopPlaylistAndJson)
{
    TempTree tree;
    tree.file("lib/keep/a.mp3", 1000);
    tree.file("lib/old/b.mp3", 1000);
    // The upper-case extension must be accepted like a lower-case one.
    tree.file("more/c.MP3", 1000);
    // The set file names one folder to search, lib, and then one to leave out, lib/old, each group
    // led by its count. So b.mp3 must not appear in the playlist although it lies below lib.
    const std::string set
        = tree.write("car.vtl", " 1 \r\n" + tree.path("lib") + "\r\n 1 \r\n" + tree.path("lib/old") + "\r\n");
    // With both variables inside the tree, the playlist named by --name lands in home/Desktop
    // there and not on the desktop of whoever runs the tests.
    testing::ScopedEnv home("HOME", tree.path("home"));
    testing::ScopedEnv config("XDG_CONFIG_HOME", tree.path("config"));
    const Outcome outcome
        = pick(tree, {"--set", set, "--search", tree.path("more"), "--name", "car", "--json", "--seed", "7"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string playlist = tree.path("home/Desktop/car.m3u");
    const std::vector<std::string> entries = lines(ReadBytes(playlist).value_or(""));
    // Compared as sets, because the order of the entries depends on the seed.
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()),
        (std::set<std::string>{tree.path("lib/keep/a.mp3"), tree.path("more/c.MP3")}));
    // The budget is the default, 32 * 1024 * 1024 = 33554432 bytes, and the bytes are the two
    // files of 1000. The seed is written as a JSON string, not as a number.
    EXPECT_EQ(outcome.out,
        "{\"files\":2,\"bytes\":2000,\"budget\":33554432,\"fill\":\"first-misfit\",\"seed\":\"7\",\"playlist\":\""
            + playlist + "\"}\n");
}

TEST(Pick, ARelativePathFromARemovedWorkingDirectoryIsAClearFailure)
{
    TempTree tree;
    tree.file("lib/a.mp3", 1000);
    const std::string lib = tree.path("lib");
    const std::string gone = tree.path("gone");
    // The program starts in a working directory that was removed after it was entered.
    const ChildSetup inRemovedFolder{
        {}, [&gone] {
            // Runs in the child before the program starts. The process keeps a working directory
            // that no longer has a path, so looking it up fails with "No such file or directory".
            // The folder is gone again afterwards, so every run can repeat these steps; status 99
            // tells a failed setup from the program's own 1.
            if (::mkdir(gone.c_str(), 0755) != 0 || ::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) {
                std::_Exit(99);
            }
        }};
    // Each case has exactly one relative path, with absolute ones beside it where others are
    // needed, so the message can only be about the option under test.
    const struct
    {
        std::vector<std::string> args;
        const char* option;
    } cases[] = {
        {{"--search", "lib"}, "--search lib"},
        {{"--search", lib, "--exclude", "lib/old"}, "--exclude lib/old"},
        {{"--search", lib, "--copy-to", "stick"}, "--copy-to stick"},
        {{"--search", lib, "--output", "car.m3u"}, "--output car.m3u"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.emplace_back("--quiet");
        const Outcome outcome = pick(tree, args, inRemovedFolder);
        EXPECT_EQ(outcome.status, 1) << c.option << ": " << outcome.err;
        EXPECT_EQ(outcome.err,
            std::string("vantoli-pick: cannot take the relative ") + c.option
                + " from the working directory: No such file or directory\n");
        EXPECT_EQ(outcome.out, "");
    }
    // Absolute paths need no working directory.
    const Outcome absolute
        = pick(tree, {"--search", lib, "--output", tree.path("car.m3u"), "--quiet"}, inRemovedFolder);
    EXPECT_EQ(absolute.status, 0) << absolute.err;
    EXPECT_EQ(ReadBytes(tree.path("car.m3u")), lib + "/a.mp3\r\n");
}

TEST(Pick, MessagesShowNamesWithTheirNonPrintableBytesEscaped)
{
    TempTree tree;
    tree.file("lib/a.mp3", 1000);
    // The folder to search is named by the raw bytes of a clear-screen sequence. It does not
    // exist, so its name has to appear in a warning.
    const std::string set = tree.write("odd.vtl", " 1 \r\n\x1b[2J\r\n 0 \r\n");
    const Outcome outcome = pick(tree,
        {"--set", set, "--search", tree.path("lib"), "--search", tree.path("no\x01such"), "--output",
            tree.path("evil\x1b]0;PWNED\a\x1b[2J.m3u"), "--seed", "1"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The whole of standard error is compared: the folder from the set file is reported before the
    // one from the command line, and the summary comes last.
    EXPECT_EQ(lines(outcome.err),
        (std::vector<std::string>{"vantoli-pick: warning: no directory \\x1b[2J to search",
            "vantoli-pick: warning: no directory " + tree.path("no\\x01such") + " to search",
            "vantoli-pick: 1 file, 1000 bytes of a budget of 33554432, fill first-misfit, seed 1, playlist "
                + tree.path("evil\\x1b]0;PWNED\\x07\\x1b[2J.m3u")}));

    // The name holds a lone 0x9b byte, which is not valid UTF-8, and an escape sequence ended by
    // \a. In the literal, "\ack" is the byte 0x07 followed by "ck".
    const Outcome copied
        = pick(tree, {"--search", tree.path("lib"), "--copy-to", tree.path("st\x9b\x1b]0;PWNED\ack"), "--seed", "1"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_NE(copied.err.find(", copied 1 of 1 into " + tree.path("st\\x9b\\x1b]0;PWNED\\x07ck") + ", playlist "),
        std::string::npos)
        << copied.err;
    // Covers the rest of the message too, including the playlist path after the part matched
    // above: none of the three raw bytes may get through.
    EXPECT_EQ(copied.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << copied.err;
}

TEST(Pick, CopyNamesAreCutToTheBytesTheFolderTakes)
{
    // 255 bytes is the longest name of ext4 (where the tree lies) and tmpfs; each name here takes
    // 254 bytes, and 260 or more once numbered, as UTF-8.
    TempTree tree;
    std::string accents;
    for (int i = 0; i < 125; ++i) {
        accents += "\xc3\xa9";
    }
    std::string clefs;
    for (int i = 0; i < 62; ++i) {
        clefs += "\xf0\x9d\x84\x9e";
    }
    // The names are 125 * 2 + 4, 250 + 4 and 62 * 4 + 6 bytes long. The middle one is Latin-1,
    // whose 250 one-byte letters take 500 bytes as UTF-8.
    const std::string names[] = {accents + ".mp3", std::string(250, '\xe9') + ".mp3", clefs + "xx.mp3"};
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), 254U);
        tree.write("lib/" + name, silentMp3(3));
    }
    const std::string stick = tree.path("stick");
    const Outcome outcome = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--seed", "1", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::string accentsCut;
    // Of the 255 bytes, 6 go to the number and " - " and 4 to ".mp3", which leaves 245. That holds
    // 122 two-byte letters (244 bytes); one more would make the name 256 bytes long.
    for (int i = 0; i < 122; ++i) {
        accentsCut += "\xc3\xa9";
    }
    // The stems are cut by whole characters before the extension, to 6 + 244 + 4 bytes.
    std::vector<std::string> playlist = lines(ReadBytes(stick + "/vantoli.m3u").value_or(""));
    ASSERT_EQ(playlist.size(), 3U);
    std::set<std::string> stems;
    for (std::string& name : playlist) {
        EXPECT_TRUE(std::filesystem::exists(stick + "/" + name)) << name;
        EXPECT_LE(name.size(), 255U);
        // Checks the form "001 - " before the first 6 bytes are cut off, so that the stems can be
        // compared without their numbers.
        ASSERT_EQ(name.substr(3, 3), " - ");
        stems.insert(name.substr(6));
    }
    // Three entries give only two stems: the Latin-1 name, once converted, is cut to the same text
    // as the accented one, and only the numbers keep those copies apart. The third keeps 61 of its
    // 62 four-byte characters and loses the "xx".
    EXPECT_EQ(stems, (std::set<std::string>{accentsCut + ".mp3", clefs.substr(0, 4 * 61) + ".mp3"}));
}

TEST(Pick, AFileThatCannotBeReadIsLeftOutAndTheFillGoesOn)
{
    // Ten files with room for all; one cannot be read by the user the program runs as.
    TempTree tree;
    std::set<std::string> readable;
    for (int i = 0; i < 9; ++i) {
        readable.insert(tree.write("lib/" + std::to_string(i) + ".mp3", silentMp3(2)));
    }
    tree.write("lib/locked.mp3", silentMp3(2));
    ASSERT_EQ(::chmod(tree.path("lib/locked.mp3").c_str(), 0), 0);
    const std::string stick = tree.dir("stick");
    // The program runs as another user when the tests run as root, and that user must be able to
    // write the copies here.
    ASSERT_EQ(::chmod(stick.c_str(), 0777), 0);
    const ChildSetup asNobody{{}, [] {
                                  std::string why;
                                  // Root can read a file whatever its mode, so the locked file
                                  // would be readable without this step. Status 98 marks a failure
                                  // of the step itself.
                                  if (!testing::DropRootRights(why)) {
                                      std::_Exit(98);
                                  }
                              }};
    const std::vector<std::string> args = {"--search", tree.path("lib"), "--seed", "5", "--quiet"};

    std::vector<std::string> listed = args;
    listed.insert(listed.end(), {"--output", "-"});
    const Outcome list = pick(tree, listed, asNobody);
    EXPECT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> entries = lines(list.out);
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), readable);

    std::vector<std::string> copied = args;
    copied.insert(copied.end(), {"--copy-to", stick});
    const Outcome copy = pick(tree, copied, asNobody);
    EXPECT_EQ(copy.status, 0) << copy.err;
    // The unreadable file is left out without a word, and the run still counts as a success.
    EXPECT_EQ(copy.err, "");
    EXPECT_EQ(lines(ReadBytes(stick + "/vantoli.m3u").value_or("")).size(), 9U);
}

TEST(Pick, AFileOfAKernelFileSystemIsNeverACandidate)
{
    // Reached through links: the process's own environment and the kernel's version, both of size 0.
    TempTree tree;
    tree.write("lib/a.mp3", silentMp3(2));
    std::filesystem::create_symlink("/proc/self/environ", tree.path("lib/k.mp3"));
    std::filesystem::create_symlink("/proc/version", tree.path("lib/v.mp3"));
    const std::string stick = tree.path("stick");
    const Outcome copied = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--seed", "1", "--quiet"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.err, "");
    // A link that had been drawn would show up as a further numbered line, such as "002 - k.mp3".
    EXPECT_EQ(ReadBytes(stick + "/vantoli.m3u"), "001 - a.mp3\r\n");
    const Outcome listed = pick(tree, {"--search", tree.path("lib"), "--output", "-", "--quiet"});
    EXPECT_EQ(listed.out, tree.path("lib/a.mp3") + "\r\n");
}

TEST(Pick, ShowsProgressOnATerminalAndOnlyThere)
{
    TempTree tree;
    makeLibrary(tree, 30);
    const std::vector<std::string> args = {"--search", tree.path("lib"), "--size", "4", "--seed", "3"};
    // Builds the arguments of one run. Each run copies into a folder of its own, so that it starts
    // without the copies of the run before.
    const auto withCopy = [&](const char* folder, std::vector<std::string> more = {}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--copy-to", tree.path(folder)});
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };

    const Outcome shown = pickOnTerminal(tree, withCopy("a"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    // "\r" returns to the start of the line and "\033[K" erases to its end, so each status
    // replaces the one before it.
    for (const char* part : {"\r\033[Kwalking: ", " files found", "\r\033[Kcopying: ", " MB [", "%", "\r\033[K"}) {
        EXPECT_NE(shown.err.find(part), std::string::npos) << part << " in " << shown.err;
    }
    // The status line is cleared before the summary, which ends the output on a line of its own.
    const std::string summary = shown.err.substr(shown.err.rfind("\033[K") + 3);
    EXPECT_EQ(summary.rfind("vantoli-pick: ", 0), 0U) << summary;
    EXPECT_TRUE(summary.ends_with("\r\n")) << summary;
    // The terminal turns the final "\n" into "\r\n". The first "\r" must be that one, which shows
    // that the summary is a single line with no status text redrawn in it.
    EXPECT_EQ(summary.find('\r'), summary.size() - 2) << summary;

    const Outcome quiet = pickOnTerminal(tree, withCopy("b", {"--quiet"}));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    // Not a terminal: the summary line alone.
    const Outcome piped = pick(tree, withCopy("c"));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(lines(piped.err).size(), 1U) << piped.err;
    EXPECT_EQ(piped.err.find('\033'), std::string::npos) << piped.err;
}

// The options an option list names, long and short, as the help text or the manual page spells them.
std::set<std::string> optionsNamed(const std::string& text)
{
    // A name counts only at the start of the text or after white space, a comma or "[", so the
    // hyphen inside "first-misfit" is not taken for an option. After its first letter a name may
    // hold only lower-case letters and hyphens; an option with a digit would be cut short there.
    static const std::regex option(R"((?:^|[\s,\[])(--?[a-zA-Z][a-z-]*))");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1].str());
    }
    return names;
}

TEST(Pick, TheManualPageHasTheOptionsAndVersionOfTheProgram)
{
    TempTree tree;
    const char* pagePath = std::getenv("VANTOLI_PICK_MAN");
    // The environment variable takes precedence over the path built into the test. A page that
    // cannot be read becomes empty text, which the next line rejects.
    std::string page = ReadBytes(pagePath != nullptr ? pagePath : VANTOLI_PICK_MAN_PAGE).value_or("");
    ASSERT_NE(page, "");
    // Read as plain text: "\-" is a hyphen, "\fB" and the like change the font.
    page = std::regex_replace(page, std::regex(R"(\\f[BIR])"), "");
    // After both steps "\fB\-\-size\fR" reads "--size". A font code left in front of the hyphens
    // would hide the name from optionsNamed.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    const std::size_t from = page.find(".SH OPTIONS");
    ASSERT_NE(from, std::string::npos);
    // The section ends at the next ".SH "; the search starts one character later so as not to find
    // this heading again. If it is the last section, the rest of the page is taken.
    const std::string options = page.substr(from, page.find(".SH ", from + 1) - from);

    const std::string help = pick(tree, {"--help"}).out;
    // Only the text between these two headings is compared, so renaming either in the help means
    // changing it here.
    std::string helpOptions = help.substr(help.find("Directories:"));
    helpOptions = helpOptions.substr(0, helpOptions.find("Exit status:"));
    // The options the parser takes are those the help and the page describe, and no others.
    std::set<std::string> declared;
    for (const companion::OptionDeclaration& option : companion::OptionTable()) {
        declared.insert(std::string(option.name));
        if (!option.shortName.empty()) {
            declared.insert(std::string(option.shortName));
        }
    }
    // Equal sets fail both ways: when an option is missing from the text and when the text names
    // one the parser does not have.
    EXPECT_EQ(optionsNamed(options), declared);
    EXPECT_EQ(optionsNamed(helpOptions), declared);
    EXPECT_NE(help.find("130 when interrupted"), std::string::npos);
    EXPECT_NE(page.find(".B 130"), std::string::npos);

    const std::string version = pick(tree, {"--version"}).out;
    ASSERT_EQ(version.rfind("vantoli-pick ", 0), 0U) << version;
    // "vantoli-pick " is 13 characters and the output ends in a newline, so 14 are dropped in all:
    // "vantoli-pick 1.2" gives "1.2", and the page must contain "Vantoli 1.2" in double quotes.
    EXPECT_NE(page.find("\"Vantoli " + version.substr(13, version.size() - 14) + "\""), std::string::npos) << version;
}

} // namespace
} // namespace vantoli::companiontest
