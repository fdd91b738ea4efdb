/*
 * Lets a test fill or freeze a filesystem that only its own child sees. RunInOwnTmpfs forks
 * through RunInChild, enters the namespace, mounts the tmpfs and only then calls the body;
 * WhyNoMounts tries the same path with an empty body. A step that fails leaves its reason in
 * `why`, which becomes the child's report.
 */
#include "support/mount_namespace.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace vantoli::testing
{

namespace
{

// Reads errno, so it must be called straight after the failing system call.
std::string failure(std::string_view what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeProcFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // Closing flushes the buffer, so a write that the kernel refuses shows in the state returned
    // below.
    out.close();
    return static_cast<bool>(out);
}

} // namespace

bool EnterOwnMountNamespace(std::string& why)
{
    if (::geteuid() != 0) {
        // Both ids are read before unshare, since in the new namespace they show as the overflow
        // id until the maps are written.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER) != 0) {
            why = failure("not root, and no user namespace (unshare CLONE_NEWUSER)");
            return false;
        }
        // Without privileges, gid_map is refused until setgroups is denied. For uid 1000 the map
        // "0 1000 1" makes that one user root inside.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = "not root, and the user namespace's id maps could not be written";
            return false;
        }
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        why = failure("no mount namespace (unshare CLONE_NEWNS)");
        return false;
    }
    // The new namespace inherits shared propagation, so mounts could otherwise spread back to the
    // machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = failure("the mount namespace cannot be made private");
        return false;
    }
    return true;
}

bool MountTmpfs(const std::string& path, std::size_t bytes, std::string& why)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("vantoli-test", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = failure("mount tmpfs on " + path);
        return false;
    }
    return true;
}

bool RemountReadOnly(const std::string& path, std::string& why)
{
    if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = failure("remount read-only " + path);
        return false;
    }
    return true;
}

std::string RunInOwnTmpfs(
    const std::string& path, std::size_t bytes, const std::function<std::string()>& body, std::chrono::seconds limit)
{
    return RunInChild(
        [&] {
            std::string why;
            if (!EnterOwnMountNamespace(why) || !MountTmpfs(path, bytes, why)) {
                // An empty report means success, so a failure must never return one.
                return why.empty() ? std::string("unknown") : why;
            }
            return body();
        },
        limit);
}

const std::optional<std::string>& WhyNoMounts()
{
    // The probe forks once, at the first call; later calls get the stored answer.
    static const std::optional<std::string> why = []() -> std::optional<std::string> {
        const TempTree probe;
        const std::string report = RunInOwnTmpfs(probe.root(), 1 << 20, [] { return std::string(); });
        if (report.empty()) {
            return std::nullopt;
        }
        return "this user cannot mount a tmpfs in a namespace of its own (" + report
            + "); run the fault tests as root, as CI does";
    }();
    return why;
}

} // namespace vantoli::testing
