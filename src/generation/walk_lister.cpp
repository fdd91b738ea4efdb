#include "generation/walk_lister.h"

namespace vantoli
{

std::unique_ptr<platform::DirLister> MakeWalkLister(const StringList&)
{
    return std::make_unique<platform::SystemDirLister>();
}

} // namespace vantoli
