/*
 * Makes a relative entry full by joining it to the working directory; the result is not checked
 * against the file system.
 */
#include "platform/full_path.h"
#include "platform/path_rules.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace vantoli::platform
{

std::string WorkingDirectory()
{
    // Given no buffer, getcwd allocates one of the needed size with malloc, hence free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    return current == nullptr ? std::string() : std::string(current.get());
}

std::string FullPath(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/') {
        return entry;
    }
    const std::string current = WorkingDirectory();
    if (current.empty()) {
        return entry; // no working directory: the entry names nothing the walk can open
    }
    return JoinPath(current, entry, PathStyle::Posix);
}

} // namespace vantoli::platform
