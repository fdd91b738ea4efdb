#include "frontends/qt/stick_worker.h"

#include <QMetaObject>

namespace vantoli
{

StickThreadWorker::StickThreadWorker(QObject* window, std::function<void()> wake)
    : m_window(window)
    , m_wake(std::move(wake))
{ }

StickThreadWorker::~StickThreadWorker()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void StickThreadWorker::start(std::function<void()> job)
{
    // The rules start a job only once the last one handed over its result: this join is at most the
    // last few instructions of that job.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_thread = std::thread(std::move(job));
}

void StickThreadWorker::handedOver()
{
    // Queued to the window's thread, which calls it between its own events.
    QMetaObject::invokeMethod(m_window, m_wake, Qt::QueuedConnection);
}

} // namespace vantoli
