#include "generation/playlist_file.h"
#include "generation/list_name.h"
#include "platform/reg_access.h"
#include "platform/stored_text.h"
#include "platform/whole_file.h"

namespace vantoli
{

std::string DesktopFolder()
{
    return RegAccess::ReadRegValue(RegAccess::CurrentUserKey(), RegAccess::kShellFoldersKey, RegAccess::kDesktopValue);
}

std::string PlaylistPath(std::string_view desktopFolder, std::string_view listName)
{
    std::string path(desktopFolder);
    path.append("/").append(listName).append(".m3u");
    return path;
}

// The playlist's bytes are made here, in the stored form of each path (the ANSI code page on
// Windows, which players read an .m3u in); a walk lists no path without one.
bool AppendPlaylistLine(std::string& text, std::string_view entry, std::string_view lineEnd)
{
    const std::optional<std::string> stored = platform::ToStoredText(entry);
    if (!stored) {
        return false;
    }
    text.append(*stored).append(lineEnd);
    return true;
}

std::string PlaylistText(const StringList& playlist)
{
    std::size_t bytes = 0;
    for (const std::string& entry : playlist) {
        bytes += entry.size() + 2;
    }
    std::string text;
    text.reserve(bytes);
    for (const std::string& entry : playlist) {
        AppendPlaylistLine(text, entry);
    }
    return text;
}

bool WritePlayList(const StringList& playlist, std::string_view listName)
{
    // The focus rule may not have run on a name typed during a walk: the file stays in the Desktop.
    if (CheckListName(listName) != ListNameVerdict::Keep) {
        return false;
    }
    const std::string desktop = DesktopFolder();
    if (desktop == RegAccess::kNotFound || !platform::EnsureDirectory(desktop)) {
        return false;
    }
    return platform::WriteFileWhole(PlaylistPath(desktop, listName), PlaylistText(playlist));
}

} // namespace vantoli
