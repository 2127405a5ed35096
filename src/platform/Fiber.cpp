/*
 * Implements Fiber twice: with the Windows fiber API, and with POSIX ucontext on an mmap'd stack
 * that has a guard page, telling AddressSanitizer about each stack switch when built with it. Both
 * keep the running fiber in tlsCurrent and save the previous one in resumedFrom_, so nested
 * resumes restore it. The fiber's context is created on the first resume; once the body has
 * finished, resume does nothing. enter runs the body, keeps any exception, marks the fiber
 * finished and switches back, and resume then rethrows that exception.
 */
#include "platform/Fiber.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define SERVOPROG_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERVOPROG_FIBER_ASAN 1
#endif
#endif

#ifdef SERVOPROG_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace servoprog {

namespace {
// Per thread: null while a thread runs on its own stack.
thread_local Fiber* tlsCurrent = nullptr;
}

#ifdef _WIN32

struct Fiber::Context {
    LPVOID fiber = nullptr;
    LPVOID caller = nullptr;
    std::size_t stackBytes = 0;
};

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes)
    : body_(std::move(body)), context_(std::make_unique<Context>()) {
    context_->stackBytes = stackBytes;
}

Fiber::~Fiber() {
    // A Windows fiber exists only once resume has been called.
    if (context_->fiber) DeleteFiber(context_->fiber);
}

void Fiber::resume() {
    if (finished_) return;
    if (!context_->fiber) {
        context_->fiber = CreateFiber(
            context_->stackBytes, [](LPVOID self) { enter(static_cast<Fiber*>(self)); }, this);
        if (!context_->fiber) throw std::runtime_error("cannot create a fiber");
    }
    // SwitchToFiber needs the calling thread to be a fiber; a thread converts once and stays
    // converted.
    if (!IsThreadAFiber()) ConvertThreadToFiber(nullptr);
    // Recorded on each resume, so suspend returns to whoever resumed last, whether a fiber or the
    // thread.
    context_->caller = GetCurrentFiber();
    resumedFrom_ = tlsCurrent;
    tlsCurrent = this;
    started_ = true;
    SwitchToFiber(context_->fiber);
    tlsCurrent = resumedFrom_;
    // std::exchange clears the error, so each exception is thrown once.
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void Fiber::suspend() {
    Fiber* self = tlsCurrent;
    if (!self) throw std::logic_error("suspend outside a fiber");
    SwitchToFiber(self->context_->caller);
}

void Fiber::enter(Fiber* self) {
    try {
        self->body_();
    } catch (...) {
        self->error_ = std::current_exception();
    }
    self->finished_ = true;
    // The last switch away from this fiber: resume returns early from now on, as finished_ is set.
    SwitchToFiber(self->context_->caller);
}

#else

struct Fiber::Context {
    ucontext_t fiber{};
    ucontext_t caller{};
    void* stack = nullptr;
    std::size_t stackBytes = 0;
    std::size_t guardBytes = 0;
#ifdef SERVOPROG_FIBER_ASAN
    void* fakeStack = nullptr;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
};

namespace {

// The sanitizer has to know which stack runs; without it every switch looks like an overflow.
#ifdef SERVOPROG_FIBER_ASAN
void startSwitch(void** fakeStack, const void* bottom, std::size_t size) {
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void finishSwitch(void* fakeStack, const void** bottom, std::size_t* size) {
    __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
}
#endif

}  // namespace

void Fiber::start(unsigned high, unsigned low) {
    // makecontext passes int-sized arguments only: the fiber's address comes in two halves.
    const auto bits = (static_cast<std::uintptr_t>(high) << 16 << 16) | static_cast<std::uintptr_t>(low);
    enter(reinterpret_cast<Fiber*>(bits));
}

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes)
    : body_(std::move(body)), context_(std::make_unique<Context>()) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    context_->guardBytes = page;
    // Rounded up to whole pages: with 4096-byte pages, 5000 becomes 8192.
    context_->stackBytes = (stackBytes + page - 1) / page * page;
    // One extra page, the guard, sits below the stack. MAP_NORESERVE asks for no swap reserve, so
    // untouched pages cost little.
    void* area = mmap(nullptr, context_->stackBytes + page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) throw std::runtime_error("cannot reserve a fiber's stack");
    mprotect(area, page, PROT_NONE);  // an overflow faults instead of writing over the heap
    context_->stack = area;
}

Fiber::~Fiber() {
    // The length includes the guard page.
    munmap(context_->stack, context_->stackBytes + context_->guardBytes);
}

void Fiber::resume() {
    if (finished_) return;
    Context& c = *context_;
    char* base = static_cast<char*>(c.stack) + c.guardBytes;
    if (!started_) {
        started_ = true;
        // getcontext fills the context, then the stack is replaced. uc_link stays null: enter does
        // not return but ends with its own swapcontext.
        getcontext(&c.fiber);
        c.fiber.uc_stack.ss_sp = base;
        c.fiber.uc_stack.ss_size = c.stackBytes;
        c.fiber.uc_link = nullptr;
        const auto bits = reinterpret_cast<std::uintptr_t>(this);
        // The pointer is split into its high and low 32 bits, which start joins again.
        makecontext(&c.fiber, reinterpret_cast<void (*)()>(&Fiber::start), 2,
                    static_cast<unsigned>(bits >> 16 >> 16), static_cast<unsigned>(bits & 0xFFFFFFFFu));
    }
    resumedFrom_ = tlsCurrent;
    tlsCurrent = this;
#ifdef SERVOPROG_FIBER_ASAN
    void* fake = nullptr;
    // Tells the sanitizer which stack comes next; `fake` keeps this stack's fake frames until
    // control comes back.
    startSwitch(&fake, base, c.stackBytes);
#endif
    swapcontext(&c.caller, &c.fiber);
#ifdef SERVOPROG_FIBER_ASAN
    finishSwitch(fake, nullptr, nullptr);
#endif
    tlsCurrent = resumedFrom_;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void Fiber::suspend() {
    Fiber* self = tlsCurrent;
    if (!self) throw std::logic_error("suspend outside a fiber");
    Context& c = *self->context_;
#ifdef SERVOPROG_FIBER_ASAN
    // The caller's stack bounds were recorded when this fiber was last entered or resumed.
    startSwitch(&c.fakeStack, c.callerBottom, c.callerSize);
#endif
    swapcontext(&c.fiber, &c.caller);
#ifdef SERVOPROG_FIBER_ASAN
    // The bounds are refreshed, because the next resume may come from another stack.
    finishSwitch(c.fakeStack, &c.callerBottom, &c.callerSize);
#endif
}

void Fiber::enter(Fiber* self) {
    Context& c = *self->context_;
#ifdef SERVOPROG_FIBER_ASAN
    // First step on the new stack: records the bounds of the stack that resumed it.
    finishSwitch(nullptr, &c.callerBottom, &c.callerSize);
#endif
    try {
        self->body_();
    } catch (...) {
        self->error_ = std::current_exception();
    }
    self->finished_ = true;
#ifdef SERVOPROG_FIBER_ASAN
    // A null fake-stack pointer tells the sanitizer this stack will not run again.
    startSwitch(nullptr, c.callerBottom, c.callerSize);  // this stack is done with
#endif
    swapcontext(&c.fiber, &c.caller);
}

#endif

Fiber* Fiber::current() {
    return tlsCurrent;
}

}  // namespace servoprog
