#pragma once

#include "app/stick_run.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vantoli
{

// A size as the window shows it, in units of 1024: "512 bytes", "3.4 KB", "250.3 MB", "7.45 GB".
std::string SizeText(std::uint64_t bytes);

// A time left, rounded up to the second: "0:07", "12:30", "1:02:03".
std::string DurationText(std::chrono::seconds duration);

// "1 file", "2 files".
std::string CountText(std::size_t count, const char* one, const char* many);

// What the copying has done since it was first seen: the bytes, and the time they took.
struct CopyPace
{
    std::uint64_t bytes = 0;
    std::chrono::steady_clock::duration elapsed{};
};

// A rate over less time than this swings too widely to say anything.
inline constexpr std::chrono::seconds kShortestPace{1};

// The progress line of a fill over the whole run: what is done, and, once the pace has been measured
// over kShortestPace with bytes done, the rate and the time left.
std::string ProgressText(const StickProgress& progress, std::optional<CopyPace> pace);

// The progress bar's fill, in thousandths of the run's bytes.
int ProgressPermille(const StickProgress& progress);

// A failure as one sentence: "cannot write the playlist /s/Music/vantoli.m3u: Read-only file system".
std::string FailureText(const StickFailure& failure);

} // namespace vantoli
