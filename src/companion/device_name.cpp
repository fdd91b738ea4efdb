/*
 * Tells device names by cutting a file name down to its part before the first dot, in upper case,
 * and comparing that with the known ones.
 */
#include "companion/device_name.h"

#include <algorithm>
#include <array>
#include <string>

namespace vantoli::companion
{

bool IsDeviceName(std::string_view name)
{
    // What comes before the first dot is the device's; trailing blanks and dots mean nothing.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) {
        base.remove_suffix(1);
    }
    std::string upper(base);
    std::transform(upper.begin(), upper.end(), upper.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::ranges::find(kDevices, upper) != kDevices.end()) {
        return true;
    }
    // The length check keeps COM10 out and makes sure that a fourth character is there to read;
    // COM0 fails on the digit.
    const bool port = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
    return port && upper[3] >= '1' && upper[3] <= '9';
}

} // namespace vantoli::companion
