#pragma once
// The clock and timer port. Everything that waits, measures time or runs periodically goes
// through it, so that tests can run the program in virtual time.

#include <functional>
#include <memory>

namespace servoprog {

// A periodic timer of the event loop, in the manner of a window-system timer: it ticks on the
// event loop thread, never while a handler is running; a tick that fell due while the loop was
// busy is delivered once afterwards.
class Timer {
  public:
    virtual ~Timer() = default;

    // Sets the period. Changing it while the timer runs starts a new period from now;
    // setting the same value changes nothing.
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;

    // Enabling a stopped timer schedules its first tick one period from now. Enabling a
    // running timer or disabling a stopped one changes nothing. Disabling drops a pending tick.
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;

    // The handler runs on every tick. It may change this timer (disable it, change its period).
    virtual void setHandler(std::function<void()> onTick) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds since the clock was made; monotonic, fractional.
    virtual double nowMs() const = 0;

    // Blocks the calling thread for ms milliseconds. Runs no timers and no posted calls.
    virtual void sleepMs(double ms) = 0;

    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Runs fn later on the event loop, after the handler that is running now has returned.
    virtual void post(std::function<void()> fn) = 0;

    // Runs the posted calls and the timer ticks that are due now, then returns.
    // Used by waits that must keep the window responsive.
    virtual void processEvents() = 0;

    // Runs a flow: program work started by the user that talks to the devices and waits. A
    // clock whose loop must stay free (the window's) runs it so that its waits let the loop run
    // while the program's other work (timer ticks, posted calls, other flows) waits for the
    // flow's end, in order. The plain loops run it at once.
    virtual void runFlow(std::function<void()> flow) { flow(); }

    // Lets ms pass while the program's own events (timer ticks, posted calls, devices that come
    // and go) run meanwhile: a wait that must see what happens on the bus. The plain loops run
    // what is due, then sleep; the window's suspends the flow and lets that work run on its loop.
    virtual void sleepWithEvents(double ms) {
        processEvents();
        sleepMs(ms);
    }

    // A point in a flow of quick exchanges where a clock whose loop must stay free lets it run
    // now and then (the window's: every few milliseconds). Elsewhere nothing.
    virtual void yieldPoint() {}

    // Runs work that may block the calling thread for a while (a device read that waits for
    // its answer) without blocking the loop where the clock can; returns when it has run.
    // Returns false, without running it, when the program is ending and the flow is to stop.
    virtual bool runBlocking(const std::function<void()>& work) {
        work();
        return true;
    }
};

}  // namespace servoprog
