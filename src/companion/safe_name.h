#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::companion
{

// A name that FAT32 and exFAT accept, in UTF-8: `prefix` then `name` with the characters
// \ / : * ? " < > | and control characters replaced by "_", trailing dots and blanks removed, a "_"
// after a name that Windows takes for a device ("con.mp3" becomes "con_.mp3"), and at most 255 UTF-16
// units and `maxBytes` bytes (what the target folder's file system takes), shortened by whole
// characters before the extension so that the extension stays.
std::string FatSafeName(std::string_view prefix, std::string_view name, std::size_t maxBytes);

// Whether Windows takes `name` for a device, whatever the folder: "con", "prn", "aux", "nul", "com0"
// to "com9" and "lpt0" to "lpt9" (with a superscript 1, 2 or 3 too), in any case, alone or before
// the first dot, with or without blanks or dots after them ("NUL", "con.m3u", "com1 .mp3", "aux.").
bool IsDeviceName(std::string_view name);

// The name of the copy of the `number`-th file (from 1) drawn: "NNN - original name", the number
// zero-padded to `width` digits so that players sorting by name keep the draw order.
std::string CopyName(std::size_t number, int width, std::string_view originalName, std::size_t maxBytes);

// The number a copy's name "NNN - name" begins with; nothing for any other name.
std::optional<std::size_t> CopyNumberOf(std::string_view name);

// The bytes the folder entry of a file of that (safe, UTF-8) name takes on FAT or exFAT, whichever
// needs more: FAT has one short entry and a long-name entry for every 13 UTF-16 units, exFAT a file
// and a stream entry and a name entry for every 15.
std::size_t FolderEntryBytes(std::string_view safeName);

// The digits the numbers of `files` copies take: at least three.
int CopyNumberWidth(std::size_t files);

} // namespace vantoli::companion
