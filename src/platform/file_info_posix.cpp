#include "platform/file_info.h"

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

bool IsOrdinaryFile(const std::string& path)
{
    return OrdinaryFileLength(path).has_value();
}

} // namespace vantoli::platform
