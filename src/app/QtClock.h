#pragma once
// The clock and timer port on Qt's event loop: what the window program runs on. Timers are
// QTimers (precise), the reading comes from a monotonic QElapsedTimer, a sleep blocks the GUI
// thread, posted calls are queued calls on the event loop.

#include <QElapsedTimer>
#include <QObject>

#include "ports/Clock.h"

namespace servoprog::app {

class QtClock final : public Clock {
  public:
    QtClock();
    ~QtClock() override;
    QtClock(const QtClock&) = delete;
    QtClock& operator=(const QtClock&) = delete;

    double nowMs() const override;
    void sleepMs(double ms) override;
    std::unique_ptr<Timer> createTimer() override;
    // Queued on the event loop; dropped when the clock is gone before it runs.
    void post(std::function<void()> fn) override;
    void processEvents() override;

  private:
    QElapsedTimer elapsed_;
    QObject context_;  // receiver of the posted calls
};

}  // namespace servoprog::app
