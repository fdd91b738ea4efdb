#include "pick/copy_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace vantoli::pick
{
namespace
{

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::string_view kTemporaryPrefix = ".vantoli-pick-";
constexpr std::size_t kTemporaryRandomChars = 6; // what mkostemp puts in place of "XXXXXX"

std::string whatFailed(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Renames without replacing; where the file system cannot promise that, it looks first.
bool renameNew(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    struct stat existing
    {
    };
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

NewFile::NewFile(const std::string& path)
    : m_path(path)
    , m_temporary(folderOf(path) + "/" + std::string(kTemporaryPrefix) + std::string(kTemporaryRandomChars, 'X'))
    , m_fd(::mkostemp(m_temporary.data(), O_CLOEXEC))
{
    if (m_fd.get() < 0) {
        m_failure = whatFailed("cannot create a file in", folderOf(path), errno);
    }
}

NewFile::~NewFile()
{
    if (!m_failure && !m_named) {
        ::unlink(m_temporary.c_str());
    }
}

std::optional<std::string> NewFile::write(std::string_view content)
{
    if (!platform::WriteAll(m_fd.get(), content)) {
        return whatFailed("cannot write", m_path, errno);
    }
    return std::nullopt;
}

std::optional<std::string> NewFile::name()
{
    ::fchmod(m_fd.get(), newFileMode()); // best effort: FAT keeps no permissions
    if (::fsync(m_fd.get()) != 0 || !m_fd.close()) {
        return whatFailed("cannot write", m_path, errno);
    }
    if (!renameNew(m_temporary, m_path)) {
        return whatFailed(errno == EEXIST ? "will not overwrite" : "cannot rename into", m_path, errno);
    }
    m_named = true;
    return std::nullopt;
}

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder)
{
    struct statvfs info
    {
    };
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const std::uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // Linux's own limit where the file system names none.
    const long nameBytes = info.f_namemax != 0 ? static_cast<long>(info.f_namemax) : NAME_MAX;
    return FolderSpace{blockSize, static_cast<std::uint64_t>(info.f_bavail) * blockSize,
        static_cast<std::size_t>(nameBytes), info.f_blocks != 0};
}

std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize)
{
    return blockSize == 0 ? size : (size + blockSize - 1) / blockSize * blockSize;
}

CopyOutcome CopyFileWhole(
    const std::string& from, const std::string& to, std::uint64_t maxBytes, const CopyProgress& progress)
{
    const auto leftOut = [&from](const std::string& why) {
        return CopyOutcome{CopyStatus::LeftOut, "left out " + from + ": " + why};
    };
    platform::UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (source.get() < 0) {
        return leftOut(std::strerror(errno));
    }
    struct stat info
    {
    };
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return leftOut("not an ordinary file");
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const std::string grown = "it has grown past the room the fill counted for it";
    if (length > maxBytes) {
        return leftOut(grown);
    }
    NewFile copy(to);
    if (copy.failure()) {
        return {CopyStatus::Failed, *copy.failure()};
    }
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t copied = 0;
    // One byte more than the length is asked for, to see a file that grows without copying its growth.
    while (copied <= length) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length + 1 - copied));
        const ssize_t got = ::read(source.get(), chunk.data(), wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return leftOut(std::string("cannot read it: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        copied += static_cast<std::uint64_t>(got);
        if (copied > length) {
            return leftOut(copied > maxBytes ? grown : "it grew while it was copied");
        }
        if (std::optional<std::string> error
            = copy.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
            return {CopyStatus::Failed, *error};
        }
        if (!progress(copied)) {
            return {CopyStatus::Stopped, "interrupted while copying to " + to};
        }
    }
    if (copied != length) {
        return leftOut("it was cut short while it was copied");
    }
    if (std::optional<std::string> error = copy.name()) {
        return {CopyStatus::Failed, *error};
    }
    return {};
}

bool IsCopyTemporary(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + kTemporaryRandomChars) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTemporaryPrefix.size()), name.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::optional<std::vector<std::string>> FolderNames(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

bool SyncFolder(const std::string& folder)
{
    platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

} // namespace vantoli::pick
