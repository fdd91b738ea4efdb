#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::platform
{

enum class WriteMode
{
    Replace, // an ordinary file only, replaced whole: the playlist and the set files
    ReplaceOrStream, // as Replace, but a pipe or a character device takes the bytes straight through
};

// Replaces the content of the file at `path` with `content`, whole or not at all: the bytes go to a
// hidden temporary file beside the target (beside the link's target when `path` is a symbolic link),
// are flushed to the disk, take the old file's permissions and are renamed over it. A failure leaves
// the previous file as it was and no temporary file behind. Where the folder is not writable but the
// file is, the file is rewritten in place: the room for the new content is taken first, so a full
// disk leaves the old file, but a program killed during the write leaves the start of the new content
// over the rest of the old. A file its owner made read-only and an existing target that is not an
// ordinary file are never written, but for what ReplaceOrStream lets through; on Linux neither is a
// symbolic link that leads round in a loop. False when nothing was written.
bool WriteFileWhole(const std::string& path, std::string_view content, WriteMode mode = WriteMode::Replace);

// Reads an ordinary file from its start, a piece at a time, so that a reader can stop where it has
// what it needs. A FIFO or a device is never opened for reading, so never waited on.
class FileReader
{
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False when there is no ordinary file at the path or it cannot be opened.
    bool isOpen() const;
    // The next piece of the file, valid until the next call: empty at its end, nothing when reading failed.
    std::optional<std::string_view> next();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The whole content of the ordinary file at `path`; nothing when it cannot be opened, is not an
// ordinary file (a FIFO or device is never waited on) or is too large to hold in memory.
std::optional<std::string> ReadFileWhole(const std::string& path);

// Makes sure `path` is a directory a playlist can be written into, creating it (and its missing
// parents) where it does not exist. False when it exists but is not a directory, or cannot be made.
bool EnsureDirectory(const std::string& path);

} // namespace vantoli::platform
