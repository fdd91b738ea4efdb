#pragma once

#include "app/stick_run.h"
#include "app/stick_services.h"

namespace vantoli
{

// What Vantoli Stick goes through until it is joined to the companion's run and the drive list:
// no drive offered but a folder chosen by hand, nothing remembered, and a run that says it cannot
// fill rather than pretend to.
class UnboundStickRunner : public StickRunner
{
public:
    StickPreviewResult preview(const StickRequest& request, const std::atomic<bool>& stop) override;
    StickFillResult fill(const StickRequest& request, StickObserver& observer, const std::atomic<bool>& stop) override;
};

class FolderOnlyDrives : public DriveSource
{
public:
    std::vector<StickDrive> drives() override { return {}; }
    std::optional<StickSpace> spaceOf(const std::string& folder) override;
};

class NoStickMemory : public StickMemory
{
public:
    std::optional<std::string> musicFolder(const std::string&) override { return std::nullopt; }
    std::optional<std::string> profile(const std::string&) override { return std::nullopt; }
};

} // namespace vantoli
