#pragma once

#include <string>
#include <string_view>

namespace vantoli::companion
{

// The characters of a file name's bytes: UTF-8 where the bytes are valid UTF-8, and each byte that
// is not taken as Latin-1, the likeliest meaning of a legacy 8-bit name.
std::u32string DecodeNameBytes(std::string_view bytes);

void AppendUtf8(std::u32string_view text, std::string& out);

// Bytes as a message on a terminal shows them: what prints as it is stays, and each byte of a
// control character (C0, DEL, C1) or of what is not UTF-8 becomes \xHH, and a backslash "\\" but on
// Windows, where it separates a path's parts; so no name can move the cursor, set the title or clear
// the screen.
std::string Printable(std::string_view bytes);

// Writes "vantoli-pick: " and the message, printable, as a line on standard error.
void Report(std::string_view message);

} // namespace vantoli::companion
