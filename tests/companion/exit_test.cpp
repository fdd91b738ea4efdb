// How vantoli-pick ends when it is told to or cannot go on: with 128 + the signal at any moment, and
// with 1 and the reason when the system refuses it memory or a thread, never aborted, leaving
// nothing of the run on the target or in $TMPDIR.
#include "run_pick.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

#if VANTOLI_TEST_MEDIA
// A FLAC tone of two seconds, made by ffmpeg.
void makeFlac(const TempTree& tree, const std::string& relative)
{
    const Outcome made
        = run(tree, {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=2", tree.path(relative)});
    ASSERT_EQ(made.status, 0) << made.err;
}
#endif

// Address space limits from where the program cannot even load its libraries to where the run
// converts all: in between, a thread or an allocation is refused somewhere, wherever it is.
TEST(Exit, ARunThatTheSystemRefusesMemoryOrAThreadEndsWithOneAndLeavesNothing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than any limit here leaves; the plain build "
                    "runs this test";
#elif !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#else
    TempTree tree;
    tree.dir("lib");
    for (const char* name : {"lib/a.flac", "lib/b.flac", "lib/c.flac", "lib/d.flac"}) {
        makeFlac(tree, name);
    }
    const testing::ScopedEnv temporary("TMPDIR", tree.dir("tmp"));
    int refused = 0;
    for (rlim_t megabytes = 120; megabytes <= 600; megabytes += 20) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const std::string stick = tree.dir("stick" + std::to_string(megabytes));
        ChildSetup setup;
        setup.beforeExec = [megabytes] {
            const rlimit limit{megabytes << 20, megabytes << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        };
        const Outcome outcome = pick(tree,
            {"--search", tree.path("lib"), "--formats", "flac", "--copy-to", stick, "--transcode", "mp3", "--quiet"},
            setup);
        if (outcome.status == 127) {
            continue; // the loader could not map the libraries: the program never ran
        }
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status << " " << outcome.err;
        if (outcome.status == 1 && outcome.err.find("vantoli-pick: cannot go on: ") != std::string::npos) {
            ++refused;
        }
        for (const std::string& name : NamesIn(stick)) {
            EXPECT_EQ(name.rfind(".vantoli-", 0), std::string::npos) << name;
        }
        EXPECT_EQ(NamesIn(tree.path("tmp")), std::vector<std::string>{});
        std::filesystem::remove_all(stick);
    }
    EXPECT_GT(refused, 0) << "no limit refused the run anything: the test tried nothing";
#endif
}

} // namespace
} // namespace vantoli::companiontest
