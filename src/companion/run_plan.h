#pragma once

#include "companion/copy_plan.h"
#include "companion/failure.h"
#include "companion/history.h"
#include "companion/options.h"
#include "platform/string_list.h"

#include <optional>
#include <string>
#include <variant>

namespace vantoli::companion
{

// What a run goes by, resolved from its options before any file is drawn.
struct RunPlan
{
    StringList searchDirs; // the set file's, then the command line's
    StringList excludeDirs;
    std::string listName;
    std::optional<CopyPlan> copy; // the folder copied into, opened and locked
    std::string output; // where the playlist goes without a copy: a file, "-" or the Desktop
    std::string historyPath; // as messages name it
    std::string historyReach; // as the run reads and writes it: on a target, through its held folder
    std::optional<History> history; // with --avoid-recent
};

// Whether `path` is a symbolic link: the history, like the lock and the playlist, is never written
// through one, which could lead outside the target.
bool IsLink(const std::string& path);

// The directory set, the copy folder opened and locked, the playlist's and the history's paths and
// the history read; or why the run cannot go on. A missing search directory among others is only
// warned of.
std::variant<RunPlan, Failure> ResolveRun(const PickOptions& options);

} // namespace vantoli::companion
