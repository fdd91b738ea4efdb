#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoli::platform
{

// On Windows the core's paths and texts are UTF-8 and the system's calls are the wide ones: these
// two convert at each call, and nowhere else. Nothing for bytes that are not UTF-8, or for UTF-16
// with a lone surrogate (a name no UTF-8 text can give back).
std::optional<std::wstring> Widen(std::string_view utf8);
std::optional<std::string> Narrow(std::wstring_view wide);

// The system's ANSI code page: what the stored files of this program (playlists, set files) hold.
// Nothing when a character has no form in it; no look-alike letter is ever put in its place.
std::optional<std::string> AnsiFromWide(std::wstring_view wide);
// As the system's ANSI calls read the bytes.
std::wstring WideFromAnsi(std::string_view ansi);

// The system's words for an error code (GetLastError), without the line end it puts after them.
std::string SystemErrorText(unsigned long error);

} // namespace vantoli::platform
