#include "generation/list_name.h"

namespace vantoli
{

ListNameVerdict CheckListName(std::string_view name)
{
    if (name.find_first_of(".\\/") != std::string_view::npos) {
        return ListNameVerdict::RefuseAndReset;
    }
    return name.empty() ? ListNameVerdict::ResetSilently : ListNameVerdict::Keep;
}

} // namespace vantoli
