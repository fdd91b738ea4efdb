#include "companion/folder_lock.h"
#include "platform/wide_text.h"

#include <windows.h>

namespace vantoli::companion
{
namespace
{

constexpr char kLockName[] = ".vantoli-lock";

} // namespace

FolderLock::FolderLock(const std::string& folder)
    : m_path(folder + "\\" + kLockName)
{
    const std::optional<std::wstring> path = platform::Widen(m_path);
    if (!path) {
        return;
    }
    // The file goes with the last handle on it, the lock with this process's: a run that ends however
    // it ends leaves neither. A run that opens it while its owner is removing it finds it refused,
    // and tries again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const HANDLE file
            = CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_ACCESS_DENIED) {
                return;
            }
            Sleep(20);
            continue;
        }
        OVERLAPPED whole{};
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
            const DWORD error = GetLastError();
            m_state = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? State::HeldByAnother : State::Failed;
            CloseHandle(file);
            return;
        }
        m_handle = reinterpret_cast<std::intptr_t>(file);
        m_state = State::Owned;
        return;
    }
}

FolderLock::~FolderLock()
{
    if (m_state == State::Owned) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // removes the file and lets go of the lock
    }
}

} // namespace vantoli::companion
