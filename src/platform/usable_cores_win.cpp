/*
 * Counts the set bits of the process's affinity mask, and settles for 1 when the call fails or
 * reports an empty mask.
 */
#include "platform/usable_cores.h"

#include <windows.h>

#include <bitset>

namespace vantoli::platform
{

unsigned UsableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return 1;
    }
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
}

} // namespace vantoli::platform
