#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoli::win32
{

// The core's paths and texts are bytes in the ANSI code page, as the ANSI calls give them; the
// controls show UTF-16. These convert at that edge only.
std::wstring Widen(std::string_view ansi);

// A text the user typed, in the ANSI code page: a character it cannot hold becomes '?', never a
// look-alike letter, so that a name never quietly turns into another one.
std::string Narrow(std::wstring_view wide);

// A path the user picked: nothing when the ANSI code page cannot hold every character of it.
std::optional<std::string> NarrowExactly(std::wstring_view wide);

} // namespace vantoli::win32
