#pragma once

#include "app/stick_rules.h"
#include "app/stick_run.h"
#include "app/stick_services.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantoli::testing
{

// Drives as a test lists them; the room of a folder chosen by hand from a table.
class FakeDrives : public DriveSource
{
public:
    std::vector<StickDrive> listed;
    std::map<std::string, StickSpace> spaces;

    std::vector<StickDrive> drives() override { return listed; }
    std::optional<StickSpace> spaceOf(const std::string& folder) override
    {
        const auto found = spaces.find(folder);
        return found == spaces.end() ? std::nullopt : std::optional(found->second);
    }
};

class FakeMemory : public StickMemory
{
public:
    std::map<std::string, std::string> folders;
    std::map<std::string, std::string> profiles;

    std::optional<std::string> musicFolder(const std::string& stickRoot) override { return find(folders, stickRoot); }
    std::optional<std::string> profile(const std::string& stickRoot) override { return find(profiles, stickRoot); }

private:
    static std::optional<std::string> find(const std::map<std::string, std::string>& table, const std::string& key)
    {
        const auto found = table.find(key);
        return found == table.end() ? std::nullopt : std::optional(found->second);
    }
};

// Never ejects anything real: records what it was asked and answers as told.
class FakeEjector : public Ejector
{
public:
    bool canReach = true;
    std::optional<std::string> answer; // the reason of a failed eject
    std::vector<std::string> ejected;

    bool reachable() override { return canReach; }
    std::optional<std::string> eject(const std::string& stickRoot) override
    {
        ejected.push_back(stickRoot);
        return answer;
    }
};

// A run scripted by the test; the requests it got are kept, for any thread to read.
class FakeRunner : public StickRunner
{
public:
    std::function<StickPreviewResult(const StickRequest&, const std::atomic<bool>&)> onPreview;
    std::function<StickFillResult(const StickRequest&, StickObserver&, const std::atomic<bool>&)> onFill;

    StickPreviewResult preview(const StickRequest& request, const std::atomic<bool>& stop) override
    {
        keep(m_previews, request);
        return onPreview(request, stop);
    }
    StickFillResult fill(const StickRequest& request, StickObserver& observer, const std::atomic<bool>& stop) override
    {
        keep(m_fills, request);
        return onFill(request, observer, stop);
    }
    std::vector<StickRequest> previews() const { return read(m_previews); }
    std::vector<StickRequest> fills() const { return read(m_fills); }

private:
    void keep(std::vector<StickRequest>& requests, const StickRequest& request)
    {
        const std::lock_guard lock(m_mutex);
        requests.push_back(request);
    }
    std::vector<StickRequest> read(const std::vector<StickRequest>& requests) const
    {
        const std::lock_guard lock(m_mutex);
        return requests;
    }

    mutable std::mutex m_mutex;
    std::vector<StickRequest> m_previews;
    std::vector<StickRequest> m_fills;
};

// Holds the jobs until the test runs them on its own thread, so that a test can act at any stage.
class HeldWorker : public StickWorker
{
public:
    int wakes = 0;

    void start(std::function<void()> job) override { m_jobs.push_back(std::move(job)); }
    void handedOver() override { ++wakes; }
    std::size_t held() const { return m_jobs.size(); }
    void runAll()
    {
        std::vector<std::function<void()>> jobs = std::exchange(m_jobs, {});
        for (auto& job : jobs) {
            job();
        }
    }

private:
    std::vector<std::function<void()>> m_jobs;
};

// A plan of files of the given sizes, titled "Title N" by "Artist N".
inline StickPlan PlanOf(std::uint64_t seed, const std::vector<std::uint64_t>& sizes, std::uint64_t freeBytes)
{
    StickPlan plan;
    plan.seed = seed;
    plan.freeBytes = freeBytes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        plan.rows.push_back({"/music/" + n + ".mp3", "00" + n + " - " + n + ".mp3", "Title " + n, "Artist " + n,
            sizes[i], false, false});
        plan.bytes += sizes[i];
    }
    plan.budgetBytes = freeBytes;
    return plan;
}

} // namespace vantoli::testing
