/*
 * Words counts and byte sizes for display; SizeText takes the exact figure from CountText and adds
 * a rounded one from 1024 bytes on.
 */
#include "companion/size_text.h"

#include <array>
#include <cstdio>

namespace vantoli::companion
{

std::string CountText(std::uint64_t count, std::string_view singular, std::string_view plural)
{
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string SizeText(std::uint64_t bytes)
{
    std::string text = CountText(bytes, "byte", "bytes");
    if (bytes < 1024) {
        return text;
    }
    constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::size_t unit = 0;
    std::uint64_t scale = 1024;
    // Stops at EiB, where scale is 2^60; another step would overflow 64 bits.
    while (unit + 1 < kUnits.size() && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    // Tenths in whole numbers, rounded down: 1023.99 MiB stays 1023.9, never 1024.0. The remainder is
    // below 2^60, so ten times it still fits.
    const std::uint64_t whole = bytes / scale;
    // For 1536 bytes, whole is 1 and the remainder 512 gives 5120 / 1024 = 5, shown as 1.5 KiB.
    const std::uint64_t tenths = bytes % scale * 10 / scale;
    char shown[48];
    std::snprintf(shown, sizeof shown, " (%llu.%llu %s)", static_cast<unsigned long long>(whole),
        static_cast<unsigned long long>(tenths), kUnits[unit]);
    return text + shown;
}

} // namespace vantoli::companion
