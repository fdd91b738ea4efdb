#pragma once

#include <string>

namespace vantoli::platform
{

// A directory entry as a full path: a relative one (a set file edited by hand) taken from the working
// directory, as text; a full path, or an empty entry, as it stands.
std::string FullPath(const std::string& entry);

// The process's working directory; empty when it has none (it was removed).
std::string WorkingDirectory();

} // namespace vantoli::platform
