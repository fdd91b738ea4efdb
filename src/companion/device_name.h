#pragma once

#include <string_view>

namespace vantoli::companion
{

// Whether Windows takes a file of that name for a device: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1
// to LPT9, in any letter case, with any extension and with trailing dots and blanks ("con.m3u",
// "Nul ", "lpt1..txt"). Such a file cannot be made on Windows, nor read there from a FAT stick.
bool IsDeviceName(std::string_view name);

} // namespace vantoli::companion
