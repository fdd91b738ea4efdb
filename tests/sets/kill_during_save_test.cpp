// The program killed while it saves a large set file: afterwards the file must be the old set or the
// new one, never a mix of the two, and never empty.
#include "sets/set_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

StringList manyDirs(const std::string& stem, std::size_t count)
{
    StringList dirs;
    for (std::size_t i = 0; i < count; ++i) {
        dirs.push_back("/music/" + stem + "/" + std::to_string(i) + "/a folder name of a realistic length");
    }
    return dirs;
}

bool hasTemporary(const std::string& dir, const std::string& target)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.path() != target) {
            return true;
        }
    }
    return false;
}

TEST(KillDuringSave, TheSetFileIsAlwaysTheOldOrTheNewOne)
{
    constexpr int kKills = 300;
    TempTree tree;
    const std::string path = tree.path("session.vtl");
    // Two sets of different sizes, so that a file holding parts of both shows.
    const StringList oldSet = manyDirs("old", 20'000);
    const StringList newSet = manyDirs("new", 25'000);
    const std::string oldText = SetFileText(oldSet, oldSet);
    const std::string newText = SetFileText(newSet, {});
    ASSERT_TRUE(SaveSetFile(path, oldSet, oldSet));

    // How long one save takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveSetFile(path, newSet, {}));
    ASSERT_TRUE(SaveSetFile(path, oldSet, oldSet));
    const auto saveTime = (std::chrono::steady_clock::now() - start) / 2;

    std::mt19937_64 engine(kKills);
    int mixed = 0;
    int killedMidSave = 0; // the kill left a temporary file: it came while the bytes were being written
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (bool next = true;; next = !next) {
                if (next) {
                    SaveSetFile(path, newSet, {});
                } else {
                    SaveSetFile(path, oldSet, oldSet);
                }
            }
        }
        if (kill % 3 == 0) {
            // At any moment of the saves, building the text included.
            std::uniform_int_distribution<long long> delay(0, std::chrono::nanoseconds(saveTime).count());
            std::this_thread::sleep_for(std::chrono::nanoseconds(delay(engine)));
        } else {
            // Aimed at the write: the moment the temporary file is seen, or a little later. Seen, it
            // still has its bytes to take and a flush to wait for, so the first lands mid-write even
            // where saves are fast and the second alone would often come after the rename.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!hasTemporary(tree.root(), path) && std::chrono::steady_clock::now() < giveUp) { }
            if (kill % 3 == 2) {
                std::uniform_int_distribution<int> delay(0, 2000);
                std::this_thread::sleep_for(std::chrono::microseconds(delay(engine)));
            }
        }
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);

        const auto bytes = ReadBytes(path);
        if (!bytes || (*bytes != oldText && *bytes != newText)) {
            ++mixed;
        }
        if (hasTemporary(tree.root(), path)) {
            ++killedMidSave;
        }
        for (const auto& entry : fs::directory_iterator(tree.root())) {
            if (entry.path() != path) {
                fs::remove(entry.path());
            }
        }
    }
    EXPECT_EQ(mixed, 0);
    // Kills that all came between saves would leave the old or the new set whatever the writer does.
    EXPECT_GT(killedMidSave, 0);
    std::cout << kKills << " saves killed, " << killedMidSave << " of them while the file was being written, " << mixed
              << " files neither the old nor the new set (one save takes "
              << std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() << " us)\n";
}

} // namespace
} // namespace vantoli
