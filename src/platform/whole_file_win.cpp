/*
 * Writes and reads ordinary files through the wide Win32 calls. A replacing write follows the
 * link, fills a temporary file beside the target and moves it over the old one; only a folder that
 * refuses the temporary file leads to a rewrite in place. Streams are told from disk files by the
 * opened handle, not the name. NewFile works in steps that share one handle: the constructor makes
 * the temporary file, writes follow, and name() flushes, closes and moves it, after which nothing
 * more can be written. Until that move succeeds, the destructor removes what the constructor made.
 */
#include "platform/path_rules.h"
#include "platform/random_source.h"
#include "platform/whole_file.h"
#include "platform/whole_file_temporary.h"
#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vantoli::platform
{

namespace
{

bool isLinkOrJunction(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The path in the wide calls' form; an empty one, which names nothing, for bytes that are not UTF-8.
std::wstring wide(const std::string& path)
{
    return Widen(path).value_or(std::wstring());
}

// Where a symbolic link finally leads; the path itself when it is no link or leads nowhere.
std::string finalTarget(const std::string& path)
{
    const std::wstring widePath = wide(path);
    if (!isLinkOrJunction(GetFileAttributesW(widePath.c_str()))) {
        return path;
    }
    const HANDLE handle = OpenForAttributes(widePath);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    const HandleCloser closer(handle);
    std::vector<wchar_t> final(MAX_PATH + 8);
    DWORD length
        = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    // A buffer too small makes the call return the size it needs, terminator included, while
    // success returns the length without it. So 300 here means a path of 299 characters, and the
    // second call gets room for 301.
    if (length >= final.size()) {
        final.resize(length + 1); // the wide calls take paths longer than MAX_PATH
        length
            = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    const std::optional<std::string> narrowed
        = length == 0 || length >= final.size() ? std::nullopt : Narrow(std::wstring_view(final.data(), length));
    if (!narrowed) {
        return path;
    }
    // The answer is a "\\?\" path: "\\?\C:\..." or "\\?\UNC\server\share\...".
    const std::string& target = *narrowed;
    // The longer prefix is tested first because it also begins with the shorter one:
    // "\\?\UNC\server\share\a" loses 8 characters and gets two backslashes back, giving
    // "\\server\share\a", while "\\?\C:\a" just loses 4.
    if (target.rfind("\\\\?\\UNC\\", 0) == 0) {
        return "\\\\" + target.substr(8);
    }
    return target.rfind("\\\\?\\", 0) == 0 ? target.substr(4) : target;
}

std::string temporaryName(const std::string& target)
{
    const PathParts parts = SplitAtName(target, PathStyle::Windows);
    return TemporaryNameBeside(parts.folder, parts.name);
}

bool writeAll(HANDLE file, std::string_view content)
{
    // WriteFile counts in a DWORD, so the content goes in chunks of at most 1 GiB: 2.5 GiB takes
    // 1, 1 and 0.5. A short write only moves the view forward, and the rest goes in the next
    // round.
    while (!content.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 30));
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

// Writes, flushes to the disk and closes; false when any of it failed.
bool writeAndClose(HANDLE file, std::string_view content)
{
    const bool ok = writeAll(file, content) && FlushFileBuffers(file);
    // CloseHandle stands first so that it runs after a failed write too; the other order would
    // skip it and leave the handle open.
    return CloseHandle(file) && ok;
}

// Takes the disk's room for `length` bytes without changing what the file holds, so that the writes
// after it cannot run out of room. An allocation below the file's size would cut it, and its own
// blocks already hold that much.
bool reserve(HANDLE file, std::size_t length)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        return false;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) >= length) {
        return true;
    }
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation);
}

