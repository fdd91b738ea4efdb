/*
 * Answers questions about what a path names on Windows, each from a fresh query with nothing kept
 * between calls. Paths are widened first, and one that cannot be widened counts as naming nothing.
 * Type and length come from attributes alone where that is enough; readability is settled by
 * really opening the file.
 */
#include "platform/file_info.h"
#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>

namespace vantoli::platform
{

namespace
{

struct FileFacts
{
    DWORD attributes = 0;
    std::uint64_t length = 0;
};

// The attributes and length of what `path` names, links and junctions followed to their target.
std::optional<FileFacts> factsOf(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    // These attributes describe the link itself, not its target, so only an entry that is no
    // reparse point can be answered without opening a handle.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        // The cast comes before the shift, since a 32-bit value cannot be shifted by 32: high 1
        // and low 5 give 4294967301.
        return FileFacts{
            data.dwFileAttributes, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
    }
    const HANDLE handle = OpenForAttributes(*wide);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt; // a dangling link
    }
    const HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileFacts{info.dwFileAttributes, (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

bool isDirectoryOrDevice(DWORD attributes)
{
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

} // namespace

std::optional<std::uint64_t> OrdinaryFileLength(const std::string& path)
{
    const std::optional<FileFacts> facts = factsOf(path);
    if (!facts || isDirectoryOrDevice(facts->attributes)) {
        return std::nullopt;
    }
    return facts->length;
}

std::optional<std::uint64_t> ReadableFileLength(const std::string& path)
{
    // Only an open for reading tells: the file's access list, or another program holding it without
    // sharing, may refuse it. A directory is never opened without FILE_FLAG_BACKUP_SEMANTICS.
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide) {
        return std::nullopt;
    }
    // Sharing everything lets the open succeed while another program reads, writes or deletes the
    // file, as far as that program shares it too.
    const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION info;
    // A device or pipe name can open as well; only a disk file has a length that means anything
    // here.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)
        || isDirectoryOrDevice(info.dwFileAttributes)) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool IsOrdinaryFile(const std::string& path)
{
    const std::optional<FileFacts> facts = factsOf(path);
    return facts && !isDirectoryOrDevice(facts->attributes)
        && (facts->attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Asks for the attributes of the name itself without following a link, so a dangling one still
// counts, unlike in factsOf.
bool AnyEntryAt(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace vantoli::platform
