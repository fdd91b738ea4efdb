/*
 * Builds the stick window's English texts for sizes, durations, counts, progress and failures,
 * plus the progress bar's position. The functions keep no state, so they need no call order.
 * ProgressText assembles its line from the count, size and duration helpers, while
 * ProgressPermille reduces the same progress to a number from 0 to 1000.
 */
#include "app/stick_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace vantoli
{
namespace
{

std::string decimal(double value, int digits)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", digits, value);
    return text.data();
}

} // namespace

std::string SizeText(std::uint64_t bytes)
{
    if (bytes < 1024) {
        return CountText(static_cast<std::size_t>(bytes), "byte", "bytes");
    }
    constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    auto value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at TB, so larger sizes just get a larger number. 8000000000 bytes divide three times
    // to 7.4506 and give "7.45 GB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    // Two decimals where one would hide most of a stick's room ("7.45 GB").
    return decimal(value, unit >= 2 ? 2 : 1) + " " + kUnits[unit];
}

std::string DurationText(std::chrono::seconds duration)
{
    const auto total = duration.count() < 0 ? 0 : duration.count();
    const long long hours = total / 3600;
    // Minutes wrap at the hour: 3725 seconds give "1:02:05", while 65 give "1:05".
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    std::array<char, 64> text{};
    if (hours > 0) {
        std::snprintf(text.data(), text.size(), "%lld:%02lld:%02lld", hours, minutes, seconds);
    } else {
        std::snprintf(text.data(), text.size(), "%lld:%02lld", minutes, seconds);
    }
    return text.data();
}

std::string CountText(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ProgressText(const StickProgress& progress, std::optional<CopyPace> pace)
{
    if (progress.stage == StickProgress::Stage::Searching) {
        return "Searching: " + CountText(progress.doneFiles, "folder", "folders") + ", "
            + CountText(progress.files, "file", "files") + " found";
    }
    std::string text = "Copying: " + std::to_string(progress.doneFiles) + " of "
        + CountText(progress.files, "file", "files") + ", " + SizeText(progress.doneBytes) + " of "
        + SizeText(progress.bytes);
    // Needing copied bytes keeps the rate above zero, since the time left is divided by it.
    if (pace && pace->elapsed >= kShortestPace && pace->bytes > 0) {
        const double rate = static_cast<double>(pace->bytes) / std::chrono::duration<double>(pace->elapsed).count();
        // The subtraction is unsigned and would wrap to a huge value if the done bytes passed the
        // total.
        const double left
            = progress.bytes > progress.doneBytes ? static_cast<double>(progress.bytes - progress.doneBytes) : 0.0;
        // Rounded up, so "0:00 left" means no bytes remain: 26 MB at 2.5 MB/s is 10.4 seconds,
        // shown as "0:11".
        const auto leftSeconds = std::chrono::seconds(static_cast<long long>(std::ceil(left / rate)));
        text += ", " + SizeText(static_cast<std::uint64_t>(rate)) + "/s, " + DurationText(leftSeconds) + " left";
    }
    return text;
}

int ProgressPermille(const StickProgress& progress)
{
    // A zero total would otherwise be a divisor below.
    if (progress.stage == StickProgress::Stage::Searching || progress.bytes == 0) {
        return 0;
    }
    const std::uint64_t done = progress.doneBytes < progress.bytes ? progress.doneBytes : progress.bytes;
    // Multiplying as double avoids 64-bit overflow; the cast truncates, so 2 of 3 bytes give 666.
    return static_cast<int>(static_cast<double>(done) * 1000.0 / static_cast<double>(progress.bytes));
}

// An empty path or reason drops its separator too.
std::string FailureText(const StickFailure& failure)
{
    std::string text = failure.what;
    if (!failure.path.empty()) {
        text += " " + failure.path;
    }
    if (!failure.reason.empty()) {
        text += ": " + failure.reason;
    }
    return text;
}

} // namespace vantoli
