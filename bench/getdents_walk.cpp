// The floor a one-thread walk is compared with: the least a program can do to find the MP3 files of a
// tree on Linux. Each folder is opened relative to its parent as soon as its entry is read, and read
// with getdents64 in 64 KiB batches into a buffer kept for its depth; the entries' types come from the
// records, hidden names are skipped, and the full path of each file ending in ".mp3" (in any case) is
// appended to one buffer. No links are followed, no folder is checked for being reached twice, nothing
// is sorted, nothing is allocated per folder. Prints the counts and the time.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The paths' text in one buffer grown by realloc, which moves a large block by remapping its pages
// instead of copying them as a std::string's growth does.
class PathText
{
public:
    PathText() = default;
    PathText(const PathText&) = delete;
    PathText& operator=(const PathText&) = delete;
    ~PathText() { std::free(m_text); }

    void append(const char* bytes, std::size_t count)
    {
        if (m_size + count > m_capacity) {
            m_capacity = (m_size + count) * 2;
            m_text = static_cast<char*>(std::realloc(m_text, m_capacity));
            if (m_text == nullptr) {
                std::abort();
            }
        }
        std::memcpy(m_text + m_size, bytes, count);
        m_size += count;
    }

    std::size_t size() const { return m_size; }

private:
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct Walk
{
    using Batch = std::array<char, 64 * 1024>;
    // One batch buffer per depth, reused by every folder at that depth; a folder's subfolders are
    // walked while its own batch is still being read.
    std::vector<std::unique_ptr<Batch>> batches;
    PathText paths;
    std::size_t files = 0;
    std::size_t folders = 0;

    static bool isMp3(const char* name, std::size_t length)
    {
        if (length < 4) {
            return false;
        }
        const char* end = name + length - 4;
        return end[0] == '.' && (end[1] | 0x20) == 'm' && (end[2] | 0x20) == 'p' && end[3] == '3';
    }

    // `path` ends without a separator; the folder is `fd`, closed here.
    void walk(int fd, std::string& path, std::size_t depth)
    {
        ++folders;
        if (batches.size() == depth) {
            batches.push_back(std::make_unique<Batch>());
        }
        char* buffer = batches[depth]->data();
        const std::size_t length = path.size();
        for (;;) {
            const ssize_t bytes = ::getdents64(fd, buffer, sizeof(Batch));
            if (bytes <= 0) {
                break;
            }
            for (ssize_t pos = 0; pos < bytes;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
                pos += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.') {
                    continue;
                }
                const std::size_t nameLength = std::strlen(name);
                if (entry->d_type == DT_DIR) {
                    const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (child >= 0) {
                        path.push_back('/');
                        path.append(name, nameLength);
                        walk(child, path, depth + 1);
                        path.resize(length);
                    }
                } else if (entry->d_type == DT_REG && isMp3(name, nameLength)) {
                    ++files;
                    paths.append(path.data(), path.size());
                    paths.append("/", 1);
                    paths.append(name, nameLength);
                    paths.append("\n", 1);
                }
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
    walk.walk(fd, path, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor seconds=%.4f directories=%zu pool=%zu textBytes=%zu\n", seconds, walk.folders, walk.files,
        walk.paths.size());
    return walk.files == 0 ? 1 : 0;
}
