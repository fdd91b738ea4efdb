#pragma once

#include <string>
#include <string_view>

namespace vantoli::companion
{

// A name in ASCII for players that show nothing else, the same on every machine whatever its
// locale: Latin letters lose their accents ("Łódź Müller" becomes "Lodz Muller"), ligatures and
// typographic marks get their ASCII spelling ("ﬁsh" becomes "fish"), fullwidth Latin letters and
// digits are ASCII ones ("ｆｕｌｌ" becomes "full"), and any other character outside ASCII becomes "_". Letters written
// as a letter and combining marks (as macOS writes names) are composed first, so a name gives the same ASCII however
// its letters were written. Bytes that are not UTF-8 are read as Latin-1, as the other name rules read them.
std::string AsciiName(std::string_view name);

} // namespace vantoli::companion
