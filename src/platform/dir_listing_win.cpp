#include "platform/dir_listing.h"
#include "platform/name_pattern.h"
#include "platform/path_rules.h"
#include "platform/win_handle.h"

#include <windows.h>

namespace vantoli::platform
{

namespace
{

constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The volume and file index of the directory itself, through junctions and links: the same
// directory reached by two paths gives the same id.
bool directoryId(const std::string& dir, DirId& id)
{
    const HANDLE handle = OpenForAttributes(dir);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// Left out besides hidden and system entries: "." and "..", names with "?" (Windows allows none, so
// the name has no form in the ANSI code page and could not be opened), and names that could not
// stand on one line. A leading dot hides nothing here: on Windows only the attributes do.
bool isBrowsable(const WIN32_FIND_DATAA& found)
{
    const std::string_view name(found.cFileName);
    return (found.dwFileAttributes & kLeftOut) == 0 && !name.empty() && name != "." && name != ".."
        && name.find('?') == std::string_view::npos && FitsOnOneLine(name);
}

} // namespace

// Windows keeps nothing between listings: the system buffers the entries itself.
SystemDirLister::SystemDirLister()
    : m_state(nullptr)
{ }

SystemDirLister::~SystemDirLister() = default;

bool SystemDirLister::List(const std::string& prefix, std::string_view pattern, DirListing& out)
{
    out.clear();
    // "" is the root of the current drive, "D:" the root of D:.
    std::string dir = prefix + kPathSeparator;
    if (!directoryId(dir, out.id)) {
        return false;
    }
    // Every name is listed and matched here: the system's own matching also tries the short 8.3
    // names, by which "*.mp3" would take "song.mp3x" (SONG~1.MP3).
    dir.push_back('*');
    WIN32_FIND_DATAA found;
    const HANDLE find = FindFirstFileExA(
        dir.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive root
    }
    FindCloser closer(find);
    do {
        if (!isBrowsable(found)) {
            continue;
        }
        const std::string_view name(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            out.addSubdir(name);
        } else if (MatchesPattern(name, pattern)) {
            out.addFile(name);
        }
    } while (FindNextFileA(find, &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

} // namespace vantoli::platform
