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

// The progress line of a fill over the whole run: what is done, and the rate and the time left once
// copying has run for `copying` with bytes done.
std::string ProgressText(const StickProgress& progress, std::optional<std::chrono::steady_clock::duration> copying);

// The progress bar's fill, in thousandths of the run's bytes.
int ProgressPermille(const StickProgress& progress);

// A failure as one sentence: "cannot write the playlist /s/Music/vantoli.m3u: Read-only file system".
std::string FailureText(const StickFailure& failure);

} // namespace vantoli
