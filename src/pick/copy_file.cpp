#include "pick/copy_file.h"
#include "platform/posix_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantoli::pick
{
namespace
{

constexpr std::size_t kChunkBytes = 1 << 20;

std::string failure(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

// Renames without replacing; where the file system cannot promise that, it looks first.
bool renameNew(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    struct stat existing
    {
    };
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder)
{
    struct statvfs info
    {
    };
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const std::uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // Linux's own limit where the file system names none.
    const long nameBytes = info.f_namemax != 0 ? static_cast<long>(info.f_namemax) : NAME_MAX;
    return FolderSpace{
        blockSize, static_cast<std::uint64_t>(info.f_bavail) * blockSize, static_cast<std::size_t>(nameBytes)};
}

std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize)
{
    return blockSize == 0 ? size : (size + blockSize - 1) / blockSize * blockSize;
}

std::optional<std::string> CopyFileWhole(const std::string& from, const std::string& to, const CopyProgress& progress)
{
    platform::UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (source.get() < 0) {
        return failure("cannot open", from, errno);
    }
    struct stat info
    {
    };
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return "not an ordinary file: " + from;
    }
    const std::size_t slash = to.rfind('/');
    std::string temporary
        = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".vantoli-pick-XXXXXX";
    platform::UniqueFd target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (target.get() < 0) {
        return failure("cannot create a file in", to.substr(0, slash), errno);
    }
    const auto abandon = [&temporary](const std::string& what, const std::string& path) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(what, path, error);
    };
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(source.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return abandon("cannot read", from);
        }
        if (got == 0) {
            break;
        }
        if (!platform::WriteAll(target.get(), std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
            return abandon("cannot write", to);
        }
        copied += static_cast<std::uint64_t>(got);
        if (!progress(copied)) {
            errno = EINTR;
            return abandon("interrupted while copying to", to);
        }
    }
    ::fchmod(target.get(), newFileMode()); // best effort: FAT keeps no permissions
    if (::fsync(target.get()) != 0 || !target.close()) {
        return abandon("cannot write", to);
    }
    if (!renameNew(temporary, to)) {
        return abandon(errno == EEXIST ? "will not overwrite" : "cannot rename into", to);
    }
    return std::nullopt;
}

bool KeepFirstBytes(const std::string& path, std::uint64_t size)
{
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::ftruncate(fd.get(), static_cast<off_t>(size)) == 0 && ::fsync(fd.get()) == 0;
}

bool SyncFolder(const std::string& folder)
{
    platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

} // namespace vantoli::pick
