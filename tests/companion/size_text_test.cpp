/*
 * Checks the wording of counts and byte sizes by comparing whole strings, so the exact digits, the
 * unit and the singular or plural form all matter. The sizes sit mostly at the edges of units,
 * where rounding and the choice of unit could go wrong.
 */
#include "companion/size_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vantoli::companion
{
namespace
{

TEST(SizeText, CountsTakeTheSingularForOneOnly)
{
    EXPECT_EQ(CountText(0, "file", "files"), "0 files");
    EXPECT_EQ(CountText(1, "file", "files"), "1 file");
    EXPECT_EQ(CountText(2, "file", "files"), "2 files");
    EXPECT_EQ(CountText(1, "directory", "directories"), "1 directory");
    EXPECT_EQ(CountText(11, "directory", "directories"), "11 directories");
}

TEST(SizeText, BytesExactlyAndInTheLargestBinaryUnitRoundedDown)
{
    // Tenths are cut, not rounded: 256 MiB less 69632 bytes is 255.93 MiB and reads 255.9, and the
    // largest 64-bit value, one byte short of 16 EiB, reads 15.9.
    const struct
    {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1024 bytes (1.0 KiB)"},
        {1536, "1536 bytes (1.5 KiB)"},
        {1048575, "1048575 bytes (1023.9 KiB)"}, // never shown as 1024.0 KiB
        {1048576, "1048576 bytes (1.0 MiB)"},
        {33554432, "33554432 bytes (32.0 MiB)"},
        {256 * 1048576ULL - 69632, "268365824 bytes (255.9 MiB)"},
        {1073741824, "1073741824 bytes (1.0 GiB)"},
        {5 * 1073741824ULL + 429496730, "5798205850 bytes (5.4 GiB)"},
        {1099511627776ULL, "1099511627776 bytes (1.0 TiB)"},
        {18446744073709551615ULL, "18446744073709551615 bytes (15.9 EiB)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText(c.bytes), c.text);
    }
}

} // namespace
} // namespace vantoli::companion
