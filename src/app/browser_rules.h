#pragma once

#include "platform/string_list.h"

#include <functional>
#include <string>

namespace vantoli
{

// Opens a directory in the browser; false, with the browser left where it was, when it cannot.
using OpenInBrowser = std::function<bool(const std::string& dir)>;

// Opens the browser where the window starts: at the working directory, or else at the top of the
// drive it lies on. The drive it selects, empty when it lies on none of `drives`.
std::string OpenBrowserAtStart(const OpenInBrowser& open, const StringList& drives);

// After a change of drive: the working directory when it lies on that drive and can be opened, else
// the drive's top; a drive that cannot be opened leaves the browser where it was.
void OpenBrowserOnDrive(const OpenInBrowser& open, const std::string& drive, const StringList& drives);

// What an entry of the browser shows: a root as its whole path, any other directory by its own name.
std::string ShownName(const std::string& dir, bool isRoot);

} // namespace vantoli
