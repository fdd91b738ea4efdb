#pragma once

#include "pick/options.h"

#include <atomic>

namespace vantoli::pick
{

// Does what the options ask and returns the exit status: 0 done, 1 a failure (already reported on
// standard error), 130 stopped by `stop` becoming true.
int RunPick(const PickOptions& options, const std::atomic<bool>& stop);

} // namespace vantoli::pick
