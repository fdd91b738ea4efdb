// The size budget text as the user types it into the budget box.
#include "generation/budget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> megabytes = vantoli::ParseBudgetText(text);
    if (!megabytes) {
        return 0;
    }
    // Only a plain decimal number with blanks around it may pass, and only as a finite value.
    constexpr std::string_view kBlanks = " \t";
    const std::string_view number = text.substr(
        text.find_first_not_of(kBlanks), text.find_last_not_of(kBlanks) + 1 - text.find_first_not_of(kBlanks));
    if (!std::isfinite(*megabytes) || number.find_first_not_of("0123456789.eE+-") != std::string_view::npos
        || number.find_first_of("0123456789") == std::string_view::npos) {
        std::abort();
    }
    // Blanks around the number never change it.
    if (vantoli::ParseBudgetText(" " + std::string(text) + "\t") != megabytes) {
        std::abort();
    }
    return 0;
}
