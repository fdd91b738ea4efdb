#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantoli::pick
{

// What a folder's file system offers to copies: the block every file is rounded up to, the bytes
// an unprivileged user may still fill, and the longest name it takes, in bytes.
struct FolderSpace
{
    std::uint64_t blockSize = 0;
    std::uint64_t freeBytes = 0;
    std::size_t nameBytes = 0;
};

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder);

// The bytes a file of `size` takes on a file system of `blockSize` blocks.
std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize);

// Called with the bytes copied so far; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t copiedBytes)>;

// Copies the file `from` to the new file `to`: the bytes go to a hidden temporary file beside `to`,
// are flushed to the disk and renamed to `to` only if no file of that name exists. Any failure
// removes the temporary file and leaves no file at `to`. Nothing on success, else what went wrong.
std::optional<std::string> CopyFileWhole(const std::string& from, const std::string& to, const CopyProgress& progress);

// Cuts the file at `path` back to its first `size` bytes, in place, so that it needs no room.
bool KeepFirstBytes(const std::string& path, std::uint64_t size);

// Flushes a folder's entries to the disk, so the renames into it survive a pulled stick.
bool SyncFolder(const std::string& folder);

} // namespace vantoli::pick
