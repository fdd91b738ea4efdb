#pragma once

#include "platform/string_list.h"

#include <string>
#include <string_view>

namespace vantoli
{

// The current user's Desktop folder as the registry gives it; RegAccess::kNotFound when it gives none.
std::string DesktopFolder();

// <Desktop>/<list name>.m3u, the folder exactly as the registry gives it.
std::string PlaylistPath(std::string_view desktopFolder, std::string_view listName);

// Appends one line of a plain playlist: `entry` in the bytes stored files hold (on Windows the ANSI
// code page), then `lineEnd`. False, with nothing appended, for an entry those bytes cannot hold.
bool AppendPlaylistLine(std::string& text, std::string_view entry, std::string_view lineEnd = "\r\n");

// One line per entry, each ending in CR LF, as AppendPlaylistLine makes it (an entry it cannot make
// one of is left out); an empty playlist gives no bytes at all.
std::string PlaylistText(const StringList& playlist);

// Writes the playlist file into the current user's Desktop folder (created when missing), whole or
// not at all. False when nothing was written: the list-name rule refuses the name (it never writes
// outside the Desktop folder), no Desktop folder is known, or the write failed.
bool WritePlayList(const StringList& playlist, std::string_view listName);

} // namespace vantoli
