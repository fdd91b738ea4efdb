#pragma once

#include "platform/string_list.h"

#include <algorithm>

namespace vantoli::testing
{

// The entries in byte order, for comparing without regard to the order a walk or a draw gave.
inline StringList Sorted(StringList entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace vantoli::testing
