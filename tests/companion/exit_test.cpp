// How vantoli-pick ends when it is told to or cannot go on: with 128 + the signal at any moment, and
// with 1 and the reason when the system refuses it memory or a thread, never aborted, leaving
// nothing of the run on the target or in $TMPDIR.
#include "run_pick.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::NamesIn;
using testing::TempTree;

// What the kernel says a process waits in ("wait_for_partner" for the open of a FIFO), or its state
// letter ("Z" once it has ended).
std::string procField(pid_t pid, const char* file)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string text;
    std::getline(in, text);
    if (std::string(file) == "stat") {
        const std::size_t end = text.rfind(')');
        return end == std::string::npos || end + 2 >= text.size() ? "" : text.substr(end + 2, 1);
    }
    return text;
}

// Polls `done` about every 10 ms, at most `tries` times.
template <typename Done> bool waitUntil(Done done, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(Exit, ASignalEndsARunThatWaitsForAFifosReaderWith128AndTheSignal)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        TempTree tree;
        tree.file("lib/a.mp3", 1000);
        const std::string fifo = tree.path("list.m3u");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        Started running(tree, pickCommand({"--search", tree.path("lib"), "--output", fifo, "--quiet"}));
        // The walk of one file is soon done; then the open of the FIFO waits for a reader.
        waitUntil([&] { return procField(running.pid(), "wchan").find("partner") != std::string::npos; }, 1000);
        ::kill(running.pid(), signal);
        const bool ended = waitUntil([&] { return procField(running.pid(), "stat") == "Z"; }, 500);
        std::string read;
        if (!ended) {
            // A program that goes on waiting is let go by a reader, so that the test ends.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
            char chunk[256];
            for (ssize_t got = 0; reader >= 0 && (got = ::read(reader, chunk, sizeof chunk)) > 0;) {
                read.append(chunk, static_cast<std::size_t>(got));
            }
            ::close(reader);
        }
        EXPECT_TRUE(ended);
        const Outcome outcome = running.finish();
        EXPECT_EQ(outcome.status, 128 + signal) << outcome.err;
        EXPECT_EQ(read, "");
    }
}

