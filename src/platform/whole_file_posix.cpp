#include "platform/posix_fd.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits.h>

namespace vantoli::platform
{

namespace
{

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file that is finally written; the target itself need not exist.
std::string finalTarget(std::string path)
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
        if (length < 0) {
            return path;
        }
        link.resize(static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : directoryOf(path) + "/" + link;
    }
    return path;
}

std::string temporaryName(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(FreshSeed()));
    return dir + "." + base + suffix;
}

bool writeInPlace(const std::string& target, std::string_view content)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool WriteFileWhole(const std::string& path, std::string_view content)
{
    const std::string target = finalTarget(path);
    struct stat old
    {
    };
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return false;
    }

    const std::string temporary = temporaryName(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const bool folderRefused = errno == EACCES || errno == EPERM;
        return exists && folderRefused && writeInPlace(target, content);
    }
    bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    if (ok && exists) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        // Keeping the owner only works for root; anyone else already owns what they can replace.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int dirFd = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd); // makes the rename itself survive a power loss
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> ReadFileWhole(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; the type is checked on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.emplace();
        // Sized once from the file, so that a large file is not held twice while the text grows;
        // a file too large for memory (any file can be chosen as a set file) cannot be read.
        try {
            content->reserve(static_cast<std::size_t>(info.st_size));
        } catch (const std::exception&) {
            ::close(fd);
            return std::nullopt;
        }
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                content.reset();
                break;
            }
            if (got == 0) {
                break;
            }
            content->append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return content;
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
