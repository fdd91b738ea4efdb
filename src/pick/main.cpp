#include "pick/exit_status.h"
#include "pick/options.h"
#include "pick/pick_run.h"
#include "vantoli_version.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <variant>

namespace
{

std::atomic<bool> g_stop{false};

// SIGINT and SIGTERM are taken by one thread of their own, which sets the flag the walk and the copy
// check at each step: blocked here before any other thread starts, they reach no other thread, and
// no handler runs in the middle of the program's own code.
void stopOnInterrupt()
{
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::thread([interrupts] {
        for (;;) {
            int signal = 0;
            if (sigwait(&interrupts, &signal) == 0) {
                g_stop = true;
            }
        }
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    const vantoli::pick::ParsedArguments parsed = vantoli::pick::ParseArguments(argc, argv);
    if (std::holds_alternative<vantoli::pick::ShowHelp>(parsed)) {
        std::fputs(vantoli::pick::HelpText().c_str(), stdout);
        return ExitCode(vantoli::pick::ExitStatus::Done);
    }
    if (std::holds_alternative<vantoli::pick::ShowVersion>(parsed)) {
        std::puts("vantoli-pick " VANTOLI_VERSION);
        return ExitCode(vantoli::pick::ExitStatus::Done);
    }
    if (const auto* error = std::get_if<vantoli::pick::UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return ExitCode(vantoli::pick::ExitStatus::Usage);
    }
    if (const auto* failure = std::get_if<vantoli::pick::StartFailure>(&parsed)) {
        std::fprintf(stderr, "%s\n", failure->message.c_str());
        return ExitCode(vantoli::pick::ExitStatus::Failed);
    }
    // Interrupted, the walk or the copy stops at the next step and removes its temporary file.
    stopOnInterrupt();
    return ExitCode(vantoli::pick::RunPick(std::get<vantoli::pick::PickOptions>(parsed), g_stop));
}
