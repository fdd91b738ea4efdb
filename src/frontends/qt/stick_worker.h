#pragma once

#include "app/stick_services.h"

#include <QObject>

#include <functional>
#include <thread>

namespace vantoli
{

// Runs the stick window's jobs on a thread of their own, one at a time, and calls `wake` on the
// window's thread, through its event loop, whenever a job has handed something over. The thread is
// joined when the worker goes, so the worker must go before anything its jobs use.
class StickThreadWorker : public StickWorker
{
public:
    StickThreadWorker(QObject* window, std::function<void()> wake);
    ~StickThreadWorker() override;
    StickThreadWorker(const StickThreadWorker&) = delete;
    StickThreadWorker& operator=(const StickThreadWorker&) = delete;

    void start(std::function<void()> job) override;
    void handedOver() override;

private:
    QObject* m_window; // outlives the thread, which its owner joins first
    std::function<void()> m_wake;
    std::thread m_thread;
};

} // namespace vantoli
