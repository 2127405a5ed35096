/*
 * Blocks until a steady-clock deadline. The thread sleeps until 250 µs before the deadline, then
 * yields in a loop until the deadline passes. A wake more than 2 ms after that early target is
 * reported to the one process-wide observer, if one is set.
 */
#include "platform/PreciseSleep.h"

#include <atomic>
#include <thread>

namespace servoprog {

namespace {

// Atomic, so the observer can be set from one thread while a sleep on another thread reads it.
std::atomic<LateWakeObserver> lateWakeObserver{nullptr};

}  // namespace

void setLateWakeObserver(LateWakeObserver observer) {
    lateWakeObserver = observer;
}

void preciseSleepMs(double ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::milli>(ms));
    // The last quarter millisecond is spent yielding rather than in the timer's slack.
    constexpr auto kMargin = std::chrono::microseconds(250);
    constexpr auto kLate = std::chrono::milliseconds(2);
    if (deadline - Clock::now() > kMargin) {
        std::this_thread::sleep_until(deadline - kMargin);
        const auto woken = Clock::now();
        // Lateness is measured against the early target, not against the final deadline.
        if (woken - (deadline - kMargin) > kLate)
            if (LateWakeObserver observer = lateWakeObserver) observer(deadline - kMargin, woken);
    }
    while (Clock::now() < deadline) std::this_thread::yield();
}

}  // namespace servoprog
