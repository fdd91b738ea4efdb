#pragma once

#include <cstdint>
#include <string>

namespace vantoli::companion
{

// Owns a folder that a run copies into, for as long as the object lives, through a lock on a hidden
// file in it that the system lets go of when the process ends, however it ends: a second run into
// the same folder finds it held and stays out. Linux locks with flock, Windows with LockFileEx.
// The folder itself is held open meanwhile, and every write of the run reaches it through what is
// held: once it is gone (removed, or its stick unmounted), nothing is made in its place.
class FolderLock
{
public:
    enum class State
    {
        Owned,
        HeldByAnother,
        Failed, // the folder cannot be opened, or the lock file cannot be made or locked
    };

    explicit FolderLock(const std::string& folder);
    // Removes the lock file, then lets go.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return m_state; }
    // Why the lock failed, in the system's words.
    const std::string& reason() const { return m_reason; }
    // The path the run's writes reach the folder by: on Linux through the descriptor held on it
    // (/proc/self/fd/N), on Windows its own path, which the handle held on it keeps from being
    // removed or renamed. Meaningful while the lock is owned.
    const std::string& reach() const { return m_reach; }
    // Whether that path still reaches the folder held. On Windows a stick pulled out, and another put
    // in under its letter, would take the writes meant for the first; on Linux the writes go through
    // the descriptor, which never reaches another folder.
    bool stillReached() const;

private:
    std::string m_reach;
    std::string m_reason;
    std::intptr_t m_folder = -1; // the folder's descriptor, or on Windows its HANDLE
    std::intptr_t m_handle = -1; // the lock file's
    State m_state = State::Failed;
};

// Whether a folder held by a FolderLock is kept from being removed or renamed by any other program:
// on Windows, through the handle held on it; on Linux a lock keeps out only runs that look for it.
bool HeldFolderStays();

} // namespace vantoli::companion
