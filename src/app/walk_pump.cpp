#include "app/walk_pump.h"

namespace vantoli
{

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
    m_stopped = !m_frontEnd.pumpEvents() || m_closing;
    return !m_stopped;
}

} // namespace vantoli
