#pragma once

#include <optional>
#include <string_view>

namespace vantoli
{

inline constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// The size budget text as megabytes: a plain decimal number with "." as the decimal point whatever
// the user's locale, blanks around it allowed ("32", "0.5", " 16 ", "1e3"). Nothing for anything
// else: empty text, letters, units ("32 MB"), "nan" and "inf".
std::optional<double> ParseBudgetText(std::string_view text);

} // namespace vantoli
