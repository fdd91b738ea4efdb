#pragma once

#include <cstdint>
#include <limits>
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

// Why a file could not be read.
enum class ReadError
{
    Missing, // nothing by that name
    NotOrdinaryFile, // a directory, FIFO or device: never opened for reading, so never waited on
    TooLarge, // longer than the reader takes, or than memory holds
    Failed, // refused (permissions, another program holding it) or an I/O error
};

// Reads an ordinary file from its start, a piece at a time, so that a reader can stop where it has
// what it needs. A FIFO or a device is never opened for reading, so never waited on.
class FileReader
{
public:
    static constexpr std::size_t kPieceBytes = 32 * 1024;

    explicit FileReader(const std::string& path, std::size_t pieceBytes = kPieceBytes);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False when there is no ordinary file at the path or it cannot be opened.
    bool isOpen() const;
    // Why the file is not open, or why the last piece could not be read.
    std::optional<ReadError> error() const { return m_error; }
    // The file's length when it was opened.
    std::uint64_t length() const { return m_length; }
    // The next piece of the file, valid until the next call: empty at its end, nothing when reading failed.
    std::optional<std::string_view> next();
    // Makes the next piece start at `offset` of the file; false when it cannot.
    bool seek(std::uint64_t offset);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::optional<ReadError> m_error;
    std::uint64_t m_length = 0;
};

// The whole content of the ordinary file at `path`; nothing, with the reason in `error` when given,
// when it cannot be opened, is not an ordinary file (a FIFO or device is never waited on), or holds
// more than `maxBytes` bytes or than memory holds.
std::optional<std::string> ReadFileWhole(const std::string& path,
    std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max(), ReadError* error = nullptr);

// The toolkit's no-replace mode, for copies: a new file, made under a hidden temporary name beside
// `path` (`temporaryPrefix`, which names the program that makes it, and a few random letters), that
// takes that name only once it is whole and flushed to the disk, and never over a file of that name;
// the temporary file is removed if it never does. Made first, it holds its folder entry while other
// files fill the folder.
class NewFile
{
public:
    // What went wrong, with the system's own words for it ("No space left on device").
    struct Failure
    {
        enum class Step
        {
            Create, // no temporary file could be made in the folder
            Write,
            NameTaken, // a file of that name exists, and is kept
            Rename,
        };
        Step step;
        std::string reason;
        bool noSpace = false; // the volume is full
    };

    NewFile(const std::string& path, std::string_view temporaryPrefix);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Nothing when the temporary file was made, else why not.
    const std::optional<Failure>& failure() const { return m_failure; }
    // Nothing on success, else what went wrong.
    std::optional<Failure> write(std::string_view content);
    // Flushes the file and gives it its name.
    std::optional<Failure> name();

private:
    struct Handle;
    std::string m_path;
    std::string m_temporary;
    std::unique_ptr<Handle> m_handle;
    bool m_named = false;
    std::optional<Failure> m_failure;
};

// Whether `name` is that of a temporary file NewFile makes with `temporaryPrefix`; one found in a
// folder that nothing is writing into is what a killed program left.
bool IsNewFileTemporary(std::string_view name, std::string_view temporaryPrefix);

// Makes sure `path` is a directory a playlist can be written into, creating it (and its missing
// parents) where it does not exist. False when it exists but is not a directory, or cannot be made.
bool EnsureDirectory(const std::string& path);

} // namespace vantoli::platform
