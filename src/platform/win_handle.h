#pragma once

#include <windows.h>

#include <string>

namespace vantoli::platform
{

// Closes a handle with `Close` on every path.
template <BOOL(WINAPI* Close)(HANDLE)> class ScopedHandle
{
public:
    explicit ScopedHandle(HANDLE handle)
        : m_handle(handle)
    { }
    ~ScopedHandle() { Close(m_handle); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

private:
    HANDLE m_handle;
};

using HandleCloser = ScopedHandle<CloseHandle>;
using FindCloser = ScopedHandle<FindClose>;

// Opens what `path` names, through links and junctions, to read its attributes alone: a directory as
// well as a file, and whoever else holds it open.
inline HANDLE OpenForAttributes(const std::wstring& path)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace vantoli::platform
