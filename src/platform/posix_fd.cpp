/*
 * Loops over write(2), dropping the bytes each call took from the front of the view; a false
 * result can leave part of them written.
 */
#include "platform/posix_fd.h"

#include <cerrno>
#include <cstddef>

namespace vantoli::platform
{

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace vantoli::platform
