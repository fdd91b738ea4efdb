#pragma once

#include <cstdint>
#include <string>

namespace vantoli::companion
{

// Owns a folder that a run copies into, for as long as the object lives, through a lock on a hidden
// file in it that the system lets go of when the process ends, however it ends: a second run into
// the same folder finds it held and stays out. Linux locks with flock, Windows with LockFileEx.
class FolderLock
{
public:
    enum class State
    {
        Owned,
        HeldByAnother,
        Failed, // the lock file cannot be made or locked
    };

    explicit FolderLock(const std::string& folder);
    // Removes the lock file, then lets go.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return m_state; }

private:
    std::string m_path;
    std::intptr_t m_handle = -1; // the lock file's descriptor, or on Windows its HANDLE
    State m_state = State::Failed;
};

} // namespace vantoli::companion
