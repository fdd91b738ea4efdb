#include "platform/reg_access.h"
#include "platform/whole_file.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

namespace vantoli::RegAccess
{

struct StandInKey
{
};

namespace
{

constexpr long kErrorFileNotFound = 2;
constexpr long kErrorMoreData = 234;
constexpr std::uint32_t kTypeString = 1;

const StandInKey kCurrentUser;
const StandInKey kShellFolders;

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

constexpr std::string_view kBlanks = " \t";

std::string_view withoutLeadingBlanks(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of "$HOME" or "${HOME}" at the start of `text`, or 0 ("$HOMES" is another variable).
std::size_t homeReference(std::string_view text)
{
    if (text.starts_with("${HOME}")) {
        return 7;
    }
    return text.starts_with("$HOME") && (text.size() == 5 || !isNameChar(text[5])) ? 5 : 0;
}

// The value of a line `XDG_DESKTOP_DIR=word` (or `export XDG_DESKTOP_DIR=word`), as sh would assign
// it, for the part of sh that a user-dirs.dirs needs: quotes, backslashes, and "$HOME" or "${HOME}".
// Nothing else is expanded and nothing is run: any other "$" and "`" stay as they are. Nothing when
// the line is no such assignment, continues on the next line, or would do more than assign.
std::optional<std::string> desktopAssignment(std::string_view line, const std::string& home)
{
    line = withoutLeadingBlanks(line);
    if (line.starts_with("export ") || line.starts_with("export\t")) {
        line = withoutLeadingBlanks(line.substr(6));
    }
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    if (!line.starts_with(kKey)) {
        return std::nullopt;
    }
    std::string value;
    char quote = 0;
    std::size_t i = kKey.size();
    while (i < line.size() && (quote != 0 || kBlanks.find(line[i]) == std::string_view::npos)) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                value.push_back(c);
            }
            ++i;
        } else if (const std::size_t length = homeReference(line.substr(i))) {
            value += home;
            i += length;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else if (c == '\\' && std::string_view("\"$\\`").find(next) != std::string_view::npos) {
                value.push_back(next);
                ++i;
            } else {
                value.push_back(c);
            }
            ++i;
        } else if (c == '"' || c == '\'') {
            quote = c;
            ++i;
        } else if (c == '\\') {
            if (i + 1 == line.size()) {
                return std::nullopt;
            }
            value.push_back(next);
            i += 2;
        } else if (std::string_view("|&;<>()").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            value.push_back(c);
            ++i;
        }
    }
    const std::size_t rest = line.find_first_not_of(kBlanks, i);
    if (quote != 0 || (rest != std::string_view::npos && line[rest] != '#')) {
        return std::nullopt;
    }
    return value;
}

// XDG_DESKTOP_DIR from user-dirs.dirs, read as xdg-user-dir reads it by sourcing the file with sh:
// the last assignment wins. A value that is not an absolute path gives ~/Desktop.
std::string desktopFolder()
{
    const std::string home = homeFolder();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = (configHome != nullptr && *configHome == '/') ? configHome : home + "/.config";
    std::string folder;
    if (const auto dirs = platform::ReadFileWhole(config + "/user-dirs.dirs")) {
        std::istringstream lines(*dirs);
        std::string line;
        while (std::getline(lines, line)) {
            if (std::optional<std::string> value = desktopAssignment(line, home)) {
                folder = std::move(*value);
            }
        }
    }
    return folder.starts_with('/') ? folder : home + "/Desktop";
}

class StandInBackend : public Backend
{
public:
    long OpenKey(KeyHandle root, const std::string& subKey, KeyHandle& opened) override
    {
        if (root != &kCurrentUser || !equalsIgnoringCase(subKey, kShellFoldersKey)) {
            return kErrorFileNotFound;
        }
        opened = &kShellFolders;
        return 0;
    }

    long QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t& type, unsigned char* data,
        std::uint32_t& size) override
    {
        if (key != &kShellFolders || !equalsIgnoringCase(valueName, kDesktopValue)) {
            return kErrorFileNotFound;
        }
        // Stored as REG_SZ with its terminating zero, as Windows keeps it.
        const std::string folder = desktopFolder();
        if (folder.size() + 1 > size) {
            size = static_cast<std::uint32_t>(folder.size() + 1);
            return kErrorMoreData;
        }
        std::memcpy(data, folder.c_str(), folder.size() + 1);
        size = static_cast<std::uint32_t>(folder.size() + 1);
        type = kTypeString;
        return 0;
    }

    void CloseKey(KeyHandle) override { }
};

} // namespace

KeyHandle CurrentUserKey()
{
    return &kCurrentUser;
}

Backend& SystemBackend()
{
    static StandInBackend backend;
    return backend;
}

} // namespace vantoli::RegAccess
