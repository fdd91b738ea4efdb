#include "platform/thread_files.h"

#include <sched.h>

namespace vantoli::platform
{

void OwnOpenFileTable()
{
    // Without it the thread only shares the table, as before: nothing to report.
    static_cast<void>(::unshare(CLONE_FILES));
}

} // namespace vantoli::platform
