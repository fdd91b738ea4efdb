#pragma once

#include "platform/string_list.h"

#include <string>

namespace vantoli::testing
{

// Saves the set to `path` and loads it back: both lists must come back exactly as they went.
void ExpectSetRoundTrip(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs);

} // namespace vantoli::testing
