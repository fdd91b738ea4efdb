/*
 * Chooses the directory the browser opens and the text an entry shows. Both opening functions go
 * through the caller's callback and use its result to decide whether to fall back to a drive.
 */
#include "app/browser_rules.h"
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
    return drive;
}

void OpenBrowserOnDrive(const OpenInBrowser& open, const std::string& drive, const StringList& drives)
{
    const std::string current = platform::WorkingDirectory();
    // The drive is compared first, because a successful open() already moves the browser.
    if (platform::DriveOf(current, drives) == drive && open(current)) {
        return;
    }
    open(drive);
}

std::string ShownName(const std::string& dir, bool isRoot)
{
    return isRoot ? dir : std::string(platform::BaseName(dir));
}

} // namespace vantoli