// The limits' tests convert, and run in the plain build only (see each).
#if VANTOLI_TEST_MEDIA && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A library of four FLAC tones of two seconds, made by ffmpeg, to convert to MP3.
void makeFlacLibrary(const TempTree& tree)
{
    tree.dir("lib");
    for (const char* name : {"lib/a.flac", "lib/b.flac", "lib/c.flac", "lib/d.flac"}) {
        const Outcome made
            = run(tree, {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=2", tree.path(name)});
        ASSERT_EQ(made.status, 0) << made.err;
    }
}

std::vector<std::string> convertingInto(const TempTree& tree, const std::string& stick)
{
    return {"--search", tree.path("lib"), "--formats", "flac", "--copy-to", stick, "--transcode", "mp3", "--quiet"};
}

// Empties the stick and $TMPDIR for the next run.
void clearAfter(const TempTree& tree, const std::string& stick)
{
    std::filesystem::remove_all(stick);
    for (const std::string& name : NamesIn(tree.path("tmp"))) {
        std::filesystem::remove_all(tree.path("tmp/" + name));
    }
}

// What a run that ended with 0 or 1 left: only whole copies and the playlist on the stick, nothing
// in $TMPDIR.
void expectNothingLeft(const TempTree& tree, const std::string& stick)
{
    for (const std::string& name : NamesIn(stick)) {
        EXPECT_EQ(name.rfind(".vantoli-", 0), std::string::npos) << name;
    }
    EXPECT_EQ(NamesIn(tree.path("tmp")), std::vector<std::string>{});
    clearAfter(tree, stick);
}
#endif

// Threads the system will not start (a user's process limit): from the walk's to the conversions',
// wherever the limit falls, the run ends with 1 and the reason, and the target and $TMPDIR are
// left as an interrupt leaves them. The limit counts the processes of a user of the test's own, as
// which the program runs; root has no such limit.
TEST(Exit, ARunWhoseThreadsTheSystemRefusesEndsWithOneAndLeavesNothing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime starts threads of its own (the leak check's at exit), which the limit "
                    "would refuse too; the plain build runs this test";
#elif !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#else
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the process limit is counted for a user of the test's own, which only root can become";
    }
    // No other test runs as this user, whose processes the limit counts: not even nobody.
    constexpr uid_t kOwnUser = 64123;
    TempTree tree;
    makeFlacLibrary(tree);
    ASSERT_EQ(::chmod(tree.root().c_str(), 0777), 0);
    const testing::ScopedEnv temporary("TMPDIR", tree.dir("tmp"));
    ASSERT_EQ(::chmod(tree.path("tmp").c_str(), 0777), 0);
    int refused = 0;
    int done = 0;
    for (rlim_t processes = 1; processes <= 24; ++processes) {
        SCOPED_TRACE(std::to_string(processes) + " processes");
        const std::string stick = tree.dir("stick");
        ASSERT_EQ(::chmod(stick.c_str(), 0777), 0);
        ChildSetup setup;
        setup.beforeExec = [processes] {
            const rlimit limit{processes, processes};
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kOwnUser) != 0
                || ::setuid(kOwnUser) != 0) {
                std::_Exit(3);
            }
        };
        const Outcome outcome = pick(tree, convertingInto(tree, stick), setup);
        ASSERT_NE(outcome.status, 3) << "could not become the test's own user";
        if (outcome.status == 127) {
            continue; // the limit refused the program itself (its exec): it never ran
        }
        if (outcome.status == 0) {
            ++done;
        } else {
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            EXPECT_EQ(outcome.err, "vantoli-pick: cannot go on: Resource temporarily unavailable\n");
            ++refused;
        }
        expectNothingLeft(tree, stick);
    }
    EXPECT_GT(refused, 0) << "no limit refused the run a thread: the test tried nothing";
    EXPECT_GT(done, 0) << "no limit let the run convert";
#endif
}

// Address space limits just above what the program needs to load its libraries: there a thread or
// an allocation is refused somewhere, wherever that is in this build and on this machine. What the
// program throws then is caught; the media libraries themselves may still abort or crash on a
// failed allocation (FFmpeg's avcodec_alloc_context3 aborts, LAME's lame_init_params crashes),
// which no catch reaches, and those runs are not judged.
TEST(Exit, NoExceptionLeavesTheProgramUnderALowMemoryLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than any limit here leaves; the plain build "
                    "runs this test";
#elif !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#else
    TempTree tree;
    makeFlacLibrary(tree);
    const testing::ScopedEnv temporary("TMPDIR", tree.dir("tmp"));
    const auto pickUnder = [&tree](rlim_t megabytes) {
        ChildSetup setup;
        setup.beforeExec = [megabytes] {
            const rlimit limit{megabytes << 20, megabytes << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        };
        return pick(tree, convertingInto(tree, tree.path("stick")), setup);
    };
    // The loader says 127 while it cannot map the libraries: the program never ran.
    rlim_t loads = 60;
    while (loads < 2000 && pickUnder(loads).status == 127) {
        loads += 20;
    }
    ASSERT_LT(loads, 2000U);
    int caught = 0;
    for (rlim_t megabytes = loads - 20; megabytes <= loads + 60; megabytes += 2) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        tree.dir("stick");
        const Outcome outcome = pickUnder(megabytes);
        EXPECT_EQ(outcome.err.find("terminate called"), std::string::npos) << outcome.err;
        if (outcome.status == 0 || outcome.status == 1) {
            caught += outcome.err.find("vantoli-pick: cannot go on: ") != std::string::npos ? 1 : 0;
            expectNothingLeft(tree, tree.path("stick"));
        } else {
            clearAfter(tree, tree.path("stick"));
        }
    }
    EXPECT_GT(caught, 0) << "no limit refused the run anything: the test tried nothing";
#endif
}

} // namespace
} // namespace vantoli::companiontest
