#pragma once

namespace vantoli::platform
{

// The cores this process may run on: its affinity mask, which follows taskset and cpusets where the
// machine's core count does not. At least 1.
unsigned UsableCores();

} // namespace vantoli::platform
