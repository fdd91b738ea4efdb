#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::platform
{

// Identifies a directory on its file system, so that a walk can tell one reached twice through links.
struct DirId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const DirId&, const DirId&) = default;
};

// One directory's listing. Names are kept in one buffer, so a listing costs a few allocations
// whatever the number of entries.
struct DirListing
{
    DirId id;
    std::string names; // every kept name, each followed by a '\0'
    std::vector<std::uint32_t> subdirs; // offsets into names, in the order the file system gives them
    std::vector<std::uint32_t> files; // likewise, the files whose names match the pattern

    std::string_view name(std::uint32_t offset) const { return std::string_view(names.data() + offset); }
    void clear();
    void addSubdir(std::string_view name);
    void addFile(std::string_view name);
};

// Reads directory listings. Only what a user would browse is kept: no hidden entries, no names that
// could not stand on one line, subdirectories (links to them included) and ordinary files matching
// the pattern (links to them included); FIFOs, sockets and devices are never opened.
class DirLister
{
public:
    virtual ~DirLister() = default;

    // `prefix` is a directory path without trailing separator ("" and "D:" name roots). False when
    // the directory cannot be opened or lies on a pseudo file system.
    virtual bool List(const std::string& prefix, std::string_view pattern, DirListing& out) = 0;

    // Told by a walk that it will not enter the subdirectories of `prefix`, the directory it listed
    // last (it had reached that directory before, through a link): a lister that reads ahead stops
    // reading below it.
    virtual void SkipBelow(const std::string& prefix) { static_cast<void>(prefix); }
};

// The lister over the operating system's own calls.
class SystemDirLister : public DirLister
{
public:
    SystemDirLister();
    ~SystemDirLister() override;
    SystemDirLister(const SystemDirLister&) = delete;
    SystemDirLister& operator=(const SystemDirLister&) = delete;

    bool List(const std::string& prefix, std::string_view pattern, DirListing& out) override;

private:
    struct State;
    State* m_state;
};

} // namespace vantoli::platform
