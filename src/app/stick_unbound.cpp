/*
 * Answers preview and fill with the same fixed failure, reading neither the request nor the stop
 * flag, and asks the file system for the space of a folder.
 */
#include "app/stick_unbound.h"
#include "platform/fs_path.h"

#include <filesystem>

namespace vantoli
{
namespace
{

StickFailure notJoined()
{
    return {"cannot fill a stick", {}, "this build of Vantoli Stick has no copy run"};
}

} // namespace

StickPreviewResult UnboundStickRunner::preview(const StickRequest&, const std::atomic<bool>&)
{
    return notJoined();
}

StickFillResult UnboundStickRunner::fill(const StickRequest&, StickObserver&, const std::atomic<bool>&)
{
    return notJoined();
}

std::optional<StickSpace> FolderOnlyDrives::spaceOf(const std::string& folder)
{
    std::error_code error;
    // The overload taking an error code does not throw, so a folder that cannot be queried gives
    // no value.
    const std::filesystem::space_info space = std::filesystem::space(platform::FsPath(folder), error);
    if (error) {
        return std::nullopt;
    }
    return StickSpace{space.available, space.capacity};
}

} // namespace vantoli
