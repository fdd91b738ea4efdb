#include "platform/dir_listing.h"
#include "platform/mounts.h"
#include "platform/name_pattern.h"
#include "platform/path_rules.h"
#include "platform/posix_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantoli::platform
{

namespace
{

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

std::size_t descriptorLimit()
{
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<std::size_t>::max();
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace

struct SystemDirLister::State
{
    alignas(dirent64) std::array<char, 64 * 1024> buffer;
    std::unordered_map<std::uint64_t, bool> pseudoByDevice;
    std::vector<Mount> mounts;
    bool mountsRead = false;

    bool isPseudoDevice(std::uint64_t device)
    {
        auto known = pseudoByDevice.find(device);
        if (known != pseudoByDevice.end()) {
            return known->second;
        }
        if (!mountsRead) {
            mounts = ReadMounts();
            mountsRead = true;
        }
        bool pseudo = false;
        for (const Mount& mount : mounts) {
            if (mount.device == device && IsPseudoFileSystem(mount.fsType)) {
                pseudo = true;
            }
        }
        pseudoByDevice.emplace(device, pseudo);
        return pseudo;
    }

    // A walk lists a directory's subdirectories next: each is opened relative to it, which spares
    // the kernel the lookup of the whole path. The chain of directories held open runs from the
    // outermost down; a path that is not below one closes it.
    struct HeldDir
    {
        std::string prefix;
        int fd;
    };
    static constexpr std::size_t kMaxHeld = 16;
    // Under a low limit on open descriptors, fewer (one for each 64 the process may open): the listers
    // of a threaded walk share that limit.
    const std::size_t maxHeld = std::min<std::size_t>(kMaxHeld, descriptorLimit() / 64);
    std::vector<HeldDir> held;
    bool ranOut = false; // the process ran out of descriptors once: nothing is held again

    ~State()
    {
        while (!held.empty()) {
            drop();
        }
    }

    void drop()
    {
        ::close(held.back().fd);
        held.pop_back();
    }

    int open(const std::string& prefix)
    {
        // No file system name holds a NUL: such a path (a damaged set file's) names no directory,
        // where the system would read it only up to the NUL.
        if (prefix.find('\0') != std::string::npos) {
            return -1;
        }
        while (!held.empty() && !LiesBelow(prefix, held.back().prefix, PathStyle::Posix)) {
            drop();
        }
        const int fd = openFrom(prefix);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || held.empty()) {
            return fd;
        }
        // Out of descriptors: those held are this lister's own to give back, and a directory that can
        // be read must not be left out for the want of one.
        while (!held.empty()) {
            drop();
        }
        ranOut = true;
        return openFrom(prefix);
    }

    int openFrom(const std::string& prefix) const
    {
        // A path too long to be opened whole stays unopened: what is listed must not depend on
        // which directory happened to be held.
        if (held.empty() || prefix.size() >= PATH_MAX) {
            return ::open(prefix.empty() ? "/" : prefix.c_str(), kOpenFlags);
        }
        // Repeated separators count as one, as in the whole path: "a//b" is "b" below "a", never "/b".
        const std::size_t below = prefix.find_first_not_of('/', held.back().prefix.size());
        return ::openat(held.back().fd, prefix.c_str() + below, kOpenFlags);
    }

    void hold(const std::string& prefix, UniqueFd& closer)
    {
        if (!ranOut && held.size() < maxHeld) {
            held.push_back({prefix, closer.release()});
        }
    }
};

SystemDirLister::SystemDirLister()
    : m_state(new State)
{ }

SystemDirLister::~SystemDirLister()
{
    delete m_state;
}

bool SystemDirLister::List(const std::string& prefix, std::string_view pattern, DirListing& out)
{
    out.clear();
    const int fd = m_state->open(prefix);
    if (fd < 0) {
        return false;
    }
    UniqueFd closer(fd);

    struct stat dirStat
    {
    };
    if (::fstat(fd, &dirStat) != 0 || m_state->isPseudoDevice(dirStat.st_dev)) {
        return false;
    }
    out.id = {static_cast<std::uint64_t>(dirStat.st_dev), static_cast<std::uint64_t>(dirStat.st_ino)};

    for (;;) {
        // A batch of records at a time, with no per-entry call as readdir makes.
        const ssize_t bytes = ::getdents64(fd, m_state->buffer.data(), m_state->buffer.size());
        if (bytes < 0) {
            return false;
        }
        if (bytes == 0) {
            if (!out.subdirs.empty()) {
                m_state->hold(prefix, closer);
            }
            return true;
        }
        if (out.names.empty()) {
            // Room for the first batch at once, which is the whole of most directories: a record holds
            // its name and its end and takes at least 24 bytes, so the batch's size bounds the names'
            // text, and a 24th of it their count. Later batches grow the listing as usual.
            const auto batch = static_cast<std::size_t>(bytes);
            out.names.reserve(batch);
            out.subdirs.reserve(batch / 24);
            out.files.reserve(batch / 24);
        }
        for (ssize_t pos = 0; pos < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(m_state->buffer.data() + pos);
            pos += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name.front() == '.' || !FitsOnOneLine(name)) {
                continue; // hidden (and "." and ".."), or not representable as a line
            }
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target
                {
                };
                if (::fstatat(fd, entry->d_name, &target, 0) != 0) {
                    continue; // dangling link, or gone since the listing
                }
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
                // A file reached on another file system may be a kernel one's (/proc/self/environ),
                // whose size says nothing of what it holds. Its own folder was never walked.
                if (type == DT_REG && target.st_dev != dirStat.st_dev && m_state->isPseudoDevice(target.st_dev)) {
                    continue;
                }
            }
            if (type == DT_DIR) {
                out.addSubdir(name);
            } else if (type == DT_REG && MatchesPattern(name, pattern)) {
                out.addFile(name);
            }
        }
    }
}

} // namespace vantoli::platform
