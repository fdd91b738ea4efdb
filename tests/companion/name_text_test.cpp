/*
 * Checks Printable against a table of byte strings: control bytes and bytes that form no valid
 * UTF-8 must come out as \xNN with two lowercase hex digits, while ordinary text and multi-byte
 * characters pass unchanged.
 */
#include "companion/name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoli::companion
{
namespace
{

TEST(Printable, EscapesEveryByteATerminalWouldActOn)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // The doubled backslashes in this column are single ones in memory: the one byte 0x1b in
        // bytes must become the four characters \x1b here.
        std::string shown;
    } cases[] = {
        {"plain text", "/home/u/Music/a song.mp3", "/home/u/Music/a song.mp3"},
        {"a title and a cleared screen", "evil\x1b]0;PWNED\a\x1b[2J.mp3", "evil\\x1b]0;PWNED\\x07\\x1b[2J.mp3"},
        {"a line break and a carriage return", "a\nb\rc", "a\\x0ab\\x0dc"},
        {"a tab and DEL", "a\tb\x7f", "a\\x09b\\x7f"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x99\xab", "caf\xc3\xa9 \xe2\x99\xab"},
        {"a C1 control in UTF-8 (CSI)",
            "a\xc2\x9b"
            "31m",
            "a\\xc2\\x9b31m"},
        {"a Latin-1 byte", "caf\xe9", "caf\\xe9"},
        {"a broken UTF-8 sequence", "a\xe2\x99z", "a\\xe2\\x99z"},
#ifdef _WIN32
        {"a path's backslashes, which no escape follows in a Windows name", "C:\\Music\\x1b.mp3", "C:\\Music\\x1b.mp3"},
#else
        {"a backslash, so that no escape is ambiguous", "a\\x1b", "a\\\\x1b"},
#endif
        {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.bytes), c.shown) << c.what;
    }
}

} // namespace
} // namespace vantoli::companion
