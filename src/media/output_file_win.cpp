/*
 * Implements the output file on the Windows C runtime, with the same rules as the POSIX one. The
 * path is widened once and the wide name kept, since the destructor needs it again to delete a
 * file that was not kept.
 */
#include "media/output_file.h"

#include "platform/wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

namespace vantoli::media
{

// A C runtime descriptor on the wide name, which the muxer's callbacks write and seek through.
struct OutputFile::Handle
{
    std::wstring name;
    int fd = -1;
};

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
    , m_handle(std::make_unique<Handle>())
{
    const std::optional<std::wstring> wide = platform::Widen(m_path);
    if (!wide) {
        // Setting an error here makes created() false, so the destructor does not try to delete by
        // the name left empty.
        m_openError = EINVAL;
        return;
    }
    m_handle->name = *wide;
    // _O_BINARY stops the runtime from writing each line feed byte as two bytes, which would
    // corrupt audio data. _SH_DENYWR lets others read the file meanwhile but not open it for
    // writing.
    m_openError = _wsopen_s(&m_handle->fd, wide->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
        _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (m_openError != 0) {
        m_handle->fd = -1;
    }
}

OutputFile::~OutputFile()
{
    // Closing comes first because Windows does not delete a file this descriptor still holds open.
    if (m_handle->fd >= 0) {
        _close(m_handle->fd);
    }
    if (created() && !m_kept) {
        _wunlink(m_handle->name.c_str());
    }
}

bool OutputFile::created() const
{
    return m_openError == 0;
}

int OutputFile::write(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // _write returns an int, so a piece must not exceed INT_MAX: 3221225472 bytes go as
        // 2147483647 and then 1073741825, if each call writes all it is given.
        const std::size_t piece = std::min<std::size_t>(count - done, INT_MAX);
        const int written = _write(m_handle->fd, bytes + done, static_cast<unsigned>(piece));
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence)
{
    const std::int64_t at = _lseeki64(m_handle->fd, offset, whence);
    return at < 0 ? -errno : at;
}

std::int64_t OutputFile::size()
{
    struct _stat64 status = {};
    return _fstat64(m_handle->fd, &status) == 0 ? status.st_size : -errno;
}

bool OutputFile::close()
{
    const int fd = m_handle->fd;
    m_handle->fd = -1;
    return _close(fd) == 0;
}

} // namespace vantoli::media
