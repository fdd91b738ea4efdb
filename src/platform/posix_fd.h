#pragma once

#include <unistd.h>

#include <string_view>
#include <utility>

namespace vantoli::platform
{

// Owns a file descriptor and closes it on every path, unless it is released to another owner.
class UniqueFd
{
public:
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    ~UniqueFd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes now, reporting the close's own failure (a full disk may only show here).
    bool close() { return ::close(release()) == 0; }

private:
    int m_fd;
};

// Writes the whole of `content`, going on after a write cut short or interrupted by a signal.
bool WriteAll(int fd, std::string_view content);

} // namespace vantoli::platform
