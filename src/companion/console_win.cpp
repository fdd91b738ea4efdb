#include "companion/console.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace vantoli::companion
{
namespace
{

std::atomic<bool> g_stop{false};

// Runs on a thread of its own that the system starts. Ctrl-C and Ctrl-Break are taken; for the
// window's close (or a logoff) the system ends the process once this returns, so it waits here,
// while the run removes the copy under way and ends, which ends this thread with it.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    g_stop = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        // A lone surrogate names nothing the core can name: it goes on as the replacement character.
        arguments.push_back(platform::Narrow(wide[i]).value_or("\xef\xbf\xbd"));
    }
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
}

bool StatusLineTerminal()
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode)) {
        return false; // a pipe, a file or NUL
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
        || SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::string UserStateFolder()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local != nullptr ? platform::Narrow(local).value_or(std::string()) : std::string();
}

const std::atomic<bool>& StopOnInterrupt()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    return g_stop;
}

} // namespace vantoli::companion
