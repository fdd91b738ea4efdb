#include "companion/console.h"
#include "companion/exit_status.h"
#include "companion/options.h"
#include "companion/pick_run.h"
#include "vantoli_version.h"

#include <exception>
#include <new>
#include <string>
#include <variant>
#include <vector>

namespace
{

using namespace vantoli::companion;

// Says why the program cannot go on, with no allocation of its own: memory may be what ran out.
void reportFailure(std::string_view reason)
{
    WriteError("vantoli-pick: cannot go on: ");
    WriteError(reason);
    WriteError("\n");
}

ExitStatus parseAndRun(const std::vector<std::string>& arguments, const std::atomic<bool>*& stop)
{
    std::vector<const char*> argumentTexts;
    argumentTexts.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    const ParsedArguments parsed = ParseArguments(static_cast<int>(argumentTexts.size()), argumentTexts.data());
    if (std::holds_alternative<ShowHelp>(parsed)) {
        WriteOutput(HelpText());
        return ExitStatus::Done;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
        WriteOutput("vantoli-pick " VANTOLI_VERSION "\n");
        return ExitStatus::Done;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        WriteError(error->message + "\n");
        return ExitStatus::Usage;
    }
    if (const auto* failure = std::get_if<StartFailure>(&parsed)) {
        WriteError(failure->message + "\n");
        return ExitStatus::Failed;
    }
    // Interrupted, the walk or the copy stops at the next step and removes its temporary file.
    stop = &StopOnInterrupt();
    return RunPick(std::get<PickOptions>(parsed), *stop);
}

} // namespace

// The one place that turns what happened into the exit status. An exception that reaches it has
// unwound the run, whose objects removed what they had made on the target and in $TMPDIR on the
// way, as an interrupt's do; and standard output is closed here, so that a failed write to it
// fails the program, whatever wrote it.
int main(int argc, char** argv)
{
    const std::atomic<bool>* stop = nullptr;
    ExitStatus status = ExitStatus::Failed;
    try {
        const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        UseBinaryStandardOutput();
        status = parseAndRun(arguments, stop);
    } catch (const std::bad_alloc&) {
        reportFailure("out of memory");
    } catch (const std::exception& error) {
        reportFailure(error.what());
    }
    int code = ExitCode(status);
    if (stop != nullptr && *stop) {
        code = InterruptedExitCode();
    }
    // A run that failed (or was interrupted) has said so already, with what it was writing.
    const std::optional<std::string> reason = CloseStandardOutput();
    if (reason && code == ExitCode(ExitStatus::Done)) {
        WriteError("vantoli-pick: cannot write to standard output: " + *reason + "\n");
        code = ExitCode(ExitStatus::Failed);
    }
    return code;
}
