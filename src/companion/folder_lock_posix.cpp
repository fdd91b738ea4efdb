#include "companion/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantoli::companion
{
namespace
{

constexpr char kLockName[] = ".vantoli-lock";

// Whether `fd` is still the file named `path`: an owner that is done removes the lock file before it
// lets go, and a lock taken on the removed file owns nothing.
bool isNamed(int fd, const std::string& path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

FolderLock::FolderLock(const std::string& folder)
    : m_path(folder + "/" + kLockName)
{
    // Each round either owns the lock, finds it held, or finds the file it locked removed by an owner
    // that was done; only that last case goes round again, and only while runs end.
    for (;;) {
        // Read-only is enough for the lock, also on a file another user left. O_NONBLOCK: a FIFO of that
        // name would hold the open until a writer came; it, like a device, is no lock file.
        const int fd
            = ::open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd < 0) {
            return;
        }
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_state = errno == EWOULDBLOCK ? State::HeldByAnother : State::Failed;
            ::close(fd);
            return;
        }
        if (isNamed(fd, m_path)) {
            m_handle = fd;
            m_state = State::Owned;
            return;
        }
        ::close(fd);
    }
}

FolderLock::~FolderLock()
{
    if (m_state == State::Owned) {
        ::unlink(m_path.c_str());
    }
    if (m_handle >= 0) {
        ::close(static_cast<int>(m_handle));
    }
}

} // namespace vantoli::companion
