/*
 * Forks a child, points its standard output and error at files in the test's tree or at a
 * pseudo-terminal, and replaces it by the program. The parent then reaps the child and turns its
 * wait status and captured bytes into an Outcome. The capture files are read only after the child
 * is reaped, so they hold what it wrote in full.
 */
#include "run_pick.h"
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace vantoli::companiontest
{
namespace
{

// In a child: replaces the process by the program, or ends it with 127.
[[noreturn]] void execute(const std::vector<std::string>& argv)
{
    std::vector<char*> args = testing::ExecArguments(argv);
    ::execvp(args[0], args.data());
    // Reached only when execvp fails; _Exit skips the exit handlers and stdio buffers copied from
    // the test process.
    std::_Exit(127);
}

// Retries when a signal interrupts the wait. A normal exit gives its own status, death by a signal
// 128 plus its number (SIGKILL, 9, gives 137), and anything else -1.
int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

Started::Started(const testing::TempTree& tree, const std::vector<std::string>& argv, const ChildSetup& setup)
    : m_outPath(tree.path(outputName("out")))
    , m_errPath(tree.path(outputName("err")))
{
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), STDOUT_FILENO);
        ::dup2(::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), STDERR_FILENO);
        if (setup.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so a write past the limit fails with
            // EFBIG instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.beforeExec) {
            setup.beforeExec();
        }
        execute(argv);
    }
}

Started::~Started()
{
    // finish() sets m_pid to -1, so only a child not yet waited for is killed and reaped here.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        finish();
    }
}

Outcome Started::finish()
{
    Outcome outcome;
    outcome.status = waitFor(m_pid);
    m_pid = -1;
    outcome.out = takeFile(m_outPath);
    outcome.err = takeFile(m_errPath);
    return outcome;
}

Outcome run(const testing::TempTree& tree, const std::vector<std::string>& argv, const ChildSetup& setup)
{
    return Started(tree, argv, setup).finish();
}

std::vector<std::string> pickCommand(std::vector<std::string> args)
{
    const char* path = std::getenv("VANTOLI_PICK");
    args.insert(args.begin(), path != nullptr ? path : VANTOLI_BUILT_PICK);
    return args;
}

Outcome pick(const testing::TempTree& tree, std::vector<std::string> args, const ChildSetup& setup)
{
    return run(tree, pickCommand(std::move(args)), setup);
}

Outcome pickOnTerminal(const testing::TempTree& tree, std::vector<std::string> args)
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        return {};
    }
    const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    const std::string outPath = tree.path(outputName("out"));
    const std::vector<std::string> argv = pickCommand(std::move(args));
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(side, STDERR_FILENO);
        ::close(side);
        ::close(terminal);
        execute(argv);
    }
    ::close(side);
    // The parent's copy of the terminal's side is closed by now; were it open, the read loop would
    // never end. Reading comes before waiting because a program that fills the terminal's buffer
    // blocks until it is drained.
    Outcome outcome;
    char chunk[4096];
    // Once the program has closed its side, reading fails with EIO.
    for (ssize_t got = 0; (got = ::read(terminal, chunk, sizeof chunk)) > 0;) {
        outcome.err.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    outcome.status = waitFor(child);
    outcome.out = takeFile(outPath);
    return outcome;
}

} // namespace vantoli::companiontest
