#include "companion/console.h"
#include "companion/exit_status.h"
#include "companion/options.h"
#include "companion/pick_run.h"
#include "vantoli_version.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = vantoli::companion::CommandLineArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    argumentTexts.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    vantoli::companion::UseBinaryStandardOutput();
    const vantoli::companion::ParsedArguments parsed
        = vantoli::companion::ParseArguments(static_cast<int>(argumentTexts.size()), argumentTexts.data());
    if (std::holds_alternative<vantoli::companion::ShowHelp>(parsed)) {
        std::fputs(vantoli::companion::HelpText().c_str(), stdout);
        return ExitCode(vantoli::companion::ExitStatus::Done);
    }
    if (std::holds_alternative<vantoli::companion::ShowVersion>(parsed)) {
        std::puts("vantoli-pick " VANTOLI_VERSION);
        return ExitCode(vantoli::companion::ExitStatus::Done);
    }
    if (const auto* error = std::get_if<vantoli::companion::UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return ExitCode(vantoli::companion::ExitStatus::Usage);
    }
    if (const auto* failure = std::get_if<vantoli::companion::StartFailure>(&parsed)) {
        std::fprintf(stderr, "%s\n", failure->message.c_str());
        return ExitCode(vantoli::companion::ExitStatus::Failed);
    }
    // Interrupted, the walk or the copy stops at the next step and removes its temporary file.
    const std::atomic<bool>& stop = vantoli::companion::StopOnInterrupt();
    return ExitCode(vantoli::companion::RunPick(std::get<vantoli::companion::PickOptions>(parsed), stop));
}
