#pragma once
// The program's work, one piece at a time, on fibers, with the event loop running in between.
//
// The window program hands every piece of program work to the strand: a click's flow, a timer's
// tick, a posted call. A piece runs on a fiber of its own. When it waits (a pause, a device read,
// a question to the user) the fiber suspends and the event loop goes on: the window repaints,
// moves, takes input. Meanwhile the strand stays held: other program work that comes due (the
// detection poll's ticks, the devices' events, another click) waits in order and runs once the
// holder has ended, as it would after a handler that had blocked the loop. The order of the
// program's own events, and so the wire, is the same as with blocking waits; only the window is
// free.
//
// A question to the user is the exception: while a dialog is open the strand is free (the
// program's timers tick as they do under a modal dialog), and the flow goes on once it is free
// again.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>

#include "platform/Fiber.h"

namespace servoprog {

class FlowStrand {
  public:
    // Runs fn on the event loop after ms milliseconds (0: once the loop has handled what is
    // pending). The strand never holds these: they are how it continues its fibers.
    using Schedule = std::function<void(double ms, std::function<void()> fn)>;

    explicit FlowStrand(Schedule schedule);
    ~FlowStrand();
    FlowStrand(const FlowStrand&) = delete;
    FlowStrand& operator=(const FlowStrand&) = delete;

    // Runs work: at once on a fiber when the strand is free, at once and nested when called from
    // the work that holds it, otherwise after the work before it, in order.
    void run(std::function<void()> work);

    // The calling code runs on one of this strand's fibers.
    bool inFlow() const;
    // Some work holds the strand (running, or suspended in a wait).
    bool busy() const { return holder_ != nullptr; }
    // Pieces of work waiting for the strand.
    std::size_t waiting() const { return queue_.size(); }

    // From inside a flow: returns after ms, the loop running meanwhile; the strand stays held, or
    // with hold false: other work may run meanwhile (a wait that lets the program's events in); the
    // flow goes on once the strand is free again.
    void waitMs(double ms, bool hold = true);

    // From inside a flow: calls start with a function that continues the flow, and returns once
    // that function has been called (from the loop, another thread's post, or start itself).
    // hold: whether other work waits meanwhile (a device read: yes; a dialog: no).
    // Returns false when the wait ended because the strand is finishing (see finishAll).
    bool await(const std::function<void(std::function<void()> resume)>& start, bool hold);

    // Runs every suspended flow to its end with waits that return at once, and drops the work
    // that waits for the strand. For shutting down while a flow is suspended.
    void finishAll();
    bool finishing() const { return finishing_; }

    // The longest the program's work has kept the loop in one go, in real time, since the last
    // reset (for benchmarks: the window's stalls that are the program's own).
    double longestSliceMs() const { return longestSliceMs_; }
    void resetLongestSlice() { longestSliceMs_ = 0; }

  private:
    struct Flow {
        std::unique_ptr<Fiber> fiber;
        std::uint64_t token = 0;  // the wait it is suspended in (0: none)
        bool holding = true;      // holds the strand while suspended
        bool woken = false;       // its wait ended before it suspended
    };
    struct Item {
        std::function<void()> work;  // new work, or
        Flow* flow = nullptr;        // a flow whose question was answered
    };

    Flow* currentFlow();
    Flow* find(std::uint64_t token);
    void start(std::function<void()> work);
    void continueFlow(Flow& flow);
    void pump();
    void wake(std::uint64_t token);
    void suspend(Flow& flow, bool holding);

    Schedule schedule_;
    std::list<Flow> flows_;
    std::deque<Item> queue_;
    Flow* holder_ = nullptr;
    std::uint64_t nextToken_ = 1;
    bool finishing_ = false;
    double longestSliceMs_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace servoprog