bool writeInPlace(const std::string& target, std::string_view content)
{
    // Not truncated on open: the old bytes stay until the room for the new ones is taken.
    const HANDLE file = CreateFileW(
        wide(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (GetFileType(file) != FILE_TYPE_DISK || !reserve(file, content.size())) {
        CloseHandle(file);
        return false;
    }
    LARGE_INTEGER length{};
    length.QuadPart = static_cast<LONGLONG>(content.size());
    // New bytes overwrite from the start and the file is cut last: 40 bytes over an old 100 leave
    // 60 old ones behind them until SetEndOfFile drops those.
    const bool ok = writeAll(file, content) && SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file)
        && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

// A console, a pipe or a serial port ("CON", "\\.\pipe\name", "COM1") takes the bytes straight
// through: whether they were written. Nothing, having written nothing, for anything else.
std::optional<bool> writeStream(const std::string& path, std::string_view content)
{
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR) {
        CloseHandle(file);
        return std::nullopt;
    }
    const bool ok = writeAll(file, content);
    return CloseHandle(file) && ok;
}

} // namespace

bool WriteFileWhole(const std::string& path, std::string_view content, WriteMode mode)
{
    if (mode == WriteMode::ReplaceOrStream) {
        if (const std::optional<bool> written = writeStream(path, content)) {
            return *written;
        }
    }
    const std::string target = finalTarget(path);
    const DWORD attributes = GetFileAttributesW(wide(target).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return false;
    }
    // The rename over the file would never ask: a file its owner made read-only stays as it is.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }

    const std::wstring temporary = wide(temporaryName(target));
    const HANDLE file
        = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Only a denied access leads to the rewrite in place; a full disk or a clash of temporary
        // names ends with false and the old file untouched.
        const bool folderRefused = GetLastError() == ERROR_ACCESS_DENIED;
        return exists && folderRefused && writeInPlace(target, content);
    }
    // The file has to be closed before the move, since its share mode of 0 would block the rename.
    // MOVEFILE_WRITE_THROUGH holds the call back until the move has reached the disk.
    if (!writeAndClose(file, content)
        || !MoveFileExW(temporary.c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

struct FileReader::Handle
{
    Handle(HANDLE opened, std::size_t pieceBytes)
        : file(opened)
        , buffer(pieceBytes)
    { }
    ~Handle() { CloseHandle(file); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE file;
    std::vector<char> buffer;
};

FileReader::FileReader(const std::string& path, std::size_t pieceBytes)
{
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The code is saved first because GetFileAttributesW may overwrite it. The attributes are
        // needed since opening a directory this way fails as a plain denied access, which would
        // otherwise be reported as Failed.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            m_error = ReadError::NotOrdinaryFile;
        } else {
            const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            m_error = missing ? ReadError::Missing : ReadError::Failed;
        }
        return;
    }
    // The handle gets its owner before the checks, so each failing branch closes it on return. The
    // buffer needs at least one byte: a read of zero bytes would look like the end of the file.
    auto handle = std::make_unique<Handle>(file, std::max<std::size_t>(pieceBytes, 1));
    LARGE_INTEGER size{};
    // A console, pipe or serial port ("CON", "COM1") opens like a file but could be waited on forever.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        m_error = ReadError::NotOrdinaryFile;
    } else if (!GetFileSizeEx(file, &size)) {
        m_error = ReadError::Failed;
    } else {
        m_length = static_cast<std::uint64_t>(size.QuadPart);
        m_handle = std::move(handle);
    }
}

FileReader::~FileReader() = default;

bool FileReader::isOpen() const
{
    return m_handle != nullptr;
}

std::optional<std::string_view> FileReader::next()
{
    DWORD got = 0;
    if (!m_handle) {
        return std::nullopt;
    }
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(m_handle->buffer.size(), 1U << 30));
    if (!ReadFile(m_handle->file, m_handle->buffer.data(), wanted, &got, nullptr)) {
        m_error = ReadError::Failed;
        return std::nullopt;
    }
    // At the end of the file ReadFile succeeds with got at 0, which gives the empty view. The view
    // points into the one buffer that the next call overwrites.
    return std::string_view(m_handle->buffer.data(), got);
}

