#include "companion/console.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantoli::companion
{
namespace
{

std::atomic<bool> g_stop{false};
bool g_outputFailed = false; // a write to standard output's console failed
std::size_t g_statusWidth = 0; // the UTF-16 units of the status line on the console now

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Bytes that are not UTF-8 come out as the replacement character: the messages escape them already.
std::wstring wideOf(std::string_view utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    return wide;
}

bool writeConsole(HANDLE console, std::wstring_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 16384));
        if (!WriteConsoleW(console, text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// What the C runtime holds for the stream goes first, so that the text keeps its order.
bool write(std::FILE* stream, DWORD which, std::string_view text)
{
    const HANDLE handle = GetStdHandle(which);
    if (!isConsole(handle)) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    std::fflush(stream);
    return writeConsole(handle, wideOf(text));
}

// The status line's width on the console: one unit less than a row, so that it never wraps.
std::size_t statusRoom(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return GetConsoleScreenBufferInfo(console, &info) && info.dwSize.X > 1 ? static_cast<std::size_t>(info.dwSize.X - 1)
                                                                           : 79;
}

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
    return isConsole(GetStdHandle(STD_ERROR_HANDLE)); // not a pipe, a file or NUL
}

void WriteOutput(std::string_view text)
{
    if (!write(stdout, STD_OUTPUT_HANDLE, text)) {
        g_outputFailed = true;
    }
}

void WriteError(std::string_view text)
{
    write(stderr, STD_ERROR_HANDLE, text);
}

// Escape sequences are not drawn by every console (wine's keeps them as text even where it says it
// took them): the line goes back with a carriage return and blanks over what the last one left.
void DrawStatusLine(std::string_view text)
{
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = wideOf(text);
    line.resize(std::min(line.size(), statusRoom(console)));
    const std::size_t width = line.size();
    line.insert(0, 1, L'\r');
    line.append(g_statusWidth > width ? g_statusWidth - width : 0, L' ');
    std::fflush(stderr);
    writeConsole(console, line);
    g_statusWidth = width;
}

void ClearStatusLine()
{
    std::fflush(stderr);
    writeConsole(GetStdHandle(STD_ERROR_HANDLE), L"\r" + std::wstring(g_statusWidth, L' ') + L"\r");
    g_statusWidth = 0;
}

std::optional<std::string> CloseStandardOutput()
{
    const bool failed = g_outputFailed || std::ferror(stdout) != 0;
    errno = 0;
    if (std::fclose(stdout) == 0 && !failed) {
        return std::nullopt;
    }
    return std::string(errno != 0 ? std::strerror(errno) : "write error");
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

int InterruptedExitCode()
{
    return 130;
}

} // namespace vantoli::companion
