#include "platform/eject.h"

#include "platform/posix_fd.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantoli::platform
{

namespace
{

constexpr const char* kUdisksctl = "udisksctl";
// Enough of udisksctl's error output for any reason it gives; the rest is read and dropped.
constexpr std::size_t kMaxReason = 4096;

struct ChildRun
{
    bool succeeded = false; // started and exited with 0
    std::string errorOutput;
};

// The first executable file of that name in a folder of PATH, as execvp would find it; empty when none.
std::string findOnPath(const std::string& name)
{
    const char* searchPath = std::getenv("PATH");
    const std::string folders = searchPath != nullptr ? searchPath : "/bin:/usr/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = end == start ? std::string(".") : folders.substr(start, end - start);
        std::string candidate = folder + "/" + name;
        struct stat status
        {
        };
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

void trimEnd(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
}

// The descriptor moved above 0, 1 and 2 where a process started with those closed got one of them:
// the child's own standard descriptors are set up over those numbers. -1 when it cannot be.
int aboveStandardDescriptors(int fd)
{
    if (fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// Runs `program` with `arguments` (no shell: each one reaches it as it is), with no input and its
// output dropped, and waits for it; its error output is kept.
ChildRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    ChildRun run;
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        run.errorOutput = std::strerror(errno);
        return run;
    }
    UniqueFd readEnd(aboveStandardDescriptors(errorPipe[0]));
    UniqueFd writeEnd(aboveStandardDescriptors(errorPipe[1]));
    if (readEnd.get() < 0 || writeEnd.get() < 0) {
        run.errorOutput = std::strerror(errno);
        return run;
    }

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argPointers;
    argPointers.reserve(argv.size() + 1);
    for (std::string& argument : argv) {
        argPointers.push_back(argument.data());
    }
    argPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    pid_t child = -1;
    const int spawnError = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.close();
    if (spawnError != 0) {
        run.errorOutput = program + ": " + std::strerror(spawnError);
        return run;
    }

    // Read to the end before waiting: a child with much to say would otherwise block on a full pipe.
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const std::size_t keep = std::min(static_cast<std::size_t>(got), kMaxReason - run.errorOutput.size());
        run.errorOutput.append(buffer, keep);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    trimEnd(run.errorOutput);
    if (waited < 0) {
        run.errorOutput = std::strerror(errno);
        return run;
    }
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (run.errorOutput.empty() && WIFSIGNALED(status)) {
        run.errorOutput = ::strsignal(WTERMSIG(status));
    }
    return run;
}

// udisks, through its command-line client: it needs the system bus, and no rights of root.
class UdisksEjector : public DriveEjector
{
public:
    bool available() override
    {
        const std::string program = findOnPath(kUdisksctl);
        return !program.empty() && runProgram(program, {"status"}).succeeded;
    }

    EjectResult eject(const RemovableDrive& drive) override
    {
        EjectResult result;
        const std::string program = findOnPath(kUdisksctl);
        if (program.empty()) {
            result.reason = std::string(kUdisksctl) + ": " + std::strerror(ENOENT);
            return result;
        }
        ChildRun run = runProgram(program, {"unmount", "-b", drive.device});
        if (!run.succeeded) {
            result.reason = std::move(run.errorOutput);
            return result;
        }
        result.unmounted = true;
        run = runProgram(program, {"power-off", "-b", drive.device});
        if (!run.succeeded) {
            result.reason = std::move(run.errorOutput);
            return result;
        }
        result.poweredOff = true;
        return result;
    }
};

} // namespace

std::unique_ptr<DriveEjector> SystemEjector()
{
    return std::make_unique<UdisksEjector>();
}

} // namespace vantoli::platform
