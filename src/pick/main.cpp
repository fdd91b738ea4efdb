#include "pick/options.h"
#include "pick/pick_run.h"

#include <csignal>
#include <cstdio>
#include <variant>

namespace
{

constexpr int kFailed = 1;
constexpr int kUsage = 2;

volatile std::sig_atomic_t g_stop = 0;

void stopSoon(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    const vantoli::pick::ParsedArguments parsed = vantoli::pick::ParseArguments(argc, argv);
    if (std::holds_alternative<vantoli::pick::ShowHelp>(parsed)) {
        std::fputs(vantoli::pick::kHelpText, stdout);
        return 0;
    }
    if (std::holds_alternative<vantoli::pick::ShowVersion>(parsed)) {
        std::puts("vantoli-pick " VANTOLI_VERSION);
        return 0;
    }
    if (const auto* error = std::get_if<vantoli::pick::UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return kUsage;
    }
    if (const auto* failure = std::get_if<vantoli::pick::StartFailure>(&parsed)) {
        std::fprintf(stderr, "%s\n", failure->message.c_str());
        return kFailed;
    }
    // Interrupted, the walk or the copy stops at the next step and removes its temporary file.
    std::signal(SIGINT, stopSoon);
    std::signal(SIGTERM, stopSoon);
    return vantoli::pick::RunPick(std::get<vantoli::pick::PickOptions>(parsed), g_stop);
}
