#include "platform/thread_files.h"

#include <sched.h>

namespace vantoli::platform
{

void OwnOpenFileTable()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer knows a descriptor by its number across the process: two tables handing out
    // the same number would read as a race on one file. Its builds share the table, as before.
    return;
#else
    // Without it the thread only shares the table, as before: nothing to report.
    static_cast<void>(::unshare(CLONE_FILES));
#endif
}

} // namespace vantoli::platform
