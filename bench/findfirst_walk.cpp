// The floor a walk under Windows (or wine) is compared with: the least a program can do to find the
// MP3 files of a tree through the wide API. Each folder is listed with FindFirstFileExW (basic
// information, large fetches); hidden and system entries and "." and ".." are skipped, and the full
// path of each file ending in ".mp3" (in any case) is appended to one buffer. No folder's identity is
// asked for, no link is told apart, nothing is sorted. Prints the counts and the time.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

namespace
{

struct Walk
{
    std::wstring paths;
    std::size_t files = 0;
    std::size_t folders = 0;

    static bool isMp3(const wchar_t* name, std::size_t length)
    {
        if (length < 4) {
            return false;
        }
        const wchar_t* end = name + length - 4;
        return end[0] == L'.' && (end[1] | 0x20) == L'm' && (end[2] | 0x20) == L'p' && end[3] == L'3';
    }

    // `path` ends without a separator.
    void walk(std::wstring& path)
    {
        ++folders;
        const std::size_t length = path.size();
        path.append(L"\\*");
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileExW(
            path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        path.resize(length);
        if (find == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            const wchar_t* name = found.cFileName;
            const std::size_t nameLength = std::wcslen(name);
            const bool dots = name[0] == L'.' && (nameLength == 1 || (nameLength == 2 && name[1] == L'.'));
            if (dots || (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
                continue;
            }
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                path.push_back(L'\\');
                path.append(name, nameLength);
                walk(path);
                path.resize(length);
            } else if (isMp3(name, nameLength)) {
                ++files;
                paths.append(path).push_back(L'\\');
                paths.append(name, nameLength).push_back(L'\n');
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantoli-bench-floor ROOT\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Walk walk;
    std::wstring path = argv[1];
    walk.walk(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor seconds=%.4f directories=%zu pool=%zu\n", seconds, walk.folders, walk.files);
    return walk.files == 0 ? 1 : 0;
}
