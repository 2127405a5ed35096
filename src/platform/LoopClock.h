#pragma once
// An event loop of our own: timers and posted calls ordered by due time. The virtual clock
// (tests) and the system clock (command-line tool) share it; they differ only in how time
// passes.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ports/Clock.h"

namespace servoprog {

class LoopClock : public Clock {
  public:
    LoopClock();
    ~LoopClock() override;
    LoopClock(const LoopClock&) = delete;
    LoopClock& operator=(const LoopClock&) = delete;

    std::unique_ptr<Timer> createTimer() override;
    void post(std::function<void()> fn) override;
    void processEvents() override;

    // Runs the loop until ms milliseconds have passed: posted calls, then timers in order
    // of their due time, each at its time. Returns when the time is reached.
    void runFor(double ms);

    // Runs the loop until done() is true (checked after every event) or ms have passed.
    // Returns done()'s last answer.
    bool runUntil(const std::function<bool()>& done, double ms);

    // Milliseconds until the next timer is due, or a negative number when none runs.
    double nextDueInMs() const;

    // Number of timer ticks delivered so far (for tests and benchmarks).
    std::uint64_t ticksDelivered() const { return ticks_; }

  protected:
    // Lets time pass until the given clock reading (really or virtually).
    virtual void waitUntil(double ms) = 0;

  private:
    class LoopTimer;
    friend class LoopTimer;
    struct Entry;

    bool runOneDue(double limit);
    void runPosted();

    std::vector<LoopTimer*> timers_;
    std::deque<std::function<void()>> posted_;
    std::uint64_t sequence_ = 0;
    std::uint64_t ticks_ = 0;
};

// Virtual time for tests: sleepMs advances the reading at once and runs nothing; runFor
// jumps from one due timer to the next. A test of a 150 ms poll runs in microseconds and can
// assert exact times.
class VirtualClock final : public LoopClock {
  public:
    double nowMs() const override { return now_; }
    void sleepMs(double ms) override;
    // Moves the reading forward without running anything (a busy handler).
    void advance(double ms) { sleepMs(ms); }

  protected:
    void waitUntil(double ms) override;

  private:
    double now_ = 0;
};

// Real time on a plain loop of its own: the command-line tool runs the program's timers with it.
class SystemClock final : public LoopClock {
  public:
    SystemClock();
    double nowMs() const override;
    void sleepMs(double ms) override;

  protected:
    void waitUntil(double ms) override;

  private:
    std::int64_t startNs_;
};

}  // namespace servoprog
