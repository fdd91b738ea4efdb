/*
 * Parses the command line, answers help, version and errors on the spot, and otherwise hands the
 * options to RunPick, whose status becomes the exit code. Requested text goes to standard output,
 * failures to standard error.
 */
#include "pick/console.h"
#include "pick/exit_status.h"
#include "pick/options.h"
#include "pick/pick_run.h"
#include "vantoli_version.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = vantoli::pick::CommandLineArguments(argc, argv);
    // These pointers borrow from the strings in arguments, which must therefore stay unchanged
    // while they are parsed.
    std::vector<const char*> argumentTexts;
    argumentTexts.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    // Comes before the first write to standard output, the help and version text included.
    vantoli::pick::UseBinaryStandardOutput();
    const vantoli::pick::ParsedArguments parsed
        = vantoli::pick::ParseArguments(static_cast<int>(argumentTexts.size()), argumentTexts.data());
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
    const std::atomic<bool>& stop = vantoli::pick::StopOnInterrupt();
    // The branches above have returned for every other outcome they know; std::get would throw on
    // an alternative added without a branch of its own.
    return ExitCode(vantoli::pick::RunPick(std::get<vantoli::pick::PickOptions>(parsed), stop));
}
