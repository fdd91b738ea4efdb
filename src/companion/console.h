#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace vantoli::companion
{

// What the companion needs of the console it runs in, one implementation per platform.

// The command line's arguments, the program's name first: on Windows as UTF-8, read from the wide
// command line, so that a name outside the ANSI code page arrives as typed.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard output take the playlist's bytes as they are: the C runtime of Windows would turn
// each LF into CR LF, and the playlist's CR LF into CR CR LF.
void UseBinaryStandardOutput();

// Whether standard error is a terminal (a console on Windows) that a status line may be drawn on,
// with the escape sequences that clear it; never through a pipe or into a file.
bool StatusLineTerminal();

// The folder that keeps the user's state between runs: $XDG_STATE_HOME, else ~/.local/state; on
// Windows the local application data folder (%LOCALAPPDATA%).
std::string UserStateFolder();

// Starts watching for an interrupt: SIGINT and SIGTERM on Linux, Ctrl-C, Ctrl-Break and the console
// window's close on Windows. The flag becomes true then; the walk and the copy check it at each step.
const std::atomic<bool>& StopOnInterrupt();

} // namespace vantoli::companion
