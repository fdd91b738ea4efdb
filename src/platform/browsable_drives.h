#pragma once

#include "platform/mounts.h"
#include "platform/string_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantoli::platform
{

// The drives a user would pick a directory from, in mount order, each once: on Windows the drive
// roots, elsewhere "/" and the mount points of file systems that can hold music. Kernel and memory
// file systems, the system's own trees (/proc, /sys, /dev, /run except removable media under
// /run/media), container layers and snap images are left out.
StringList BrowsableDrives(const std::vector<Mount>& mounts);
StringList BrowsableDrives();

// The drive of `drives` that `path` lies on: the longest one that is `path` itself or one of its
// ancestors. Empty when there is none.
std::string DriveOf(std::string_view path, const StringList& drives);

} // namespace vantoli::platform
