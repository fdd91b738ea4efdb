#pragma once

#include "companion/exit_status.h"
#include "companion/options.h"

#include <atomic>

namespace vantoli::companion
{

// Does what the options ask; Stopped when `stop` became true.
ExitStatus RunPick(const PickOptions& options, const std::atomic<bool>& stop);

} // namespace vantoli::companion
