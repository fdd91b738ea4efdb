#pragma once

// The companion's tests still include the child process helper from here.
#include "support/child_process.h"
