#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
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

// Whether standard error is a terminal (a console on Windows) that a status line may be drawn on;
// never through a pipe or into a file.
bool StatusLineTerminal();

// Text for a person to read (the help, the version, the summary, a plan), in UTF-8: on a Windows
// console written as UTF-16 through WriteConsoleW, which shows every letter whatever the console's
// code page; to a pipe or a file, and everywhere on Linux, as its UTF-8 bytes.
void WriteOutput(std::string_view text);
void WriteError(std::string_view text);

// The status line on standard error, drawn over the one before it; ClearStatusLine leaves the
// line empty with the cursor at its start, for what follows. On Linux with the terminal's erase
// sequence, on Windows with a carriage return and blanks, which every console shows alike.
void DrawStatusLine(std::string_view text);
void ClearStatusLine();

// Closes standard output, as the last thing the program does: nothing when everything written to it
// arrived, else the system's reason why not (a full disk, a closed pipe), for the exit status.
std::optional<std::string> CloseStandardOutput();

// The folder that keeps the user's state between runs: $XDG_STATE_HOME, else ~/.local/state; on
// Windows the local application data folder (%LOCALAPPDATA%).
std::string UserStateFolder();

// Starts watching for an interrupt: SIGINT and SIGTERM on Linux, Ctrl-C, Ctrl-Break and the console
// window's close on Windows. The flag becomes true then; the walk and the copy check it at each step.
const std::atomic<bool>& StopOnInterrupt();

// The exit status of a run the interrupt stopped: 128 + the signal on Linux, as a shell reports a
// program that signal ended (130 for SIGINT, 143 for SIGTERM); 130 on Windows.
int InterruptedExitCode();

} // namespace vantoli::companion
