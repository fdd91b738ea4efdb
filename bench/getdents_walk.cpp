// The floor a one-thread walk is compared with: the least a program can do to find the MP3 files of a
// tree on Linux. Each folder is opened relative to its parent and read with getdents64 in 64 KiB
// batches; the entries' types come from the records, hidden names are skipped, and the full path of
// each file ending in ".mp3" (in any case) is appended to one buffer. No links are followed, no
// folder is checked for being reached twice, nothing is sorted. Prints the counts and the time.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

struct Walk
{
    alignas(dirent64) std::array<char, 64 * 1024> buffer;
    std::string paths;
    std::size_t files = 0;
    std::size_t folders = 0;

    static bool isMp3(std::string_view name)
    {
        if (name.size() < 4) {
            return false;
        }
        const char* end = name.data() + name.size() - 4;
        return end[0] == '.' && (end[1] | 0x20) == 'm' && (end[2] | 0x20) == 'p' && end[3] == '3';
    }

    // `path` ends without a separator; the folder is `fd`, closed here.
    void walk(int fd, std::string& path)
    {
        ++folders;
        std::string subdirs; // their names, each followed by a '\0', entered once the folder is read
        for (;;) {
            const ssize_t bytes = ::getdents64(fd, buffer.data(), buffer.size());
            if (bytes <= 0) {
                break;
            }
            for (ssize_t pos = 0; pos < bytes;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + pos);
                pos += entry->d_reclen;
                const std::string_view name(entry->d_name);
                if (name.front() == '.') {
                    continue;
                }
                if (entry->d_type == DT_DIR) {
                    subdirs.append(name).push_back('\0');
                } else if (entry->d_type == DT_REG && isMp3(name)) {
                    ++files;
                    paths.append(path).push_back('/');
                    paths.append(name).push_back('\n');
                }
            }
        }
        const std::size_t length = path.size();
        for (std::size_t at = 0; at < subdirs.size();) {
            const char* name = subdirs.c_str() + at;
            at += std::strlen(name) + 1;
            const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0) {
                path.push_back('/');
                path.append(name);
                walk(child, path);
                path.resize(length);
            }
        }
        ::close(fd);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    static Walk walk;
    std::string path = argv[1];
    walk.walk(fd, path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor seconds=%.4f directories=%zu pool=%zu textBytes=%zu\n", seconds, walk.folders, walk.files,
        walk.paths.size());
    return walk.files == 0 ? 1 : 0;
}
