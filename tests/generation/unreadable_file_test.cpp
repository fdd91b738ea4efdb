// A drawn file that this user cannot open for reading: the fill leaves it out and goes on, so that a
// playlist never lists a file that cannot be played. Root reads everything: the checks run in a
// child dropped to nobody.
#include "platform/file_info.h"
#include "support/child_process.h"
#include "support/random_pick_run.h"
#include "support/string_lists.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace vantoli
{
namespace
{

using testing::Check;
using testing::RunInChild;
using testing::TempTree;

TEST(UnreadableFile, TheLengthOfAFileThatCannotBeReadIsNothing)
{
    TempTree tree;
    tree.file("open.mp3", 1234);
    tree.file("locked.mp3", 99);
    ::chmod(tree.path("locked.mp3").c_str(), 0);
    tree.file("read-only.mp3", 77);
    ::chmod(tree.path("read-only.mp3").c_str(), 0444);
    tree.dir("folder.mp3");
    ::mkfifo(tree.path("pipe.mp3").c_str(), 0666);
    std::filesystem::create_symlink("open.mp3", tree.path("link.mp3"));
    std::filesystem::create_symlink("locked.mp3", tree.path("link-to-locked.mp3"));
    std::filesystem::create_symlink("nowhere.mp3", tree.path("dangling.mp3"));
    const struct
    {
        const char* name;
        std::optional<std::uint64_t> length;
    } cases[] = {
        {"open.mp3", 1234},
        {"locked.mp3", std::nullopt},
        {"read-only.mp3", 77},
        {"folder.mp3", std::nullopt},
        {"pipe.mp3", std::nullopt}, // and the open does not wait for a writer
        {"link.mp3", 1234},
        {"link-to-locked.mp3", std::nullopt},
        {"dangling.mp3", std::nullopt},
        {"missing.mp3", std::nullopt},
    };
    const std::string report = RunInChild([&] {
        std::string failures;
        if (!testing::DropRootRights(failures)) {
            return failures;
        }
        for (const auto& c : cases) {
            Check(failures, platform::ReadableFileLength(tree.path(c.name)) == c.length, c.name);
        }
        return failures;
    });
    EXPECT_EQ(report, "");
}

TEST(UnreadableFile, APickAsTheWindowMakesItLeavesItOutAndFillsOn)
{
    TempTree tree;
    for (int i = 0; i < 9; ++i) {
        tree.file("lib/" + std::to_string(i) + ".mp3", 1000);
    }
    tree.file("lib/locked.mp3", 1000);
    ::chmod(tree.path("lib/locked.mp3").c_str(), 0);
    StringList readable;
    for (int i = 0; i < 9; ++i) {
        readable.push_back(tree.path("lib/" + std::to_string(i) + ".mp3"));
    }
    const std::string report = RunInChild([&] {
        std::string failures;
        if (!testing::DropRootRights(failures)) {
            return failures;
        }
        // Room for all ten: the fill must draw the locked file, leave it out and take the other nine.
        const testing::RandomPickOutcome outcome = testing::RunRandomPick({tree.path("lib")}, "1");
        Check(failures, outcome.completed, "the walk stopped");
        Check(failures, testing::Sorted(outcome.playlist) == testing::Sorted(readable), "not the nine readable files");
        Check(failures, outcome.total == 9000, "not their 9000 bytes");
        return failures;
    });
    EXPECT_EQ(report, "");
}

} // namespace
} // namespace vantoli
