#include "platform/thread_files.h"

namespace vantoli::platform
{

// Handles are opened and closed without a lock shared by the process's threads.
void OwnOpenFileTable() { }

} // namespace vantoli::platform
