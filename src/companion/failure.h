#pragma once

#include "companion/exit_status.h"

#include <string>

namespace vantoli::companion
{

// Why a run cannot go on, passed up by value to the one place that says it and picks the exit
// status.
struct Failure
{
    std::string what; // what failed, naming the path it failed on
    std::string path;
    std::string reason; // the system's words for it, where a system call gave them
    ExitStatus status = ExitStatus::Failed;

    // The message: what failed, then the reason.
    std::string text() const { return reason.empty() ? what : what + ": " + reason; }
};

} // namespace vantoli::companion
