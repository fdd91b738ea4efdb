#pragma once

namespace vantoli::companion
{

// What vantoli-pick's exit status tells a script; the manual page's EXIT STATUS lists the same.
enum class ExitStatus : int
{
    Done = 0,
    Failed = 1, // already reported on standard error
    Usage = 2,
    Stopped = 130, // by SIGINT or SIGTERM, as a shell reports a program its Ctrl-C ended
};

constexpr int ExitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

} // namespace vantoli::companion
