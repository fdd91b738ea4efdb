#pragma once

#include <string>
#include <vector>

namespace vantoli
{

// The model of every list box: insertion order kept, never sorted, duplicates allowed. Entries are
// byte strings so that names which are not valid UTF-8 survive untouched.
using StringList = std::vector<std::string>;

} // namespace vantoli
