/*
 * Answers the folder questions of the copy through POSIX calls: what its file system offers, which
 * names it holds, whether it can be written to, and the flushing and removing of entries. The
 * functions share no state, and each reports failure through its return value.
 */
#include "companion/copy_file.h"
#include "platform/posix_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace vantoli::companion
{

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder)
{
    struct statvfs info
    {
    };
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail counts in units of f_frsize; f_bsize stands in where that is 0.
    const std::uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // Linux's own limit where the file system names none.
    const long nameBytes = info.f_namemax != 0 ? static_cast<long>(info.f_namemax) : NAME_MAX;
    return FolderSpace{blockSize, static_cast<std::uint64_t>(info.f_bavail) * blockSize,
        static_cast<std::size_t>(nameBytes), info.f_blocks != 0};
}

std::optional<std::vector<std::string>> FolderNames(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be 0 beforehand.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    // Read before closedir, which may change errno. A partial list is refused, since numbering
    // from it could miss the highest copy.
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

bool SyncFolder(const std::string& folder)
{
    platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::optional<std::string> WhyNotWritable(const std::string& folder)
{
    // Making an entry in a folder takes both write and search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return std::nullopt;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace vantoli::companion
