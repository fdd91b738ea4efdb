/*
 * Turns the steps of a directory walk into a spinner caption and passes of the event pump.
 * onDirectory only sets the caption, while keepGoing draws it when due and records whether the
 * walk was stopped. The destructor reads that record to decide about the hold the constructor
 * took.
 */
#include "app/walk_pump.h"

#include <array>

namespace vantoli
{

void UpdateStatus(int& statusStep, const CaptionSink& setCaption)
{
    static constexpr std::array<std::string_view, 4> kCaptions = {"-", "\\", "|", "/"};
    // The index is not checked: statusStep must come in as 0 to 3, and after 3 it wraps to 0.
    setCaption(kCaptions[static_cast<std::size_t>(statusStep)]);
    statusStep = (statusStep + 1) % 4;
}

WalkPump::WalkPump(FrontEnd& frontEnd, int& statusStep, PumpClock clock, const bool& closing)
    : m_frontEnd(frontEnd)
    , m_statusStep(statusStep)
    , m_clock(std::move(clock))
    , m_closing(closing)
{
    m_frontEnd.holdPickEmRepaints(true);
}

WalkPump::~WalkPump()
{
    if (!m_stopped) {
        m_frontEnd.holdPickEmRepaints(false);
    }
}

void WalkPump::onDirectory()
{
    UpdateStatus(m_statusStep, [this](std::string_view caption) { m_frontEnd.showPickEmCaption(caption); });
}

bool WalkPump::keepGoing()
{
    const std::chrono::steady_clock::time_point now = m_clock();
    if (!m_lastRepaint || now - *m_lastRepaint >= kCaptionRepaintInterval) {
        m_frontEnd.repaintPickEmCaption();
        m_lastRepaint = now;
    }
    // m_closing is a reference read after the pump, so a close handled in this very pass already
    // stops the walk.
    m_stopped = !m_frontEnd.pumpEvents() || m_closing;
    return !m_stopped;
}

} // namespace vantoli
