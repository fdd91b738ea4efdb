#pragma once

#include <string>
#include <string_view>

namespace vantoli::companion
{

// A name in ASCII for players that show nothing else, the same on every machine whatever its
// locale: Latin letters lose their accents ("Łódź Müller" becomes "Lodz Muller"), ligatures and
// typographic marks get their ASCII spelling, and any other character outside ASCII becomes "_".
// Bytes that are not UTF-8 are read as Latin-1, as the other name rules read them.
std::string AsciiName(std::string_view name);

} // namespace vantoli::companion
