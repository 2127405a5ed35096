#pragma once
// A fiber: a function with a stack of its own that can stop part-way (suspend) and be continued
// later (resume), on the thread that runs it. The window program runs its device flows on fibers
// so that a flow's waits hand the event loop back instead of blocking it, while the flow's code
// stays a plain sequence of calls.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace servoprog {

class Fiber {
  public:
    static constexpr std::size_t kDefaultStackBytes = 4u << 20;  // reserved, not committed

    explicit Fiber(std::function<void()> body, std::size_t stackBytes = kDefaultStackBytes);
    ~Fiber();  // a fiber must not be destroyed while suspended part-way (its frames would leak)
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the body from where it stopped until it suspends or ends. Called from outside the
    // fiber. An exception that leaves the body is thrown here.
    void resume();
    bool finished() const { return finished_; }
    bool started() const { return started_; }

    // From inside the body: back to the caller of resume().
    static void suspend();
    // The fiber whose body is running on this thread, or null on the thread's own stack.
    static Fiber* current();

  private:
    struct Context;
    static void enter(Fiber* self);
    static void start(unsigned high, unsigned low);  // the entry of a new POSIX context

    std::function<void()> body_;
    std::unique_ptr<Context> context_;
    bool started_ = false;
    bool finished_ = false;
    std::exception_ptr error_;
    Fiber* resumedFrom_ = nullptr;  // the fiber (or null: the thread) that resumed this one
};

}  // namespace servoprog
