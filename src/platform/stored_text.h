#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoli::platform
{

// The bytes this program's stored files hold for its texts (the playlist's lines, a set file's
// entries, a text value of the registry). On Linux they are the texts' own bytes. On Windows they
// are the ANSI code page, as the program always wrote them: players read an .m3u in it, and set
// files written before load as they did. The listing leaves out every name that code page cannot
// hold, so every path of a walk has a stored form.

// The stored bytes of `text`; nothing when a character of it has no stored form.
std::optional<std::string> ToStoredText(std::string_view text);
// The text that stored bytes hold.
std::string FromStoredText(std::string_view stored);
// The same, taking the bytes over where they are the text already, so that a long one is never
// held twice.
std::string FromStoredText(std::string&& stored);

} // namespace vantoli::platform
