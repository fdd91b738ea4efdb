#pragma once

#include <string>
#include <string_view>

namespace vantoli::platform
{

// The lower-case form of an ASCII letter, any other byte as it is: names are bytes of no known
// encoding, and the file systems the program was made for fold ASCII letters alone.
inline char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with its ASCII letters lowered, any other byte as it is.
inline std::string LowerAsciiText(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        c = LowerAscii(c);
    }
    return lowered;
}

} // namespace vantoli::platform
