/*
 * Implements the event loop shared by the virtual and system clocks. Each LoopTimer adds itself to
 * the clock's timer list when built and removes itself when destroyed. It keeps a due time and a
 * sequence number taken from the clock's counter, and the sequence number orders timers that fall
 * due at the same time. runFor and runUntil alternate between draining posted calls and firing the
 * single earliest timer due before their end, calling waitUntil to reach that timer's due time.
 * processEvents fires only what is due already. Subclasses decide how time passes: the virtual
 * clock jumps its reading, while the system clock sleeps on the steady clock.
 */
#include "platform/LoopClock.h"

#include "platform/PreciseSleep.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace servoprog {

class LoopClock::LoopTimer final : public Timer {
  public:
    explicit LoopTimer(LoopClock& clock) : clock_(clock) { clock_.timers_.push_back(this); }
    ~LoopTimer() override {
        auto& all = clock_.timers_;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }

    void setInterval(int ms) override {
        // Negative periods become 0; fire still spaces ticks of a 0 ms timer at least 1 ms apart.
        ms = std::max(ms, 0);
        if (ms == interval_) return;
        interval_ = ms;
        // A running timer restarts its period from now; a stopped one only stores the value until
        // it is enabled.
        if (enabled_) schedule(clock_.nowMs() + interval_);
    }
    int interval() const override { return interval_; }

    void setEnabled(bool on) override {
        if (on == enabled_) return;
        enabled_ = on;
        if (on) schedule(clock_.nowMs() + interval_);
    }
    bool enabled() const override { return enabled_; }

    void setHandler(std::function<void()> onTick) override { handler_ = std::move(onTick); }

    void schedule(double due) {
        due_ = due;
        // A fresh sequence number on every schedule means that of two timers due at the same
        // reading, the one scheduled first fires first.
        seq_ = ++clock_.sequence_;
    }

    // Delivers one tick at time `at`; the next one falls due one period after it.
    void fire(double at) {
        // The timer is rescheduled before the handler runs, so a handler that disables it or
        // changes its period overrides this due time. Missed periods are not caught up: with a 150
        // ms period due at 300, firing at 300 gives 450, and firing late at 320 gives 470.
        schedule(at + std::max(interval_, 1));
        ++clock_.ticks_;
        if (handler_) {
            // The handler runs from a copy, so replacing handler_ inside it does not destroy the
            // function that is running.
            auto keep = handler_;  // the handler may replace itself
            keep();
        }
    }

    LoopClock& clock_;
    std::function<void()> handler_;
    int interval_ = 1000;
    bool enabled_ = false;
    double due_ = 0;
    std::uint64_t seq_ = 0;
};

LoopClock::LoopClock() = default;
LoopClock::~LoopClock() = default;

std::unique_ptr<Timer> LoopClock::createTimer() {
    return std::make_unique<LoopTimer>(*this);
}

void LoopClock::post(std::function<void()> fn) {
    posted_.push_back(std::move(fn));
}

void LoopClock::runPosted() {
    while (!posted_.empty()) {
        auto fn = std::move(posted_.front());
        posted_.pop_front();
        fn();
    }
}

bool LoopClock::runOneDue(double limit) {
    LoopTimer* next = nullptr;
    for (LoopTimer* t : timers_) {
        // Disabled timers are skipped, and timers due after limit are left for a later call.
        if (!t->enabled_ || t->due_ > limit) continue;
        if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->seq_ < next->seq_)) next = t;
    }
    if (!next) return false;
    // The virtual clock fires exactly at due_; the system clock fires at its actual wake time,
    // which may be later.
    if (next->due_ > nowMs()) waitUntil(next->due_);
    next->fire(std::max(next->due_, nowMs()));
    return true;
}

void LoopClock::processEvents() {
    runPosted();
    // One reading is used for the whole pass. A fired timer is rescheduled past it, so each timer
    // fires at most once per call, and ticks that become due while handlers run wait for the next
    // call.
    const double now = nowMs();
    std::vector<LoopTimer*> due;
    for (LoopTimer* t : timers_)
        if (t->enabled_ && t->due_ <= now) due.push_back(t);
    std::sort(due.begin(), due.end(), [](LoopTimer* a, LoopTimer* b) {
        return a->due_ < b->due_ || (a->due_ == b->due_ && a->seq_ < b->seq_);
    });
    for (LoopTimer* t : due) {
        // A handler that ran before may have stopped, rescheduled or destroyed this timer.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (!t->enabled_ || t->due_ > now) continue;
        t->fire(std::max(t->due_, nowMs()));
        runPosted();
    }
}

void LoopClock::runFor(double ms) {
    // The end is fixed once, so timers rescheduled during the run cannot stretch it.
    const double end = nowMs() + ms;
    for (;;) {
        runPosted();
        if (!runOneDue(end)) break;
    }
    // Time still advances to the end after the last timer, so on the virtual clock runFor(150)
    // always moves the reading by 150.
    if (nowMs() < end) waitUntil(end);
    runPosted();
}

bool LoopClock::runUntil(const std::function<bool()>& done, double ms) {
    const double end = nowMs() + ms;
    for (;;) {
        // done is checked both before and after the posted calls, so the loop stops as soon as
        // either makes it true.
        if (done()) return true;
        runPosted();
        if (done()) return true;
        if (!runOneDue(end)) break;
    }
    // Once done, the loop does not wait out the rest of the time.
    if (!done() && nowMs() < end) waitUntil(end);
    runPosted();
    return done();
}

double LoopClock::nextDueInMs() const {
    double best = -1;
    for (const LoopTimer* t : timers_) {
        if (!t->enabled_) continue;
        // An overdue timer counts as 0 ms away.
        const double in = std::max(0.0, t->due_ - nowMs());
        if (best < 0 || in < best) best = in;
    }
    return best;
}

void VirtualClock::sleepMs(double ms) {
    // Zero or negative durations leave the reading unchanged.
    if (ms > 0) now_ += ms;
}

void VirtualClock::waitUntil(double ms) {
    now_ = std::max(now_, ms);
}

namespace {
std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SystemClock::SystemClock() : startNs_(steadyNs()) {}

double SystemClock::nowMs() const {
    // Nanoseconds since construction are converted to fractional milliseconds.
    return static_cast<double>(steadyNs() - startNs_) / 1e6;
}

void SystemClock::sleepMs(double ms) {
    preciseSleepMs(ms);
}

void SystemClock::waitUntil(double ms) {
    const double left = ms - nowMs();
    // A deadline already passed returns without sleeping.
    if (left > 0) sleepMs(left);
}

}  // namespace servoprog
