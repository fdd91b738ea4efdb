/*
 * Reads a mount table in the mountinfo format, one line to an entry. ReadMountTable does the
 * parsing and ReadMounts keeps just the Mount part of its entries. A line that cannot be parsed is
 * skipped, and a table that cannot be opened gives an empty list.
 */
#include "platform/mounts.h"

#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace vantoli::platform
{

namespace
{

// mountinfo escapes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string unescapeOctal(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A first digit of at most 3 keeps an octal
        // value within one byte. Decoded text is not scanned again, so "\134040" gives "\040".
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            result.push_back(static_cast<char>(value));
            i += 3;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

} // namespace

std::vector<Mount> ReadMounts()
{
    std::vector<Mount> mounts;
    for (MountTableEntry& entry : ReadMountTable("/proc/self/mountinfo")) {
        mounts.push_back(std::move(entry.mount));
    }
    return mounts;
}

std::vector<MountTableEntry> ReadMountTable(const std::string& mountTable)
{
    std::vector<MountTableEntry> entries;
    std::ifstream in(mountTable);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint, field;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint)) {
            continue;
        }
        // The optional fields vary in number, so only the "-" marks their end. Without one the
        // line runs out here and the next read fails.
        while (fields >> field && field != "-") { }
        std::string fsType, source;
        if (!(fields >> fsType >> source)) {
            continue;
        }
        const auto colon = majorMinor.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        unsigned major = 0;
        unsigned minor = 0;
        const char* text = majorMinor.data();
        if (std::from_chars(text, text + colon, major).ec != std::errc()
            || std::from_chars(text + colon + 1, text + majorMinor.size(), minor).ec != std::errc()) {
            continue;
        }
        // Unescaped only now: earlier, a blank in a path would have split it into two fields.
        // makedev packs a pair such as 8:17 into the form of st_dev.
        entries.push_back({{unescapeOctal(mountPoint), fsType, static_cast<std::uint64_t>(makedev(major, minor))},
            unescapeOctal(source), unescapeOctal(root)});
    }
    return entries;
}

} // namespace vantoli::platform
