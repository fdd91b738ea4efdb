#pragma once

#include "platform/whole_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::companion
{

// What a folder's file system offers to copies: the block every file is rounded up to, the bytes
// an unprivileged user may still fill, and the longest name it takes, in bytes.
struct FolderSpace
{
    std::uint64_t blockSize = 0;
    std::uint64_t freeBytes = 0;
    std::size_t nameBytes = 0;
    bool freeKnown = true; // false where the file system reports no blocks at all (some FUSE ones)
};

// The folder's file system: on Linux as statvfs gives it, on Windows the volume's cluster, the bytes
// free to this user and its longest file name.
std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder);

// The bytes a file of `size` takes on a file system of `blockSize` blocks.
std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize);

// Called with the bytes copied so far; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t copiedBytes)>;

enum class CopyStatus
{
    Copied,
    LeftOut, // the source could not be read whole as it was counted: the next file may still go
    Failed, // the target refused the copy (full, gone, read-only): no later copy can go either
    Stopped, // the progress callback asked to stop
};

struct CopyOutcome
{
    CopyStatus status = CopyStatus::Copied;
    std::string message; // what went wrong, for all but Copied
    bool full = false; // Failed because the target has no room left
};

// Copies the file `from` to the new file `to`: the bytes go to a hidden temporary file beside `to`,
// are flushed to the disk and renamed to `to` only if no file of that name exists. A source longer
// than `maxBytes` (the room the fill counted for it, which it has grown past since), or one that
// changes while it is copied, is left out: a copy never takes more room than the fill gave it.
// Anything but Copied leaves no file at `to` and no temporary file.
// `shownTo` is how messages name `to`, which may reach the folder through a held descriptor.
CopyOutcome CopyFileWhole(const std::string& from, const std::string& to, const std::string& shownTo,
    std::uint64_t maxBytes, const CopyProgress& progress);

// The toolkit's new file (made whole under a temporary name, never over a file of that name), with
// the companion's words for what went wrong.
class NewFile
{
public:
    // `shownPath` is how messages name `path`.
    NewFile(const std::string& path, std::string shownPath);

    // Nothing when the temporary file was made, else why not.
    const std::optional<std::string>& failure() const { return m_failure; }
    // Nothing on success, else what went wrong.
    std::optional<std::string> write(std::string_view content);
    std::optional<std::string> name();
    // Whether what failed last found the volume full.
    bool full() const { return m_full; }

private:
    std::string message(const platform::NewFile::Failure& failure);

    std::string m_path;
    platform::NewFile m_file;
    std::optional<std::string> m_failure;
    bool m_full = false;
};

// The start of the temporary name each copy is made under.
inline constexpr std::string_view kCopyTemporaryPrefix = ".vantoli-pick-";

// Whether `name` is that of a temporary file a run makes in the folder it copies into (a copy's,
// the playlist's, the history's); one that is found in a folder no run is copying into is what a
// killed run left.
bool IsCopyTemporary(std::string_view name);

// Why nothing could be made in `folder` (read-only, no permission), in the system's words; nothing
// when something could.
std::optional<std::string> WhyNotWritable(const std::string& folder);

// The names a folder holds, hidden ones included; nothing when it cannot be read.
std::optional<std::vector<std::string>> FolderNames(const std::string& folder);

// Flushes a folder's entries to the disk, so the renames into it survive a pulled stick.
bool SyncFolder(const std::string& folder);

// Removes the file at `path`; false when it could not be removed.
bool RemoveFile(const std::string& path);

} // namespace vantoli::companion
