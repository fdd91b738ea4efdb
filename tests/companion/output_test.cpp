// Where --output may write: an ordinary file is replaced whole, a pipe or a character device is
// written straight through, and anything else, or a file its owner may not write, is left as it is.
#include "run_pick.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace vantoli::companiontest
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

constexpr uid_t kNobody = 65534;

// A library of one file, so that every run's playlist is known.
struct OneSongLibrary
{
    TempTree tree;
    std::string lib = tree.dir("lib");
    std::string song = tree.file("lib/song.mp3", 1000);
    std::string playlist = song + "\r\n";

    Outcome pickTo(const std::string& output) const
    {
        return pick(tree, {"--search", lib, "--output", output, "--quiet"});
    }
};

// Refused with exit 1 and the message naming the playlist, with the system's reason where the
// system gave one (a refusal of the program's own, such as a folder in the way, has none).
bool refusedWithItsMessage(const Outcome& outcome, const std::string& output, const std::string& reason)
{
    return outcome.status == 1
        && outcome.err
        == "vantoli-pick: cannot write the playlist " + output + (reason.empty() ? "" : ": " + reason) + "\n";
}

TEST(PickOutput, WritesStraightThroughAPipeOrACharacterDevice)
{
    OneSongLibrary library;
    // As a shell's >(player) hands it over: a pipe the program inherits, named by /dev/fd.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const Outcome throughPipe = library.pickTo("/dev/fd/" + std::to_string(pipeFds[1]));
    ::close(pipeFds[1]);
    std::string received;
    char chunk[4096];
    for (ssize_t got = 0; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        received.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    EXPECT_EQ(throughPipe.status, 0) << throughPipe.err;
    EXPECT_EQ(received, library.playlist);

    const std::string fifo = library.tree.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const Outcome throughFifo = library.pickTo(fifo);
    const ssize_t got = ::read(reader, chunk, sizeof chunk);
    ::close(reader);
    EXPECT_EQ(throughFifo.status, 0) << throughFifo.err;
    EXPECT_EQ(std::string(chunk, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), library.playlist);
    EXPECT_TRUE(fs::is_fifo(fifo));

    const Outcome toNull = library.pickTo("/dev/null");
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(PickOutput, RefusesABlockDeviceADirectoryAMissingFolderAndALinkLoop)
{
    OneSongLibrary library;
    const TempTree& tree = library.tree;
    const std::string loop = tree.path("loop.m3u");
    ASSERT_EQ(::symlink("loop.m3u", loop.c_str()), 0);
    std::vector<std::pair<std::string, std::string>> outputs = {{tree.dir("folder"), ""},
        {tree.path("missing/x.m3u"), "No such file or directory"}, {loop, "Too many levels of symbolic links"}};
    if (::geteuid() == 0) {
        outputs.emplace_back(tree.path("block"), "");
        ASSERT_EQ(::mknod(outputs.back().first.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    }
    for (const auto& [output, reason] : outputs) {
        SCOPED_TRACE(output);
        const Outcome outcome = library.pickTo(output);
        EXPECT_TRUE(refusedWithItsMessage(outcome, output, reason)) << outcome.err;
    }
    EXPECT_TRUE(fs::is_empty(tree.path("folder")));
    EXPECT_FALSE(fs::exists(tree.path("missing")));
    EXPECT_EQ(fs::read_symlink(loop), "loop.m3u");
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::is_block_file(tree.path("block")));
    }
}

TEST(PickOutput, WritesUnderTheLongestNamesAFileSystemTakes)
{
    OneSongLibrary library;
    const std::string output = library.tree.path(std::string(250, 'o') + ".m3u");
    const Outcome toFile = library.pickTo(output);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(ReadBytes(output), library.playlist);

    testing::ScopedEnv home("HOME", library.tree.path("home"));
    testing::ScopedEnv config("XDG_CONFIG_HOME", library.tree.path("config"));
    const std::string name(234, 'n');
    const Outcome toDesktop = pick(library.tree, {"--search", library.lib, "--name", name, "--quiet"});
    EXPECT_EQ(toDesktop.status, 0) << toDesktop.err;
    EXPECT_EQ(ReadBytes(library.tree.path("home/Desktop/" + name + ".m3u")), library.playlist);
}

// Run in a child: as "nobody" (root writes any file), makes a playlist of its own, makes it read-only
// and picks onto it. Ends with 0 when the run was refused and the file left as it was.
[[noreturn]] void pickOntoOwnReadOnlyFile(const OneSongLibrary& library, const std::string& output)
{
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        std::fputs("root could not become nobody\n", stderr);
        std::_Exit(3);
    }
    {
        std::FILE* file = std::fopen(output.c_str(), "wb");
        if (file == nullptr || std::fputs("/old.mp3\r\n", file) < 0 || std::fclose(file) != 0
            || ::chmod(output.c_str(), 0444) != 0) {
            std::fputs("the old playlist could not be made\n", stderr);
            std::_Exit(4);
        }
    }
    const Outcome outcome = library.pickTo(output);
    if (!refusedWithItsMessage(outcome, output, "Permission denied")) {
        std::fprintf(stderr, "not refused: status %d, %s\n", outcome.status, outcome.err.c_str());
        std::_Exit(1);
    }
    std::_Exit(0);
}

TEST(PickOutput, LeavesAFileItsOwnerMadeReadOnly)
{
    OneSongLibrary library;
    const std::string folder = library.tree.dir("mine");
    // The run's caught output goes to files in the tree's root, which "nobody" must be able to make.
    ASSERT_EQ(::chmod(library.tree.root().c_str(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    const std::string output = folder + "/list.m3u";
    EXPECT_EXIT(pickOntoOwnReadOnlyFile(library, output), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(output), "/old.mp3\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

// A child's standard output replaced before it becomes the program: by /dev/full, or closed.
ChildSetup standardOutputOn(const char* device)
{
    ChildSetup setup;
    setup.beforeExec = [device] {
        if (device == nullptr) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(::open(device, O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
        }
    };
    return setup;
}

TEST(PickOutput, AStandardOutputThatTakesNothingFailsEveryRunThatWritesToIt)
{
    OneSongLibrary library;
    const std::string listed = library.tree.path("listed.m3u");
    const std::vector<std::vector<std::string>> writers = {
        {"--help"},
        {"--version"},
        {"--search", library.lib, "--output", listed, "--json"},
        {"--search", library.lib, "--output", listed, "--dry-run", "--quiet"},
        {"--search", library.lib, "--copy-to", library.tree.path("stick"), "--dry-run", "--quiet"},
    };
    for (const std::vector<std::string>& args : writers) {
        SCOPED_TRACE(args.back());
        const Outcome full = pick(library.tree, args, standardOutputOn("/dev/full"));
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "vantoli-pick: cannot write to standard output: No space left on device\n");
        const Outcome closed = pick(library.tree, args, standardOutputOn(nullptr));
        EXPECT_EQ(closed.status, 1);
        EXPECT_EQ(closed.err, "vantoli-pick: cannot write to standard output: Bad file descriptor\n");
    }
    EXPECT_FALSE(fs::exists(library.tree.path("stick")));
    // The playlist itself there: the run fails with its own message, and only that one.
    for (const char* device : {"/dev/full", static_cast<const char*>(nullptr)}) {
        const Outcome playlist
            = pick(library.tree, {"--search", library.lib, "--output", "-", "--quiet"}, standardOutputOn(device));
        EXPECT_EQ(playlist.status, 1);
        EXPECT_EQ(lines(playlist.err).size(), 1U) << playlist.err;
        EXPECT_EQ(playlist.err.rfind("vantoli-pick: cannot write the playlist", 0), 0U) << playlist.err;
    }
    // A run that writes nothing there does not mind where it leads.
    const Outcome quiet
        = pick(library.tree, {"--search", library.lib, "--output", listed, "--quiet"}, standardOutputOn(nullptr));
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(ReadBytes(listed), library.playlist);
}

} // namespace
} // namespace vantoli::companiontest
