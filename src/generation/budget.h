#pragma once

#include <optional>
#include <string_view>

namespace vantoli
{

inline constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// The budget where the user gave none: the window's preset choice and the companion's default.
inline constexpr unsigned kDefaultBudgetMegabytes = 32;

// The size budget text as megabytes: a plain decimal number with "." as the decimal point whatever
// the user's locale, one leading "+" and blanks around it allowed ("32", "+32", "0.5", " 16 ", "1e3").
// Nothing for anything else: empty text, letters, units ("32 MB"), hexadecimal, "nan" and "inf".
std::optional<double> ParseBudgetText(std::string_view text);

// The budget in bytes, or nothing when there is no budget or its byte count passes the double range
// ("1e308" megabytes): such a budget cannot be evaluated, and every draw against it is a misfit.
std::optional<double> BudgetBytes(std::optional<double> megabytes);

} // namespace vantoli
