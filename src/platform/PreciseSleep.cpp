#include "platform/PreciseSleep.h"

#include <chrono>
#include <thread>

namespace servoprog {

void preciseSleepMs(double ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::milli>(ms));
    // The last quarter millisecond is spent yielding rather than in the timer's slack.
    constexpr auto kMargin = std::chrono::microseconds(250);
    if (deadline - Clock::now() > kMargin) std::this_thread::sleep_until(deadline - kMargin);
    while (Clock::now() < deadline) std::this_thread::yield();
}

}  // namespace servoprog
