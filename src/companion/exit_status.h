#pragma once

namespace vantoli::companion
{

// What vantoli-pick's exit status tells a script; the manual page's EXIT STATUS lists the same.
enum class ExitStatus : int
{
    Done = 0,
    Failed = 1, // already reported on standard error
    Usage = 2,
    // By SIGINT or SIGTERM: the program exits with 128 + the signal, as a shell reports a program
    // that signal ended (130, 143), and with 130 on Windows.
    Stopped = 130,
};

constexpr int ExitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

} // namespace vantoli::companion
