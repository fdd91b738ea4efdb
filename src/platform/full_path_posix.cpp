#include "platform/full_path.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace vantoli::platform
{

std::string FullPath(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/') {
        return entry;
    }
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    if (current == nullptr) {
        return entry; // no working directory: the entry names nothing the walk can open
    }
    std::string full(current.get());
    if (full.back() != '/') {
        full.push_back('/');
    }
    return full + entry;
}

} // namespace vantoli::platform
