#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::testing
{

// A directory tree of fixtures under the system's temporary folder, removed with everything in it.
// Relative paths use "/" and are turned into the platform's separators.
class TempTree
{
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(std::string_view relative) const;
    // Makes the directory and its parents; returns its full path.
    std::string dir(std::string_view relative) const;
    // Makes a file (and its parents) of `size` bytes, sparse, so large sizes take no disk.
    std::string file(std::string_view relative, std::uint64_t size = 0) const;
    // Makes a file with the given content.
    std::string write(std::string_view relative, std::string_view content) const;

private:
    std::string m_root;
};

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);

// The names in a folder in byte order, hidden ones (a temporary file left behind) included; none
// when it cannot be read.
std::vector<std::string> NamesIn(const std::string& dir);

// Sets an environment variable for the scope (an empty optional unsets it).
class ScopedEnv
{
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Runs the rest of the scope from another working directory, and goes back.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::string& dir);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path m_old;
};

} // namespace vantoli::testing
