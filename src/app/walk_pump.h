#pragma once

#include "app/front_end.h"
#include "generation/dir_walk.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace vantoli
{

// Sets the caption of the "Pick 'Em" button.
using CaptionSink = std::function<void(std::string_view caption)>;

// Shows the spinner caption that `statusStep` selects ("-", "\", "|", "/") and advances it.
void UpdateStatus(int& statusStep, const CaptionSink& setCaption);

// A monotonic clock, injected so that a test can step it.
using PumpClock = std::function<std::chrono::steady_clock::time_point()>;

// The spinner steps at every folder, thousands of times a second on a warm disk, where a screen shows
// sixty frames: its caption is repainted at most once in this interval, one frame of a 60 Hz screen.
inline constexpr std::chrono::milliseconds kCaptionRepaintInterval{16};

// The main window's walk observer. The spinner steps once per folder and the event pump runs just
// before each subdirectory, at every event point of the walk. The front end holds the caption's
// repaints for the walk's length: a pass repaints it first when none was made yet, or when at least
// kCaptionRepaintInterval has passed since the last, so that a pass with nothing else to do costs no
// repaint (on an X server a repaint is a round trip). Once the walk is over, the hold is released
// and the caption set last is drawn; not after a stop, when the window may be gone.
class WalkPump : public WalkObserver
{
public:
    // `closing` says whether the window was closed during a pass.
    WalkPump(FrontEnd& frontEnd, int& statusStep, PumpClock clock, const bool& closing);
    ~WalkPump() override;
    WalkPump(const WalkPump&) = delete;
    WalkPump& operator=(const WalkPump&) = delete;

    void onDirectory() override;
    bool keepGoing() override;

private:
    FrontEnd& m_frontEnd;
    int& m_statusStep;
    PumpClock m_clock;
    const bool& m_closing;
    std::optional<std::chrono::steady_clock::time_point> m_lastRepaint;
    bool m_stopped = false;
};

} // namespace vantoli
