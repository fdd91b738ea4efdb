/*
 * Shows a long run's progress on a single terminal status line. Each report passes the same gate,
 * which drops it when the display is disabled or the last drawing is under 100 ms old, so callers
 * may report as often as they like. Dropped reports are not kept, so the last figures drawn can
 * lag behind the last ones reported. Finishing clears the line if one was drawn.
 */
#include "companion/progress.h"

#include "companion/console.h"
#include "generation/budget.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vantoli::companion
{
namespace
{

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kBytesPerMegabyte);
    return text;
}

} // namespace

Progress::Progress(bool enabled)
    : m_enabled(enabled && StatusLineTerminal())
{ }

// A true result already counts as a drawing, so the caller must then draw.
bool Progress::due()
{
    if (!m_enabled) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // Until something is shown, m_lastDrawn is not consulted and the first report draws at once.
    if (m_shown && now - m_lastDrawn < kRedrawInterval) {
        return false;
    }
    m_lastDrawn = now;
    m_shown = true;
    return true;
}

void Progress::walking(std::size_t directories, std::size_t files)
{
    if (due()) {
        char line[96];
        std::snprintf(line, sizeof line, "walking: %zu directories, %zu files found", directories, files);
        DrawStatusLine(line);
    }
}

void Progress::copying(std::size_t copiedFiles, std::size_t files, std::uint64_t copiedBytes, std::uint64_t bytes)
{
    if (!due()) {
        return;
    }
    // A total known before converting is an estimate, which the copies may pass.
    const double share
        = bytes == 0 ? 1.0 : std::min(1.0, static_cast<double>(copiedBytes) / static_cast<double>(bytes));
    // Rounds down: 15 of 40 MB is 0.375, so 11 marks and 19 dashes. The cap at 1.0 keeps the dash
    // count from going negative.
    const int filled = static_cast<int>(share * kBarWidth);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#')
        + std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
    char line[160];
    std::snprintf(line, sizeof line, "copying: %zu of %zu files, %s of %s [%s] %3d%%", copiedFiles, files,
        megabytes(copiedBytes).c_str(), megabytes(bytes).c_str(), bar.c_str(), static_cast<int>(share * 100));
    DrawStatusLine(line);
}

void Progress::converting(std::size_t doneFiles, std::size_t files, std::uint64_t doneBytes, std::uint64_t bytes)
{
    const auto now = std::chrono::steady_clock::now();
    // Set before the gate, so the time counts from the first report even if that one isn't drawn.
    if (!m_convertingSince) {
        m_convertingSince = now;
    }
    if (!due()) {
        return;
    }
    const double seconds = std::chrono::duration<double>(now - *m_convertingSince).count();
    const double rate = seconds > 0 ? static_cast<double>(doneBytes) / seconds : 0;
    std::string left = "--:--";
    // The subtraction is unsigned and would wrap if more were done than the total. With 30 of 120
    // MB done in 20 s, 60 s remain, shown as 1:00.
    if (rate > 0 && bytes >= doneBytes) {
        const auto secondsLeft = static_cast<long>(static_cast<double>(bytes - doneBytes) / rate);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", secondsLeft / 60, secondsLeft % 60);
        left = text;
    }
    char line[160];
    std::snprintf(line, sizeof line, "converting: %zu of %zu files, %s of %s, %s/s, %s left", doneFiles, files,
        megabytes(doneBytes).c_str(), megabytes(bytes).c_str(), megabytes(static_cast<std::uint64_t>(rate)).c_str(),
        left.c_str());
    DrawStatusLine(line);
}

void Progress::finish()
{
    if (m_shown) {
        ClearStatusLine();
        // Lets the next report draw without waiting out the interval.
        m_shown = false;
    }
}

} // namespace vantoli::companion
