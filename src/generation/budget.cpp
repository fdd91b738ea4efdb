#include "generation/budget.h"

#include <charconv>
#include <cmath>

namespace vantoli
{

std::optional<double> ParseBudgetText(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    // from_chars takes "-" only; "+-3" keeps its "+" and is refused with it.
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    // from_chars ignores the C locale, which Qt sets from the environment (a German one uses ",").
    double megabytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(megabytes)) {
        return std::nullopt;
    }
    return megabytes;
}

std::optional<double> BudgetBytes(std::optional<double> megabytes)
{
    if (!megabytes) {
        return std::nullopt;
    }
    const double bytes = *megabytes * kBytesPerMegabyte;
    if (!std::isfinite(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace vantoli
