#include "platform/reg_access.h"
#include "platform/whole_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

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

// XDG_DESKTOP_DIR from user-dirs.dirs: a quoted absolute path, or one that starts with $HOME.
std::string desktopFolder()
{
    const std::string home = homeFolder();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = (configHome != nullptr && *configHome == '/') ? configHome : home + "/.config";
    if (const auto dirs = platform::ReadFileWhole(config + "/user-dirs.dirs")) {
        std::istringstream lines(*dirs);
        std::string line;
        constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
        while (std::getline(lines, line)) {
            if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') {
                continue;
            }
            std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
            if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
                return home + value.substr(5);
            }
            if (value.rfind('/', 0) == 0) {
                return value;
            }
        }
    }
    return home + "/Desktop";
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
