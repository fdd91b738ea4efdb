/*
 * Judges a list name by its bytes alone and leaves acting on the verdict to the caller.
 */
#include "generation/list_name.h"

#include <algorithm>

namespace vantoli
{

ListNameVerdict CheckListName(std::string_view name)
{
    const bool control = std::ranges::any_of(name, [](char c) {
        // Where char is signed, bytes from 0x80 up would otherwise compare below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control || name.find_first_of(".\\/") != std::string_view::npos) {
        return ListNameVerdict::RefuseAndReset;
    }
    return name.empty() ? ListNameVerdict::ResetSilently : ListNameVerdict::Keep;
}

} // namespace vantoli
