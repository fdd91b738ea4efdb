/*
 * Appends a seed as zero-padded hexadecimal, so 255 ends the name with 00000000000000ff.
 */
#include "support/unique_name.h"
#include "platform/random_source.h"

#include <cstdio>

namespace vantoli::testing
{

std::string UniqueName(std::string_view stem)
{
    // Sixteen digits and the terminating null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(platform::FreshSeed()));
    return std::string(stem) + digits;
}

} // namespace vantoli::testing
