#include "companion/console.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace vantoli::companion
{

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

// SIGINT and SIGTERM are taken by one thread of their own, which sets the flag: blocked here before
// any other thread starts, they reach no other thread, and no handler runs in the middle of the
// program's own code. A second one ends the program at once, where it waits on something that the
// flag cannot reach (a FIFO with no reader).
const std::atomic<bool>& StopOnInterrupt()
{
    static std::atomic<bool> stop{false};
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::thread([interrupts] {
        for (;;) {
            int signal = 0;
            if (sigwait(&interrupts, &signal) == 0 && stop.exchange(true)) {
                std::_Exit(130);
            }
        }
    }).detach();
    return stop;
}

} // namespace vantoli::companion
