/*
 * Decides by file system type alone whether a mount is a kernel one.
 */
#include "platform/mounts.h"

#include <array>
#include <string_view>

namespace vantoli::platform
{

bool IsPseudoFileSystem(const std::string& fsType)
{
    static constexpr std::array<std::string_view, 21> kPseudo = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup",
        "cgroup2", "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "binfmt_misc", "efivarfs", "selinuxfs", "autofs", "rpc_pipefs", "nsfs"};
    for (std::string_view pseudo : kPseudo) {
        // The whole name must match, case included: "fusectl" is caught, "fuse" is not.
        if (fsType == pseudo) {
            return true;
        }
    }
    return false;
}

} // namespace vantoli::platform
