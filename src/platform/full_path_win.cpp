/*
 * Completes entries that lack a drive, using the current directory; the others pass through
 * unchanged.
 */
#include "platform/full_path.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <vector>

namespace vantoli::platform
{

namespace
{

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string WorkingDirectory()
{
    // With no buffer the call returns the size including the final NUL; the second call returns
    // the length without it, so a result not below the size means the directory changed in
    // between.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        return {};
    }
    std::vector<wchar_t> buffer(length);
    const DWORD written = GetCurrentDirectoryW(length, buffer.data());
    if (written == 0 || written >= length) {
        return {};
    }
    return Narrow(std::wstring_view(buffer.data(), written)).value_or(std::string());
}

std::string FullPath(const std::string& entry)
{
    const bool hasDrive = entry.size() >= 2 && isLetter(entry[0]) && entry[1] == ':';
    if (entry.empty() || hasDrive || entry.rfind("\\\\", 0) == 0) {
        return entry; // a full path, a drive's own current folder ("D:x"), or a network share
    }
    const std::string current = WorkingDirectory();
    if (current.size() < 2) {
        return entry;
    }
    // With "D:\Music" current, "\Rock" becomes "D:\Rock".
    if (entry.front() == '\\') {
        return current.substr(0, 2) + entry; // the root of the current drive
    }
    // Only a drive root such as "D:\" already ends in a separator.
    return current.back() == '\\' ? current + entry : current + '\\' + entry;
}

} // namespace vantoli::platform
