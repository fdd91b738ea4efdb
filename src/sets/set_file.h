#pragma once

#include "platform/string_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantoli
{

// The largest directory set a set file may give: its entries, each counted with the CR LF that ends it
// in a set file, may take up to 256 MiB. A larger one is refused where it passes that size, so that a
// file of any size (any file can be chosen in Load Set) is never held in memory.
inline constexpr std::size_t kLargestSetBytes = std::size_t{256} << 20;

enum class SetLoad
{
    Missing, // no ordinary file by that name: the lists were not touched
    Loaded,
    Failed, // could not be opened (lists untouched), or ended early, held a bad count, passed the largest
            // set or more than memory holds (lists keep what was read)
};

// Replaces the directory set by the set file at `path`, reading it from its start and no further than
// the last exclude entry, so that a set at the start of a huge file loads at once. Reading holds
// little more than the entries read: a long line is measured on the file before it is read, once, into
// the entry that keeps it, and one longer than the largest set leaves is refused without being held.
SetLoad LoadSetFile(const std::string& path, StringList& searchDirs, StringList& excludeDirs);

// Writes the directory set to `path`, whole or not at all. False when nothing was written, also when
// an entry holds CR or LF, or (on Windows) a character the ANSI code page cannot hold, which a set
// file cannot hold.
bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs);

// Appends the entries of the set file content `text` to the two lists, each as soon as it is read.
// Loaded or Failed, as for LoadSetFile; the text is trusted for nothing, counts included.
SetLoad ReadSetText(std::string_view text, StringList& searchDirs, StringList& excludeDirs);

// The bytes of the set file for the directory set: a count line " N " and the entry lines of each
// list, every line ending in CR LF.
std::string SetFileText(const StringList& searchDirs, const StringList& excludeDirs);

} // namespace vantoli
