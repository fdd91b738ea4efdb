#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantoli
{

// A removable drive or mounted stick of this machine.
struct StickDrive
{
    std::string root; // the mount point or drive root, as bytes
    std::string label; // empty when it has none
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    std::string identity; // the same for the same stick from one listing to the next

    friend bool operator==(const StickDrive&, const StickDrive&) = default;
};

// The room on the file system of a folder.
struct StickSpace
{
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
};

// The drives the window offers, and the room of a folder chosen by hand.
class DriveSource
{
public:
    virtual ~DriveSource() = default;
    virtual std::vector<StickDrive> drives() = 0;
    // Nothing when the folder's file system cannot be asked.
    virtual std::optional<StickSpace> spaceOf(const std::string& folder) = 0;
};

// What the stick's own history remembers of the runs onto it; nothing for a stick never filled.
class StickMemory
{
public:
    virtual ~StickMemory() = default;
    virtual std::optional<std::string> musicFolder(const std::string& stickRoot) = 0;
    virtual std::optional<std::string> profile(const std::string& stickRoot) = 0;
};

// Unmounts a stick and powers it off, so that it can be pulled out.
class Ejector
{
public:
    virtual ~Ejector() = default;
    // Whether ejecting can be tried on this machine at all.
    virtual bool reachable() = 0;
    // Nothing when the stick was ejected, else the system's reason. Called on the worker thread: the
    // cached writes of a fill may take a while to reach the stick.
    virtual std::optional<std::string> eject(const std::string& stickRoot) = 0;
};

// Runs the window's jobs off its thread, one at a time, and wakes the window when a job has handed
// something over.
class StickWorker
{
public:
    virtual ~StickWorker() = default;
    virtual void start(std::function<void()> job) = 0;
    // Called on the job's thread: the front end then calls StickRules::pump on the window's thread.
    virtual void handedOver() = 0;
};

} // namespace vantoli
