#pragma once

#include <string>
#include <string_view>

namespace vantoli::testing
{

// A name that no other test, nor another run of this one, takes at the same time: `stem` and 16
// hexadecimal digits of a fresh seed.
std::string UniqueName(std::string_view stem);

} // namespace vantoli::testing
