#pragma once

#include "companion/folder_lock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantoli::companion
{

// What --transcode CODEC[:KBPS] asks of the media libraries; a build without them refuses the option
// before any of these is called.
bool IsConversionTarget(std::string_view target);
// The extension of a converted copy, with its dot.
std::string ConvertedExtension(std::string_view target);
// Whether a file must be converted: not in that codec at or below that rate. A file that cannot be
// read as audio must, and its conversion then says that it does not decode.
bool NeedsConversion(const std::string& source, std::string_view target);
// What a converted copy will take, on the high side; 0 when its duration is unknown.
std::uint64_t ConvertedEstimate(const std::string& source, std::string_view target);

enum class ConversionStatus
{
    Done,
    NotDecoding,
    Failed, // of the source: the file is left out, and the run goes on
    ThisComputer, // of this computer's resources (a full $TMPDIR, no descriptors or memory left): the run ends
    Stopped,
};

struct ConversionOutcome
{
    ConversionStatus status = ConversionStatus::Done;
    std::string message;
};

ConversionOutcome Convert(
    const std::string& from, const std::string& to, std::string_view target, const std::atomic<bool>& stop);

// Whether a conversion that did not succeed failed for a reason of this computer rather than of its
// source, by what its message says: the new file (made in $TMPDIR) could not be made or written, or
// the system ran out of descriptors or memory.
bool IsThisComputersFailure(const std::string& message);

// The run's conversions: which files need one, each file asked once.
class Conversions
{
public:
    explicit Conversions(std::optional<std::string> target);

    bool active() const { return m_target.has_value(); }
    const std::string& target() const { return *m_target; }
    bool needs(const std::string& source);
    // The path whose name the copy takes: the source's, with the converted extension where it is converted.
    std::string nameSource(const std::string& source);
    // The bytes the fill counts before converting: the estimate, or the source's length where there is none.
    std::optional<std::uint64_t> estimate(const std::string& source, std::optional<std::uint64_t> sourceLength);

private:
    std::optional<std::string> m_target;
    std::map<std::string, bool> m_needs;
    std::map<std::string, std::uint64_t> m_estimates;
};

// Converts files on several threads into a temporary folder off the target, in the order they are
// asked for, so that the copy can take each as soon as it is done, but no more than a file a thread
// ahead of the one the copy is at: the folder never holds much more than that. The folder and all
// in it are removed when the queue goes, however the run ends; a run that was killed leaves it, and
// the next queue removes it, since no living run holds its lock any more.
class ConversionQueue
{
public:
    // `sources[i]` empty: the i-th file needs no conversion.
    ConversionQueue(std::vector<std::string> sources, std::string target, unsigned threads);
    ~ConversionQueue();
    ConversionQueue(const ConversionQueue&) = delete;
    ConversionQueue& operator=(const ConversionQueue&) = delete;

    // Nothing when the temporary folder could not be made.
    const std::optional<std::string>& failure() const { return m_failure; }
    // Waits for the i-th file, calling `waiting` about ten times a second meanwhile; false from it
    // stops every conversion.
    ConversionOutcome wait(std::size_t i, const std::function<bool()>& waiting);
    // Where the i-th file's conversion lies.
    std::string pathOf(std::size_t i) const;
    // Removes a conversion the copy is done with.
    void release(std::size_t i);
    // The bytes of the sources converted so far.
    std::uint64_t doneSourceBytes();

private:
    void work();
    // Stops and ends the threads, and removes the folder with all in it.
    void end();

    std::vector<std::string> m_sources;
    std::string m_target;
    std::string m_folder;
    std::optional<std::string> m_failure;
    std::vector<std::optional<ConversionOutcome>> m_outcomes;
    std::optional<FolderLock> m_lock; // held on the folder while the queue lives
    std::size_t m_next = 0;
    std::size_t m_front = 0; // the file the copy is at: none is converted a window or more ahead of it
    std::size_t m_window = 1;
    std::uint64_t m_doneBytes = 0;
    std::atomic<bool> m_stop{false};
    std::exception_ptr m_error; // what a conversion thread threw, for wait() to throw again
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::condition_variable m_ahead; // a thread waits on it while it is a window ahead of the copy
    std::vector<std::thread> m_threads;
};

} // namespace vantoli::companion
