/*
 * Turns the bytes of names into characters, and messages into text a terminal can show, going on
 * past bytes that are not UTF-8. DecodeNameBytes and Printable both step through their input with
 * one strict decoder; where it answers 0 they take a single byte by itself and move on by one, so
 * the loops always advance. AppendUtf8 goes the other way, from characters to bytes. Report sends
 * a message through Printable before it reaches standard error.
 */
#include "companion/name_text.h"

#include "companion/console.h"
#include "platform/path_rules.h"

#include <cstddef>
#include <cstdio>

namespace vantoli::companion
{
namespace
{

// The length of the valid UTF-8 sequence at `pos` and its character, or 0 when there is none.
std::size_t decodeOne(std::string_view bytes, std::size_t pos, char32_t& out)
{
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Read without a check, so the caller must pass a pos below the size.
    const unsigned char lead = byteAt(pos);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads the following bytes unchecked.
    if (pos + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(pos + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses a character written longer than it need be (C0 80 would be 0, below 0x80), one past
    // the last code point, and the surrogates.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    out = value;
    return length;
}

} // namespace

std::u32string DecodeNameBytes(std::string_view bytes)
{
    std::u32string text;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t character = 0;
        const std::size_t length = decodeOne(bytes, pos, character);
        if (length == 0) {
            // A lone byte E9 becomes U+00E9. Without the cast a signed char would turn into a huge
            // character.
            text.push_back(static_cast<unsigned char>(bytes[pos]));
            ++pos;
        } else {
            text.push_back(character);
            pos += length;
        }
    }
    return text;
}

// On Windows the backslash is the path separator and no name holds a control character, so paths
// are shown as the user typed them; elsewhere a backslash is doubled so that no escape is ambiguous.
constexpr bool kBackslashIsEscaped = platform::kPathSeparator != '\\';

std::string Printable(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    // Works byte by byte, so the control character U+0085, held as C2 85, shows as \xc2\x85.
    const auto escape = [&shown](std::string_view part) {
        for (const char byte : part) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
            shown += code;
        }
    };
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t character = 0;
        const std::size_t length = decodeOne(bytes, pos, character);
        if (length == 0) {
            escape(bytes.substr(pos, 1));
            ++pos;
            continue;
        }
        const std::string_view part = bytes.substr(pos, length);
        if (character == U'\\' && kBackslashIsEscaped) {
            shown += "\\\\";
        } else if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
            escape(part);
        } else {
            shown += part;
        }
        pos += length;
    }
    return shown;
}

// Adds to what out already holds. U+20AC becomes E2 82 AC. Surrogates and values past 0x10FFFF are
// not checked for, so the caller must not pass them.
void AppendUtf8(std::u32string_view text, std::string& out)
{
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

void Report(std::string_view message)
{
    // The line end is added after Printable, which would show it as \x0a.
    WriteError("vantoli-pick: " + Printable(message) + "\n");
}

} // namespace vantoli::companion
