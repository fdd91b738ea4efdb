#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantoli::companion
{

// One status line on a terminal's standard error, redrawn at most ten times a second.
class Progress
{
public:
    // Shows nothing when `enabled` is false or standard error is not a terminal.
    explicit Progress(bool enabled);

    void walking(std::size_t directories, std::size_t files);
    void copying(std::size_t copiedFiles, std::size_t files, std::uint64_t copiedBytes, std::uint64_t bytes);
    // Converting: the files and the source bytes done, the rate and the time left.
    void converting(std::size_t doneFiles, std::size_t files, std::uint64_t doneBytes, std::uint64_t bytes);
    // Clears the status line so that what follows starts on a clean one.
    void finish();

private:
    bool due();

    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_lastDrawn;
    std::optional<std::chrono::steady_clock::time_point> m_convertingSince;
};

} // namespace vantoli::companion
