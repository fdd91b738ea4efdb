// vantoli-pick.exe started by CreateProcessW, its output caught in files of the tree.
#include "platform/wide_text.h"
#include "run_pick.h"

#include <windows.h>

#include <cstdlib>

namespace vantoli::companiontest
{
namespace
{

// Text that Widen cannot convert becomes an empty string, so it still takes its place in the
// command line, as an empty pair of quotes.
std::wstring wide(const std::string& utf8)
{
    return platform::Widen(utf8).value_or(std::wstring());
}

// One argument as CommandLineToArgvW takes it apart again: in quotes, with the backslashes before a
// quote (and before the closing one) doubled and each quote escaped.
void appendQuoted(std::wstring& line, const std::wstring& argument)
{
    // Quotes go around every argument, needed or not: an empty one, or one with blanks, stays a
    // single argument.
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 2 * 1 + 1 = 3, then the quote. Before another
        // character the run stays as long as it was, so C:\dir is unchanged.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    // Doubled, or an argument ending in a backslash would escape its own closing quote.
    line.append(2 * backslashes, L'\\');
    line.push_back(L'"');
}

HANDLE inheritableFile(const std::string& path)
{
    // TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

// Blocks until the child ends. Both handles must be inheritable and stay the caller's to close.
// The result is the child's exit code, or 127 when it could not be started.
int runWithOutputOn(const std::vector<std::string>& argv, void* out, void* err)
{
    std::wstring line;
    for (const std::string& argument : argv) {
        if (!line.empty()) {
            line.push_back(L' ');
        }
        appendQuoted(line, wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
    // application name, the first quoted argument names the program.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

Outcome run(const testing::TempTree& tree, const std::vector<std::string>& argv, const ChildSetup&)
{
    const std::string outPath = tree.path(outputName("out"));
    const std::string errPath = tree.path(outputName("err"));
    const HANDLE out = inheritableFile(outPath);
    const HANDLE err = inheritableFile(errPath);
    Outcome outcome;
    outcome.status = runWithOutputOn(argv, out, err);
    // Closed before the files are taken: they were opened without delete sharing, so an open
    // handle would keep them from being removed.
    CloseHandle(out);
    CloseHandle(err);
    outcome.out = takeFile(outPath);
    outcome.err = takeFile(errPath);
    return outcome;
}

std::vector<std::string> pickCommand(std::vector<std::string> args)
{
    const char* path = std::getenv("VANTOLI_PICK");
    std::string program = path != nullptr ? path : VANTOLI_BUILT_PICK;
    // Only the program's path is changed; the arguments keep their slashes.
    for (char& c : program) {
        c = c == '/' ? '\\' : c;
    }
    args.insert(args.begin(), program);
    return args;
}

Outcome pick(const testing::TempTree& tree, std::vector<std::string> args, const ChildSetup& setup)
{
    return run(tree, pickCommand(std::move(args)), setup);
}

} // namespace vantoli::companiontest
