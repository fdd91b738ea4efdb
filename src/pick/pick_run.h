#pragma once

#include "pick/options.h"

#include <csignal>

namespace vantoli::pick
{

// Does what the options ask and returns the exit status: 0 done, 1 a failure (already reported on
// standard error), 130 stopped by `stop` becoming non-zero.
int RunPick(const PickOptions& options, const volatile std::sig_atomic_t& stop);

} // namespace vantoli::pick
