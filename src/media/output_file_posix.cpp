/*
 * Implements the output file on POSIX descriptors. The constructor alone decides whether the
 * object owns a file on disk, and the destructor removes that file unless it was kept.
 */
#include "media/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vantoli::media
{

struct OutputFile::Handle
{
    int fd = -1;
};

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
    , m_handle(std::make_unique<Handle>())
{
    // O_EXCL makes an existing file an error (EEXIST), so nothing already there is overwritten,
    // and the destructor, seeing created() false, does not unlink it either.
    m_handle->fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    m_openError = m_handle->fd < 0 ? errno : 0;
}

OutputFile::~OutputFile()
{
    if (m_handle->fd >= 0) {
        ::close(m_handle->fd);
    }
    if (created() && !m_kept) {
        ::unlink(m_path.c_str());
    }
}

bool OutputFile::created() const
{
    return m_openError == 0;
}

int OutputFile::write(const std::uint8_t* bytes, std::size_t count)
{
    // The system may take fewer bytes than asked: of 65536, a first call may write 40000 and the
    // next the remaining 25536. A result of 0 counts as EIO, since retrying it could loop forever.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t written = ::write(m_handle->fd, bytes + done, count - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence)
{
    const off_t at = ::lseek(m_handle->fd, offset, whence);
    return at < 0 ? -errno : at;
}

std::int64_t OutputFile::size()
{
    struct stat status = {};
    return ::fstat(m_handle->fd, &status) == 0 ? status.st_size : -errno;
}

bool OutputFile::close()
{
    const int fd = m_handle->fd;
    // Cleared before closing, so that the destructor does not close the same number again, which
    // by then may belong to another file.
    m_handle->fd = -1;
    return ::close(fd) == 0;
}

} // namespace vantoli::media
