#include "platform/thread_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace vantoli
{
namespace
{

struct Opened
{
    int fd = -1;
    bool onlyThere = false; // open in the thread that opened it, and not in the main thread
};

// Opens /dev/null on a thread of its own, lets the main thread look at the descriptor, and closes it.
Opened OpenOnAThread(bool ownTable)
{
    Opened opened;
    int ready[2];
    int looked[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(looked), 0);
    std::thread opener([&] {
        if (ownTable) {
            platform::OwnOpenFileTable();
        }
        opened.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        char byte = 0;
        EXPECT_EQ(::write(ready[1], &byte, 1), 1);
        EXPECT_EQ(::read(looked[0], &byte, 1), 1);
        opened.onlyThere = ::fcntl(opened.fd, F_GETFD) != -1;
        ::close(opened.fd);
    });
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    const bool seenByMain = ::fcntl(opened.fd, F_GETFD) != -1;
    EXPECT_EQ(::write(looked[1], &byte, 1), 1);
    opener.join();
    for (const int fd : {ready[0], ready[1], looked[0], looked[1]}) {
        ::close(fd);
    }
    opened.onlyThere = opened.onlyThere && !seenByMain;
    return opened;
}

// With a table of its own, a file the thread opens is not among the main thread's; without, it is.
TEST(OwnOpenFileTable, AThreadsFilesAreItsOwn)
{
    const Opened own = OpenOnAThread(true);
    ASSERT_GE(own.fd, 0);
    EXPECT_TRUE(own.onlyThere);
    const Opened shared = OpenOnAThread(false);
    ASSERT_GE(shared.fd, 0);
    EXPECT_FALSE(shared.onlyThere);
}

} // namespace
} // namespace vantoli
