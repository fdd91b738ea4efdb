/*
 * Picks the folder the browser opens at, the working directory before a bare drive, and the name a
 * folder is shown by.
 */
#include "windows/browser_rules.h"
#include "platform/browsable_drives.h"
#include "platform/full_path.h"
#include "platform/path_rules.h"

namespace vantoli
{

std::string OpenBrowserAtStart(const OpenInBrowser& open, const StringList& drives)
{
    const std::string current = platform::WorkingDirectory();
    std::string drive = platform::DriveOf(current, drives);
    if (!open(current) && !drive.empty()) {
        open(drive);
    }
    // Returned even when neither open succeeded.
    return drive;
}

void OpenBrowserOnDrive(const OpenInBrowser& open, const std::string& drive, const StringList& drives)
{
    const std::string current = platform::WorkingDirectory();
    if (platform::DriveOf(current, drives) == drive && open(current)) {
        return;
    }
    open(drive);
}

std::string ShownName(const std::string& dir, bool isRoot)
{
    const std::size_t separator = dir.rfind(platform::kPathSeparator);
    // A root stays whole: cutting "/" after its separator would leave an empty name, while
    // "/music/jazz" becomes "jazz".
    return isRoot || separator == std::string::npos ? dir : dir.substr(separator + 1);
}

} // namespace vantoli