bool FileReader::seek(std::uint64_t offset)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    // An offset past the LONGLONG range has turned negative in the cast, so it is turned down
    // before the pointer moves. One past the end of the file is accepted, and the next piece is
    // then empty.
    return m_handle && offset <= static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())
        && SetFilePointerEx(m_handle->file, distance, nullptr, FILE_BEGIN);
}

namespace
{

NewFile::Failure failureOf(NewFile::Failure::Step step, DWORD error)
{
    return {step, SystemErrorText(error), error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL};
}

std::string randomLetters()
{
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint64_t seed = FreshSeed();
    std::string letters;
    // The seed is read as a number in base 62, lowest digit first; sizeof counts the closing zero,
    // hence the 1 taken off. A seed of 125 gives 1, then 2, then zeros: "120000".
    for (std::size_t i = 0; i < kNewFileRandomChars; ++i) {
        letters.push_back(kLetters[seed % (sizeof kLetters - 1)]);
        seed /= sizeof kLetters - 1;
    }
    return letters;
}

} // namespace

struct NewFile::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
};

NewFile::NewFile(const std::string& path, std::string_view temporaryPrefix)
    : m_path(path)
    , m_handle(std::make_unique<Handle>())
{
    const std::string folder = std::string(ParentOf(path, PathStyle::Windows));
    // A folder ending in a colon gets no backslash: "C:" means the current folder of that drive,
    // "C:\" its root.
    const std::string prefix = folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':'
        ? folder
        : folder + '\\';
    // Another name is drawn while one exists: the random letters are few.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = prefix + std::string(temporaryPrefix) + randomLetters();
        m_handle->file = CreateFileW(
            wide(m_temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle->file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (m_handle->file == INVALID_HANDLE_VALUE) {
        m_failure = failureOf(Failure::Step::Create, GetLastError());
    }
}

NewFile::~NewFile()
{
    // After a failed creation m_temporary may be the name of somebody else's file, so it is not
    // deleted. Failures of write() and name() are returned without being stored in m_failure, so
    // the temporary file still goes after them.
    if (!m_failure && !m_named) {
        if (m_handle->file != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle->file);
            m_handle->file = INVALID_HANDLE_VALUE;
        }
        DeleteFileW(wide(m_temporary).c_str());
    }
}

std::optional<NewFile::Failure> NewFile::write(std::string_view content)
{
    if (!writeAll(m_handle->file, content)) {
        return failureOf(Failure::Step::Write, GetLastError());
    }
    return std::nullopt;
}

std::optional<NewFile::Failure> NewFile::name()
{
    const bool flushed = FlushFileBuffers(m_handle->file) != 0;
    // Kept apart because CloseHandle may overwrite it; when both fail, the flush error is the one
    // reported.
    const DWORD flushError = GetLastError();
    // The exchange marks the handle closed even when CloseHandle fails, so the destructor does not
    // close it again.
    const bool closed = CloseHandle(std::exchange(m_handle->file, INVALID_HANDLE_VALUE)) != 0;
    if (!flushed || !closed) {
        return failureOf(Failure::Step::Write, flushed ? GetLastError() : flushError);
    }
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file of that name.
    if (!MoveFileExW(wide(m_temporary).c_str(), wide(m_path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
        return failureOf(taken ? Failure::Step::NameTaken : Failure::Step::Rename, error);
    }
    m_named = true;
    return std::nullopt;
}

// Works from the end of the path upwards: for a\b\c with only a present, the calls for c and b
// find nothing, a ends the recursion, then b and c are made in that order.
bool EnsureDirectory(const std::string& path)
{
    const std::wstring widePath = wide(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || path.empty()) {
        return false;
    }
    const std::string parent = std::string(ParentOf(path, PathStyle::Windows));
    if (!parent.empty() && parent != path && !EnsureDirectory(parent)) {
        return false;
    }
    return CreateDirectoryW(widePath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace vantoli::platform
