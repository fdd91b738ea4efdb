#include "platform/path_rules.h"
#include "platform/posix_fd.h"
#include "platform/whole_file.h"
#include "platform/whole_file_temporary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits.h>
#include <limits>
#include <vector>

namespace vantoli::platform
{

namespace
{

std::string directoryOf(const std::string& path)
{
    const std::string_view parent = ParentOf(path, PathStyle::Posix);
    return parent.empty() ? "." : std::string(parent);
}

// Follows symbolic links to the file that is finally written; the target itself need not exist.
// Nothing for a link that cannot be read or that leads round in a loop.
std::optional<std::string> finalTarget(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            return std::nullopt;
        }
        link.resize(static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : directoryOf(path) + "/" + link;
    }
    return std::nullopt;
}

std::string temporaryName(const std::string& target)
{
    const PathParts parts = SplitAtName(target, PathStyle::Posix);
    return TemporaryNameBeside(parts.folder, parts.name);
}

// Takes the blocks for `length` bytes without changing what the file holds, so that the writes after
// it cannot run out of room. A file system without fallocate gets the C library's way, which writes
// zeros past the old end (the file must be open for reading too).
bool reserve(int fd, off_t length)
{
    if (length == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) {
        return true;
    }
    return (errno == EOPNOTSUPP || errno == ENOSYS) && ::posix_fallocate(fd, 0, length) == 0;
}

bool writeInPlace(const std::string& target, std::string_view content)
{
    // Not truncated on open: the old bytes stay until the room for the new ones is taken. O_NONBLOCK:
    // should the name have become a FIFO since it was looked at, the open does not wait for a reader.
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int opened = ::open(target.c_str(), O_RDWR | kFlags);
    if (opened < 0 && errno == EACCES) {
        opened = ::open(target.c_str(), O_WRONLY | kFlags);
    }
    UniqueFd fd(opened);
    struct stat info
    {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const auto length = static_cast<off_t>(content.size());
    if (!reserve(fd.get(), length)) {
        return false;
    }
    const bool ok = WriteAll(fd.get(), content) && ::ftruncate(fd.get(), length) == 0 && ::fsync(fd.get()) == 0;
    return fd.close() && ok;
}

bool isStream(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

// A FIFO's open waits for its reader, as a shell's redirection does; the type is checked again on
// what was opened, in case the name changed in between.
bool writeStream(const std::string& path, std::string_view content)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info
    {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        return false;
    }
    const bool ok = WriteAll(fd.get(), content);
    return fd.close() && ok;
}

} // namespace

bool WriteFileWhole(const std::string& path, std::string_view content, WriteMode mode)
{
    // stat, not the link walk below: /dev/stdout and /dev/fd/N lead to pipes that have no path.
    if (mode == WriteMode::ReplaceOrStream && isStream(path)) {
        return writeStream(path, content);
    }
    const std::optional<std::string> followed = finalTarget(path);
    if (!followed) {
        return false;
    }
    const std::string& target = *followed;
    struct stat old
    {
    };
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return false;
    }
    // The rename over the file would never ask: a file its owner made read-only stays as it is.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }

    const std::string temporary = temporaryName(target);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.get() < 0) {
        const bool folderRefused = errno == EACCES || errno == EPERM;
        return exists && folderRefused && writeInPlace(target, content);
    }
    bool ok = WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    if (ok && exists) {
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // Keeping the owner only works for root; anyone else already owns what they can replace.
        [[maybe_unused]] const int owned = ::fchown(fd.get(), old.st_uid, old.st_gid);
    }
    ok = fd.close() && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const UniqueFd dirFd(::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) {
        ::fsync(dirFd.get()); // makes the rename itself survive a power loss
    }
    return true;
}

struct FileReader::Handle
{
    Handle(int opened, std::size_t pieceBytes)
        : fd(opened)
        , buffer(pieceBytes)
    { }

