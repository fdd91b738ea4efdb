#include "companion/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantoli::companion
{
namespace
{

constexpr char kLockName[] = ".vantoli-lock";

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd` is still the lock file of the folder: an owner that is done removes the lock file
// before it lets go, and a lock taken on the removed file owns nothing.
bool isNamed(int fd, int folder)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(opened, named);
}

// The path that reaches the folder through its descriptor, where /proc shows it; else its own.
std::string heldPath(int folder, const std::string& path)
{
    std::string held = "/proc/self/fd/" + std::to_string(folder);
    struct stat opened
    {
    };
    struct stat reached
    {
    };
    if (::fstat(folder, &opened) == 0 && ::stat(held.c_str(), &reached) == 0 && sameFile(opened, reached)) {
        return held;
    }
    return path;
}

} // namespace

FolderLock::FolderLock(const std::string& folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0) {
        m_reason = std::strerror(errno);
        return;
    }
    m_folder = dir;
    m_reach = heldPath(dir, folder);
    // Each round either owns the lock, finds it held, or finds the file it locked removed by an owner
    // that was done; only that last case goes round again, and only while runs end.
    for (;;) {
        // Read-only is enough for the lock, also on a file another user left. O_NONBLOCK: a FIFO of that
        // name would hold the open until a writer came; it, like a device, is no lock file.
        const int fd
            = ::openat(dir, kLockName, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd < 0) {
            m_reason = std::strerror(errno);
            return;
        }
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            m_reason = std::string(kLockName) + " is not an ordinary file";
            ::close(fd);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_state = errno == EWOULDBLOCK ? State::HeldByAnother : State::Failed;
            m_reason = std::strerror(errno);
            ::close(fd);
            return;
        }
        if (isNamed(fd, dir)) {
            m_handle = fd;
            m_state = State::Owned;
            return;
        }
        ::close(fd);
    }
}

bool FolderLock::stillReached() const
{
    return m_folder >= 0;
}

FolderLock::~FolderLock()
{
    if (m_state == State::Owned) {
        ::unlinkat(static_cast<int>(m_folder), kLockName, 0);
    }
    if (m_handle >= 0) {
        ::close(static_cast<int>(m_handle));
    }
    if (m_folder >= 0) {
        ::close(static_cast<int>(m_folder));
    }
}

bool HeldFolderStays()
{
    return false;
}

} // namespace vantoli::companion
