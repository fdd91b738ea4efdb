#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoli::win32
{

// The core's paths and texts are UTF-8 (the platform layer converts them at each system call); the
// controls show UTF-16. These convert at that edge only.

// A text to show: bytes that are not UTF-8 show as the replacement character.
std::wstring Widen(std::string_view utf8);

// A text the user typed: a lone surrogate (no character at all) becomes the replacement character.
std::string Narrow(std::wstring_view wide);

// A path the user picked: nothing when it is not valid UTF-16, so that it names no other file.
std::optional<std::string> NarrowExactly(std::wstring_view wide);

} // namespace vantoli::win32
