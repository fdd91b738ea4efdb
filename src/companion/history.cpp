/*
 * Keeps, as lines of text, which files earlier runs picked, and reads them back. HistoryPath
 * chooses the file, ReadHistory turns its text into runs, History cuts and joins runs in memory,
 * and HistoryText gives the bytes to store; writing them is left to the caller. Reader and writer
 * share the two marker lines and the escape rules, so a change to one side needs the same change
 * to the other.
 */
#include "companion/history.h"
#include "companion/console.h"
#include "platform/file_info.h"
#include "platform/path_rules.h"

#include "platform/whole_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vantoli::companion
{
namespace
{

constexpr std::string_view kFirstLine = "vantoli-history 1";
constexpr std::string_view kRunLine = "run";
constexpr std::uint64_t kLargestHistory = 64U << 20;

// A raw line end would split one path into two entries. The backslash is doubled so that a name
// holding a real backslash and "n" does not read back as a line end.
std::string escaped(const std::string& path)
{
    std::string line;
    for (const char c : path) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line.push_back(c);
        }
    }
    return line;
}

// Undoes escaped. A backslash at the end, or before anything but a backslash or "n", gives
// nothing, since escaped never writes one.
std::optional<std::string> unescaped(std::string_view line)
{
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            path.push_back(line[i]);
        } else if (i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'n')) {
            path.push_back(line[++i] == 'n' ? '\n' : '\\');
        } else {
            return std::nullopt;
        }
    }
    return path;
}

// FNV-1a: the same name for the same playlist path on every run and build.
std::string nameOf(const std::string& playlistPath)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : playlistPath) {
        // The cast gives bytes above 0x7F the same value whether char is signed or not; the
        // product wraps modulo 2^64.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.history", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

std::set<std::string> History::recent(std::size_t count) const
{
    std::set<std::string> files;
    // With 5 runs and a count of 2 this starts at index 3; with fewer runs than asked it starts at
    // 0, as the subtraction would wrap.
    for (std::size_t k = runs.size() > count ? runs.size() - count : 0; k < runs.size(); ++k) {
        files.insert(runs[k].begin(), runs[k].end());
    }
    return files;
}

void History::add(const StringList& files, std::size_t keep)
{
    runs.push_back(files);
    // The oldest runs go first. A keep of 0 drops the run just added too.
    if (runs.size() > keep) {
        runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() - keep));
    }
}

std::string HistoryPath(const std::optional<std::string>& copyTo, const std::string& playlistPath)
{
    if (copyTo) {
        return platform::JoinPath(*copyTo, ".vantoli-history");
    }
    return platform::JoinPath(platform::JoinPath(UserStateFolder(), "vantoli"), nameOf(playlistPath));
}

std::optional<History> ReadHistory(const std::string& path)
{
    if (!platform::AnyEntryAt(path)) {
        return History{};
    }
    // Bounded before it is read: the file on a stick may be anything of that name.
    const std::optional<std::string> content = platform::ReadFileWhole(path, kLargestHistory);
    if (!content) {
        return std::nullopt;
    }
    const std::string_view text = *content;
    History history;
    bool first = true;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            return std::nullopt; // cut short: not a file this program wrote whole
        }
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (first) {
            if (line != kFirstLine) {
                return std::nullopt;
            }
            first = false;
        } else if (line == kRunLine) {
            // A run without files stays as an empty run. A file line ahead of the first run line
            // has no run to join and is refused below.
            history.runs.emplace_back();
        } else if (std::optional<std::string> file = unescaped(line); file && !history.runs.empty()) {
            history.runs.back().push_back(*file);
        } else {
            return std::nullopt;
        }
    }
    // A file of no bytes lacks even the first line, unlike a history without runs.
    if (first) {
        return std::nullopt;
    }
    return history;
}

std::string HistoryText(const History& history)
{
    std::string text = std::string(kFirstLine) + "\n";
    for (const StringList& run : history.runs) {
        text.append(kRunLine).append("\n");
        for (const std::string& file : run) {
            text.append(escaped(file)).append("\n");
        }
    }
    return text;
}

} // namespace vantoli::companion
