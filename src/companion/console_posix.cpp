#include "companion/console.h"

#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vantoli::companion
{
namespace
{

std::atomic<int> g_signal{0};
int g_outputError = 0; // the reason the first failed write to standard output gave

// Sent to the main thread to end a system call that waits on something outside the program (the
// open of a FIFO that nothing reads), which then fails with EINTR: its handler does nothing.
int wakeSignal()
{
    return SIGRTMIN;
}

void onWake(int) { }

bool write(std::FILE* stream, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardOutput() { }

bool StatusLineTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::string UserStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    return state != nullptr && *state == '/' ? std::string(state)
                                             : std::string(home != nullptr ? home : "") + "/.local/state";
}

void WriteOutput(std::string_view text)
{
    if (!write(stdout, text) && g_outputError == 0) {
        g_outputError = errno;
    }
}

void WriteError(std::string_view text)
{
    write(stderr, text);
}

void DrawStatusLine(std::string_view text)
{
    write(stderr, "\r\033[K");
    write(stderr, text);
}

void ClearStatusLine()
{
    write(stderr, "\r\033[K");
}

// As GNU programs close it: an error on the way (the stream's flag) or at the last flush fails,
// and so does a standard output that was closed to begin with, once something was written to it.
std::optional<std::string> CloseStandardOutput()
{
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool pending = __fpending(stdout) > 0 || failedBefore;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (closed && !failedBefore) {
        return std::nullopt;
    }
    if (!closed && errno == EBADF && !pending) {
        return std::nullopt;
    }
    const int reason = g_outputError != 0 ? g_outputError : errno;
    return std::string(reason != 0 ? std::strerror(reason) : "write error");
}

// SIGINT and SIGTERM are taken by one thread of their own, which sets the flag: blocked here before
// any other thread starts, they reach no other thread, and no handler runs in the middle of the
// program's own code. The main thread is woken once, in case it waits where the flag cannot reach
// it; a second signal ends the program at once.
const std::atomic<bool>& StopOnInterrupt()
{
    static std::atomic<bool> stop{false};
    struct sigaction wake = {};
    wake.sa_handler = onWake; // without SA_RESTART, so that the wait it lands in ends
    sigemptyset(&wake.sa_mask);
    sigaction(wakeSignal(), &wake, nullptr);
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    const pthread_t mainThread = pthread_self();
    std::thread([interrupts, mainThread] {
        for (;;) {
            int signal = 0;
            if (sigwait(&interrupts, &signal) != 0) {
                continue;
            }
            if (stop) {
                std::_Exit(128 + signal);
            }
            g_signal = signal;
            stop = true;
            pthread_kill(mainThread, wakeSignal());
        }
    }).detach();
    return stop;
}

int InterruptedExitCode()
{
    const int signal = g_signal;
    return 128 + (signal != 0 ? signal : SIGINT);
}

} // namespace vantoli::companion
