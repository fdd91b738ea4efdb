/*
 * Runs a test body in a forked child and brings its findings back as text over a pipe, so that a
 * crash, a hang or a dropped privilege stays out of the test program. An empty result means the
 * body had nothing to report and the child exited normally. Check gathers failed conditions into
 * such a report; the other helpers prepare a change of user and an argument array for exec.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantoli::testing
{

namespace
{

constexpr uid_t kNobody = 65534;

std::string failure(std::string_view what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

void writeAllTo(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

std::string RunInChild(const std::function<std::string()>& body, std::chrono::seconds limit)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return failure("pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return failure("fork");
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("exception: ") + error.what();
        }
        writeAllTo(pipeFds[1], report);
        ::_exit(0); // no destructors or exit handlers of the parent's state run twice
    }
    ::close(pipeFds[1]);

    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timedOut = false;
    for (;;) {
        // Worked out anew on each pass, so that neither signals nor a slow trickle of output can
        // stretch the limit.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is end of file, which comes only once no write end is open; that is why the parent
        // closed its own copy before this loop.
        if (got <= 0) {
            break;
        }
        report.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    if (timedOut) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    // Reaped only after the pipe is drained, since a child with a report larger than the pipe
    // holds would block in write. A child that timed out has been killed by now, so this wait
    // ends.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (timedOut) {
        return "still running after " + std::to_string(limit.count()) + " s (a hang): killed. " + report;
    }
    if (WIFSIGNALED(status)) {
        return "child killed by signal " + std::to_string(WTERMSIG(status)) + ". " + report;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child exited with status " + std::to_string(WEXITSTATUS(status)) + ". " + report;
    }
    return report;
}

void Check(std::string& report, bool ok, std::string_view what)
{
    if (!ok) {
        report.append(what).append("; ");
    }
}

bool DropRootRights(std::string& why)
{
    if (::geteuid() != 0) {
        return true;
    }
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        why = failure("root could not become nobody");
        return false;
    }
    return true;
}

std::vector<char*> ExecArguments(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        // The pointers borrow the strings' own storage, so argv must outlive the result and stay
        // unchanged while it is used.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // The exec calls find the end of the arguments by this null pointer.
    args.push_back(nullptr);
    return args;
}

} // namespace vantoli::testing
