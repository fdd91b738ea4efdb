#pragma once

#include "platform/string_list.h"

#include <string>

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

// Writes the directory set to `path`, whole or not at all. False when nothing was written.
bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs);

} // namespace vantoli
