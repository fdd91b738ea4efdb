#pragma once

#include "pick/exit_status.h"
#include "pick/options.h"

#include <atomic>

namespace vantoli::pick
{

// Does what the options ask; Stopped when `stop` became true.
ExitStatus RunPick(const PickOptions& options, const std::atomic<bool>& stop);

} // namespace vantoli::pick
