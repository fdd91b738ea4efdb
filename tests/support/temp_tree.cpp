/*
 * Sets up the files, environment and working directory that a test runs in, and undoes them when
 * the scope ends. The file makers all resolve their names through TempTree::path, and file builds
 * on write. The two scoped classes save the old state before they change it, so objects on the
 * same variable must end in reverse order to bring back the first value.
 */
#include "support/temp_tree.h"
#include "platform/path_rules.h"
#include "support/unique_name.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace vantoli::testing
{

namespace
{

void setEnv(const std::string& name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // Windows removes a variable that is set to an empty value, so empty and unset are the same
    // there.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

} // namespace

TempTree::TempTree()
{
    const fs::path root = fs::temp_directory_path() / UniqueName("vantoli-test-");
    fs::create_directories(root);
    m_root = root.string();
}

TempTree::~TempTree()
{
    // Give back permissions that a test took away, so that everything can be removed.
    std::error_code error;
    // A directory gets its rights back while the iterator stands on it, before the increment tries
    // to open it. The error_code overloads keep filesystem errors from throwing out of the
    // destructor.
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        // is_directory follows links, so without the second test a link's target outside the tree
        // would have its permissions changed.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(m_root, error);
}

std::string TempTree::path(std::string_view relative) const
{
    std::string full = m_root;
    if (!relative.empty()) {
        full.push_back(platform::kPathSeparator);
        for (char c : relative) {
            // On Windows "a/b" becomes "a\b", which lets tests compare the result with paths the
            // program builds.
            full.push_back(c == '/' ? platform::kPathSeparator : c);
        }
    }
    return full;
}

std::string TempTree::dir(std::string_view relative) const
{
    std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string TempTree::file(std::string_view relative, std::uint64_t size) const
{
    std::string full = write(relative, "");
    // The file is empty at this point, so growing it writes no data and its bytes read as zeros.
    fs::resize_file(full, size);
    return full;
}

std::string TempTree::write(std::string_view relative, std::string_view content) const
{
    std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // If the folder cannot be opened, the iterator equals the end and the list stays empty.
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
{
    // Copied before setEnv, which may invalidate getenv's pointer. A variable that was not set
    // leaves m_old empty, so the destructor unsets it again.
    if (const char* old = std::getenv(m_name.c_str())) {
        m_old = old;
    }
    setEnv(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    setEnv(m_name, m_old);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& dir)
    : m_old(fs::current_path())
{
    // Throws when `dir` cannot be entered; the destructor then never runs, and the working
    // directory is unchanged.
    fs::current_path(dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code error;
    fs::current_path(m_old, error);
}

} // namespace vantoli::testing
