#pragma once

#include "companion/options.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantoli
{

// Why a run could not do what it was asked: what failed, the path it failed on (empty when none),
// and the system's reason ("cannot write the playlist", "/media/stick/Music/vantoli.m3u",
// "Read-only file system").
struct StickFailure
{
    std::string what;
    std::string path;
    std::string reason;

    friend bool operator==(const StickFailure&, const StickFailure&) = default;
};

// What a fill is asked to do: the companion's options, and what the stick's history keeps with a
// run that landed files.
struct StickRequest
{
    companion::PickOptions options;
    std::string profile; // the profile's key (StickProfileKey)
    std::string musicFolder; // the folder on the stick, relative to its root
};

// One file of a plan.
struct StickPlanRow
{
    std::string source;
    std::string target; // inside the music folder
    std::string title; // empty when the file has no title tag
    std::string artist;
    std::uint64_t bytes = 0; // what it takes on the stick
    bool converted = false;
    bool estimated = false; // the bytes are the fill's estimate of a conversion

    friend bool operator==(const StickPlanRow&, const StickPlanRow&) = default;
};

// A preview: what a fill with the same options and seed would copy.
struct StickPlan
{
    std::uint64_t seed = 0;
    std::vector<StickPlanRow> rows;
    std::uint64_t bytes = 0; // what the copies, the playlist, the folders and the history take
    std::uint64_t budgetBytes = 0;
    std::uint64_t freeBytes = 0; // the stick's, before the fill
};

// How far a fill has got, over the whole run (every refill round counted in the same totals).
struct StickProgress
{
    enum class Stage
    {
        Searching, // the walk: the counts are folders and files found
        Copying, // copies and conversions: the counts are of the plan
    };
    Stage stage = Stage::Searching;
    std::size_t doneFiles = 0;
    std::size_t files = 0;
    std::uint64_t doneBytes = 0;
    std::uint64_t bytes = 0;

    friend bool operator==(const StickProgress&, const StickProgress&) = default;
};

// A drawn file that did not land, and why ("larger than the room left", "cannot be read: ...").
struct StickLeftOut
{
    std::string source;
    std::string reason;

    friend bool operator==(const StickLeftOut&, const StickLeftOut&) = default;
};

// What a fill that ran to its end, or to the stop flag, left on the stick.
struct StickOutcome
{
    std::size_t files = 0; // that landed, each named by the playlist
    std::uint64_t bytes = 0;
    std::uint64_t freeBytes = 0; // left on the stick
    std::vector<StickLeftOut> leftOut;
    std::string playlist; // its path; empty when none was written
    bool stopped = false; // ended by the stop flag, as an interrupt ends it: the copy under way removed
};

// A preview that ended at the stop flag.
struct StickStopped
{
};

using StickPreviewResult = std::variant<StickPlan, StickStopped, StickFailure>;
using StickFillResult = std::variant<StickOutcome, StickFailure>;

// How an eject ended: nothing when the stick can be pulled out, else the system's reason.
struct StickEjectResult
{
    std::optional<std::string> reason;
};

// What a fill reports while it runs, from the run's own thread.
class StickObserver
{
public:
    virtual ~StickObserver() = default;
    virtual void progress(const StickProgress& progress) = 0;
    // Something the person should know that does not end the run ("no folder /mnt/old to search").
    virtual void warning(const StickFailure& warning) = 0;
};

// The companion's run, in process. Both calls run on a worker thread, one at a time, and return
// soon after `stop` becomes true. A preview writes nothing.
class StickRunner
{
public:
    virtual ~StickRunner() = default;
    virtual StickPreviewResult preview(const StickRequest& request, const std::atomic<bool>& stop) = 0;
    virtual StickFillResult fill(const StickRequest& request, StickObserver& observer, const std::atomic<bool>& stop)
        = 0;
};

} // namespace vantoli
