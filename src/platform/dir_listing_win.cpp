#include "platform/dir_listing.h"
#include "platform/name_pattern.h"
#include "platform/path_rules.h"
#include "platform/stored_text.h"
#include "platform/wide_text.h"
#include "platform/win_handle.h"

#include <windows.h>

namespace vantoli::platform
{

namespace
{

constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The volume and file index of the directory itself, through junctions and links: the same
// directory reached by two paths gives the same id.
bool directoryId(const std::wstring& dir, DirId& id)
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

// The name as the core keeps it (UTF-8) in `name`; false for a name that is to be left out because
// a playlist or set file could not hold it: one the ANSI code page has no form for, and one that is
// not valid UTF-16. The ASCII names of most folders need neither conversion.
bool storableName(const wchar_t* wide, std::string& name)
{
    name.clear();
    const wchar_t* unit = wide;
    for (; *unit != L'\0' && *unit < 0x80; ++unit) {
        name.push_back(static_cast<char>(*unit)); // ASCII: each unit is the byte itself
    }
    if (*unit == L'\0') {
        return true;
    }
    const std::wstring_view whole(wide);
    std::optional<std::string> utf8 = Narrow(whole);
    if (!utf8 || !AnsiFromWide(whole)) {
        return false;
    }
    name = std::move(*utf8);
    return true;
}

// Left out besides hidden and system entries and names without a stored form: "." and "..", names
// with "?" (Windows allows none; one seen through wine's view of a Unix folder cannot be opened), and
// names that could not stand on one line. A leading dot hides nothing here: on Windows only the
// attributes do.
bool isBrowsable(DWORD attributes, std::string_view name)
{
    return (attributes & kLeftOut) == 0 && !name.empty() && name != "." && name != ".."
        && name.find('?') == std::string_view::npos && FitsOnOneLine(name);
}

} // namespace

// Windows keeps nothing between listings (the system buffers the entries itself) but the buffer a
// name is converted in.
struct SystemDirLister::State
{
    std::string name;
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
    // A folder whose path has no stored form is not listed: no entry below it could be a line of a
    // playlist or set file.
    if (!ToStoredText(prefix)) {
        return false;
    }
    // "" is the root of the current drive, "D:" the root of D:.
    std::optional<std::wstring> dir = Widen(prefix + kPathSeparator);
    if (!dir || !directoryId(*dir, out.id)) {
        return false;
    }
    // Every name is listed and matched here: the system's own matching also tries the short 8.3
    // names, by which "*.mp3" would take "song.mp3x" (SONG~1.MP3).
    dir->push_back(L'*');
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(
        dir->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive root
    }
    FindCloser closer(find);
    std::string& name = m_state->name;
    do {
        if (!storableName(found.cFileName, name) || !isBrowsable(found.dwFileAttributes, name)) {
            continue;
        }
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            out.addSubdir(name);
        } else if (MatchesPattern(name, pattern)) {
            out.addFile(name);
        }
    } while (FindNextFileW(find, &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

} // namespace vantoli::platform
