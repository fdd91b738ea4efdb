#pragma once

namespace vantoli::platform
{

// Gives the calling thread a table of open files of its own where the system shares one between a
// process's threads behind one lock (Linux), so that the files it opens and closes no longer wait on
// the other threads' opens and closes. Only for a thread that closes every file it opens, and that
// the process's other files need not reach: the thread keeps them open until it ends.
void OwnOpenFileTable();

} // namespace vantoli::platform
