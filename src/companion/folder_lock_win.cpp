#include "companion/folder_lock.h"
#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>

#include <system_error>

namespace vantoli::companion
{
namespace
{

constexpr char kLockName[] = ".vantoli-lock";

std::string systemReason(DWORD error)
{
    return std::system_category().message(static_cast<int>(error));
}

} // namespace

FolderLock::FolderLock(const std::string& folder)
    : m_reach(folder)
{
    const std::optional<std::wstring> wideFolder = platform::Widen(folder);
    const std::optional<std::wstring> path = platform::Widen(folder + "\\" + kLockName);
    if (!wideFolder || !path) {
        m_reason = "the name is not UTF-8";
        return;
    }
    // Held without FILE_SHARE_DELETE: while the run lasts, nobody removes or renames the folder, so
    // its path goes on naming the folder the run opened.
    const HANDLE held = CreateFileW(wideFolder->c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        m_reason = systemReason(GetLastError());
        return;
    }
    m_folder = reinterpret_cast<std::intptr_t>(held);
    // The file goes with the last handle on it, the lock with this process's: a run that ends however
    // it ends leaves neither. A run that opens it while its owner is removing it finds it refused,
    // and tries again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const HANDLE file
            = CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_ACCESS_DENIED) {
                m_reason = systemReason(GetLastError());
                return;
            }
            Sleep(20);
            continue;
        }
        OVERLAPPED whole{};
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
            const DWORD error = GetLastError();
            m_state = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? State::HeldByAnother : State::Failed;
            m_reason = systemReason(error);
            CloseHandle(file);
            return;
        }
        m_handle = reinterpret_cast<std::intptr_t>(file);
        m_state = State::Owned;
        return;
    }
    m_reason = systemReason(ERROR_ACCESS_DENIED);
}

bool FolderLock::stillReached() const
{
    if (m_folder == -1) {
        return false;
    }
    const std::optional<std::wstring> path = platform::Widen(m_reach);
    if (!path) {
        return false;
    }
    const HANDLE now = platform::OpenForAttributes(*path);
    if (now == INVALID_HANDLE_VALUE) {
        return false;
    }
    const platform::HandleCloser closer(now);
    BY_HANDLE_FILE_INFORMATION held;
    BY_HANDLE_FILE_INFORMATION seen;
    return GetFileInformationByHandle(reinterpret_cast<HANDLE>(m_folder), &held)
        && GetFileInformationByHandle(now, &seen) && held.dwVolumeSerialNumber == seen.dwVolumeSerialNumber
        && held.nFileIndexHigh == seen.nFileIndexHigh && held.nFileIndexLow == seen.nFileIndexLow;
}

FolderLock::~FolderLock()
{
    if (m_state == State::Owned) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // removes the file and lets go of the lock
    }
    if (m_folder != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_folder));
    }
}

bool HeldFolderStays()
{
    return true;
}

} // namespace vantoli::companion
