#pragma once

#include "platform/string_list.h"

#include <string>
#include <string_view>

namespace vantoli
{

enum class SetLoad
{
    Missing, // no ordinary file by that name: the lists were not touched
    Loaded,
    Failed, // could not be opened (lists untouched) or ended early or held a bad count (lists keep what was read)
};

// Replaces the directory set by the set file at `path`.
SetLoad LoadSetFile(const std::string& path, StringList& searchDirs, StringList& excludeDirs);

// Writes the directory set to `path`, whole or not at all. False when nothing was written, also when
// an entry holds CR or LF, which a set file cannot hold.
bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs);

// Appends the entries of the set file content `text` to the two lists, each as soon as it is read.
// Loaded or Failed, as for LoadSetFile; the text is trusted for nothing, counts included.
SetLoad ReadSetText(std::string_view text, StringList& searchDirs, StringList& excludeDirs);

// The bytes of the set file for the directory set: a count line " N " and the entry lines of each
// list, every line ending in CR LF.
std::string SetFileText(const StringList& searchDirs, const StringList& excludeDirs);

} // namespace vantoli
