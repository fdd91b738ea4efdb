#include "companion/copy_file.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <vector>

namespace vantoli::companion
{

std::optional<FolderSpace> ProbeFolderSpace(const std::string& folder)
{
    const std::optional<std::wstring> wide = platform::Widen(folder);
    if (!wide) {
        return std::nullopt;
    }
    // The volume the folder lies on ("E:\", or a folder a volume is mounted on) holds the facts.
    std::vector<wchar_t> root(wide->size() + MAX_PATH + 2);
    if (!GetVolumePathNameW(wide->c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return std::nullopt;
    }
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    ULARGE_INTEGER freeToUser{};
    DWORD longestName = 0;
    if (!GetDiskFreeSpaceW(root.data(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)
        || !GetDiskFreeSpaceExW(wide->c_str(), &freeToUser, nullptr, nullptr)
        || !GetVolumeInformationW(root.data(), nullptr, 0, nullptr, &longestName, nullptr, nullptr, 0)) {
        return std::nullopt;
    }
    // The longest name is counted in UTF-16 units; as bytes of UTF-8 it is never less.
    return FolderSpace{static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector, freeToUser.QuadPart,
        static_cast<std::size_t>(longestName), clusters != 0};
}

std::optional<std::vector<std::string>> FolderNames(const std::string& folder)
{
    const std::optional<std::wstring> wide = platform::Widen(folder + "\\*");
    if (!wide) {
        return std::nullopt;
    }
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(wide->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        const std::wstring_view name(found.cFileName);
        if (name != L"." && name != L"..") {
            names.push_back(platform::Narrow(name).value_or(std::string()));
        }
    } while (FindNextFileW(find, &found));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    if (!complete) {
        return std::nullopt;
    }
    return names;
}

// Each copy and the playlist were renamed with MOVEFILE_WRITE_THROUGH, which returns once the
// rename is on the disk; a folder itself cannot be flushed without the rights to the whole volume.
bool SyncFolder(const std::string&)
{
    return true;
}

// A folder's read-only attribute does not keep files from being made in it: what refuses them
// (rights, a write-protected stick) is found by the copy's first file.
std::optional<std::string> WhyNotWritable(const std::string&)
{
    return std::nullopt;
}

bool RemoveFile(const std::string& path)
{
    const std::optional<std::wstring> wide = platform::Widen(path);
    return wide && DeleteFileW(wide->c_str());
}

} // namespace vantoli::companion
