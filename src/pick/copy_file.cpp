/*
 * Copies a file piece by piece into a temporary one that gets its final name only after the source
 * has ended at the length it had at the start. Trouble with the source is reported as LeftOut, so
 * that copyPlaylist can go on to the next file, while trouble with the target is Failed and ends
 * its copying. The wrapper around the platform layer's new file turns failure steps into messages
 * naming the path or its folder. The other functions tell what a target folder offers and holds,
 * and flush it after the renames.
 */
#include "pick/copy_file.h"
#include "platform/posix_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace vantoli::pick
{
namespace
{

constexpr std::size_t kChunkBytes = 1 << 20;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Why a source could not be read, as the warning that leaves it out says it.
std::string readProblem(std::optional<platform::ReadError> error)
{
    // A reader that gives no error counts as Failed, whose text stands after the switch.
    switch (error.value_or(platform::ReadError::Failed)) {
    case platform::ReadError::Missing:
        return "it is no longer there";
    case platform::ReadError::NotOrdinaryFile:
        return "not an ordinary file";
    case platform::ReadError::TooLarge:
        return "it is too large";
    case platform::ReadError::Failed:
        break;
    }
    return "it cannot be opened or read";
}

} // namespace

// A failed creation does not throw: its text is kept in m_failure, so a caller looks at failure()
// before the first write.
NewFile::NewFile(const std::string& path)
    : m_path(path)
    , m_file(path)
{
    if (m_file.failure()) {
        m_failure = message(*m_file.failure());
    }
}

// Create names the folder, since it is there that the temporary file could not be made; the later
// steps name the final path.
std::string NewFile::message(const platform::NewFile::Failure& failure) const
{
    using Step = platform::NewFile::Failure::Step;
    switch (failure.step) {
    case Step::Create:
        return "cannot create a file in " + folderOf(m_path) + ": " + failure.reason;
    case Step::Write:
        break;
    case Step::NameTaken:
        return "will not overwrite " + m_path + ": " + failure.reason;
    case Step::Rename:
        return "cannot rename into " + m_path + ": " + failure.reason;
    }
    return "cannot write " + m_path + ": " + failure.reason;
}

std::optional<std::string> NewFile::write(std::string_view content)
{
    if (const std::optional<platform::NewFile::Failure> failure = m_file.write(content)) {
        return message(*failure);
    }
    return std::nullopt;
}

// The last step, after every write: until it succeeds, no file stands at m_path. A name taken
// meanwhile comes back as a refusal to overwrite.
std::optional<std::string> NewFile::name()
{
    if (const std::optional<platform::NewFile::Failure> failure = m_file.name()) {
        return message(*failure);
    }
    return std::nullopt;
}

bool IsCopyTemporary(std::string_view name)
{
    return platform::IsNewFileTemporary(name);
}

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder)
{
    struct statvfs info
    {
    };
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail counts in units of f_frsize; f_bsize stands in where that is 0. The count is
    // widened before the product, as 1100000 blocks of 4096 bytes already pass 32 bits.
    const std::uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // Linux's own limit where the file system names none.
    const long nameBytes = info.f_namemax != 0 ? static_cast<long>(info.f_namemax) : NAME_MAX;
    return FolderSpace{blockSize, static_cast<std::uint64_t>(info.f_bavail) * blockSize,
        static_cast<std::size_t>(nameBytes), info.f_blocks != 0};
}

std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize)
{
    // With blocks of 4096, 5000 bytes give 9095 / 4096 = 2 blocks, so 8192; 4096 stays 4096 and 0
    // stays 0. An unknown block size of 0 leaves the size as it is.
    return blockSize == 0 ? size : (size + blockSize - 1) / blockSize * blockSize;
}

CopyOutcome CopyFileWhole(
    const std::string& from, const std::string& to, std::uint64_t maxBytes, const CopyProgress& progress)
{
    const auto leftOut = [&from](const std::string& why) {
        return CopyOutcome{CopyStatus::LeftOut, "left out " + from + ": " + why};
    };
    platform::FileReader source(from, kChunkBytes);
    if (!source.isOpen()) {
        return leftOut(readProblem(source.error()));
    }
    const std::uint64_t length = source.length();
    const std::string grown = "it has grown past the room the fill counted for it";
    // Checked before the new file is made, so a source that is too long costs the folder nothing.
    if (length > maxBytes) {
        return leftOut(grown);
    }
    NewFile copy(to);
    if (copy.failure()) {
        return {CopyStatus::Failed, *copy.failure()};
    }
    std::uint64_t copied = 0;
    // Reading on past the length shows a file that grows, and its growth is never copied.
    for (;;) {
        const std::optional<std::string_view> piece = source.next();
        if (!piece) {
            return leftOut("cannot read it: " + readProblem(source.error()));
        }
        // An empty piece is the end of the source, unlike the missing piece above, which is a read
        // error.
        if (piece->empty()) {
            break;
        }
        copied += piece->size();
        // Tested before the write, so the piece that goes past the length never reaches the copy.
        if (copied > length) {
            return leftOut(copied > maxBytes ? grown : "it grew while it was copied");
        }
        if (std::optional<std::string> error = copy.write(*piece)) {
            return {CopyStatus::Failed, *error};
        }
        // Called after each piece is written, the last one included, but not at all for an empty
        // source.
        if (!progress(copied)) {
            return {CopyStatus::Stopped, "interrupted while copying to " + to};
        }
    }
    // Without this a source truncated during the copy would get its final name as if it were
    // whole.
    if (copied != length) {
        return leftOut("it was cut short while it was copied");
    }
    if (std::optional<std::string> error = copy.name()) {
        return {CopyStatus::Failed, *error};
    }
    return {};
}

std::optional<std::vector<std::string>> FolderNames(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared first and read before closedir can change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    // A partial list is refused: prepareFolder would take too low a highest number from it.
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
