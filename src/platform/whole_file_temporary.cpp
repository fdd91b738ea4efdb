/*
 * Joins folder, dot, shortened name and a hex number from FreshSeed, drawn anew for each call.
 */
#include "platform/whole_file_temporary.h"

#include "platform/random_source.h"

#include <cstdio>

namespace vantoli::platform
{

namespace
{

constexpr std::size_t kKeptNameBytes = 64;

} // namespace

std::string TemporaryNameBeside(std::string_view folder, std::string_view name)
{
    if (name.size() > kKeptNameBytes) {
        name = name.substr(0, kKeptNameBytes);
        // A name whose first 64 bytes are all non-ASCII shrinks to nothing here, leaving only the
        // dots and the number.
        while (!name.empty() && static_cast<unsigned char>(name.back()) >= 0x80) {
            name.remove_suffix(1);
        }
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(FreshSeed()));
    std::string temporary(folder);
    temporary.append(".").append(name).append(suffix);
    return temporary;
}

} // namespace vantoli::platform
