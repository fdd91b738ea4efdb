#include "platform/path_rules.h"

namespace vantoli::platform
{

std::string ListingPrefix(std::string_view dir)
{
    while (!dir.empty() && dir.back() == kPathSeparator) {
        dir.remove_suffix(1);
    }
    return std::string(dir);
}

} // namespace vantoli::platform
