#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace vantoli::platform
{
namespace
{

TEST(AsciiCase, LowersAsciiLettersAloneAndKeepsEveryOtherByte)
{
    const struct
    {
        std::string text;
        std::string lowered;
    } cases[] = {
        {"", ""},
        {"MP3", "mp3"},
        {"Flac,OGG", "flac,ogg"},
        {"@[`{AZaz", "@[`{azaz"}, // the bytes beside the letters stay
        {"Caf\xc9 \xe9", "caf\xc9 \xe9"}, // Latin-1 and the bytes of UTF-8 letters are no ASCII letters
        {"The Beatles", "the beatles"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LowerAsciiText(c.text), c.lowered) << c.text;
    }
    EXPECT_EQ(LowerAscii('Q'), 'q');
    EXPECT_EQ(LowerAscii('q'), 'q');
    EXPECT_EQ(LowerAscii('\xc9'), '\xc9');
}

} // namespace
} // namespace vantoli::platform
