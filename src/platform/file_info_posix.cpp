#include "platform/file_info.h"
#include "platform/posix_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vantoli::platform
{

std::optional<std::uint64_t> OrdinaryFileLength(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint64_t> ReadableFileLength(const std::string& path)
{
    // Only an open tells: permissions, ACLs and security modules all have their say. O_NONBLOCK keeps
    // a FIFO put in the file's place from blocking the open.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool IsOrdinaryFile(const std::string& path)
{
    return OrdinaryFileLength(path).has_value();
}

bool AnyEntryAt(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace vantoli::platform