    UniqueFd fd;
    std::vector<char> buffer;
};

FileReader::FileReader(const std::string& path, std::size_t pieceBytes)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; the type is checked on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::Failed;
        return;
    }
    auto handle = std::make_unique<Handle>(fd, pieceBytes);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        m_error = ReadError::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        m_error = ReadError::NotOrdinaryFile;
    } else {
        m_length = static_cast<std::uint64_t>(info.st_size);
        m_handle = std::move(handle);
    }
}

FileReader::~FileReader() = default;

bool FileReader::isOpen() const
{
    return m_handle != nullptr;
}

std::optional<std::string_view> FileReader::next()
{
    if (!m_handle) {
        return std::nullopt;
    }
    for (;;) {
        const ssize_t got = ::read(m_handle->fd.get(), m_handle->buffer.data(), m_handle->buffer.size());
        if (got >= 0) {
            return std::string_view(m_handle->buffer.data(), static_cast<std::size_t>(got));
        }
        if (errno != EINTR) {
            m_error = ReadError::Failed;
            return std::nullopt;
        }
    }
}

bool FileReader::seek(std::uint64_t offset)
{
    return m_handle && offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())
        && ::lseek(m_handle->fd.get(), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

namespace
{

NewFile::Failure failureOf(NewFile::Failure::Step step, int error)
{
    return {step, std::strerror(error), error == ENOSPC || error == EDQUOT};
}

// Renames without replacing. Where the file system cannot promise that (FUSE, NFS), a hard link
// takes the name or fails on it at once; where there are no hard links either (FAT, exFAT), the name
// is claimed by creating it exclusively, and the rename then replaces only that empty claim. Never
// a look followed by a rename, which another program could slip a file in between.
bool renameNew(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str()); // a leftover second name is a temporary that a later run clears
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) {
        return false;
    }
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    const int failed = errno;
    ::unlink(to.c_str());
    errno = failed;
    return false;
}

// The process's file mode mask, read once before any thread can create files: reading it means
// setting it, and a file another thread created meanwhile would get no mask at all.
const mode_t kModeMask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

} // namespace

struct NewFile::Handle
{
    explicit Handle(int opened)
        : fd(opened)
    { }

    UniqueFd fd;
};

NewFile::NewFile(const std::string& path, std::string_view temporaryPrefix)
    : m_path(path)
    , m_temporary(directoryOf(path) + "/" + std::string(temporaryPrefix) + std::string(kNewFileRandomChars, 'X'))
{
    m_handle = std::make_unique<Handle>(::mkostemp(m_temporary.data(), O_CLOEXEC));
    if (m_handle->fd.get() < 0) {
        m_failure = failureOf(Failure::Step::Create, errno);
    }
}

NewFile::~NewFile()
{
    if (!m_failure && !m_named) {
        ::unlink(m_temporary.c_str());
    }
}

std::optional<NewFile::Failure> NewFile::write(std::string_view content)
{
    if (!WriteAll(m_handle->fd.get(), content)) {
        return failureOf(Failure::Step::Write, errno);
    }
    return std::nullopt;
}

std::optional<NewFile::Failure> NewFile::name()
{
    ::fchmod(m_handle->fd.get(), 0666 & ~kModeMask); // best effort: FAT keeps no permissions
    if (::fsync(m_handle->fd.get()) != 0 || !m_handle->fd.close()) {
        return failureOf(Failure::Step::Write, errno);
    }
    if (!renameNew(m_temporary, m_path)) {
        return failureOf(errno == EEXIST ? Failure::Step::NameTaken : Failure::Step::Rename, errno);
    }
    m_named = true;
    return std::nullopt;
}

bool EnsureDirectory(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (errno != ENOENT || path.empty()) {
        return false;
    }
    const std::string parent = directoryOf(path);
    if (parent != path && !EnsureDirectory(parent)) {
        return false;
    }
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace vantoli::platform
