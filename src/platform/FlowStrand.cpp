#include "platform/FlowStrand.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace servoprog {

namespace {

// Measures how long the loop was held from here to the end of the scope (real time).
class SliceTimer {
  public:
    explicit SliceTimer(double& longest) : longest_(longest), start_(std::chrono::steady_clock::now()) {}
    ~SliceTimer() {
        const std::chrono::duration<double, std::milli> held = std::chrono::steady_clock::now() - start_;
        longest_ = std::max(longest_, held.count());
    }

  private:
    double& longest_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

FlowStrand::FlowStrand(Schedule schedule) : schedule_(std::move(schedule)) {}

FlowStrand::~FlowStrand() {
    *alive_ = false;
    finishAll();
}

FlowStrand::Flow* FlowStrand::currentFlow() {
    Fiber* fiber = Fiber::current();
    if (!fiber) return nullptr;
    for (Flow& f : flows_)
        if (f.fiber.get() == fiber) return &f;
    return nullptr;
}

bool FlowStrand::inFlow() const {
    return const_cast<FlowStrand*>(this)->currentFlow() != nullptr;
}

FlowStrand::Flow* FlowStrand::find(std::uint64_t token) {
    for (Flow& f : flows_)
        if (f.token == token) return &f;
    return nullptr;
}

void FlowStrand::run(std::function<void()> work) {
    if (!work) return;
    if (inFlow()) {
        work();
        return;
    }
    if (holder_ || finishing_) {
        if (!finishing_) queue_.push_back({std::move(work), nullptr});
        return;
    }
    SliceTimer slice(longestSliceMs_);
    start(std::move(work));
    pump();
}

void FlowStrand::start(std::function<void()> work) {
    flows_.push_back({std::make_unique<Fiber>(std::move(work))});
    continueFlow(flows_.back());
}

// Runs a flow until it suspends or ends; it holds the strand while it runs.
void FlowStrand::continueFlow(Flow& flow) {
    holder_ = &flow;
    flow.token = 0;
    auto ended = [this, &flow] {
        holder_ = nullptr;
        flows_.remove_if([&flow](const Flow& f) { return &f == &flow; });
    };
    try {
        flow.fiber->resume();
    } catch (...) {
        ended();
        throw;
    }
    if (flow.fiber->finished())
        ended();
    else if (!flow.holding)
        holder_ = nullptr;
}

// Starts what waits, in order, for as long as nothing holds the strand.
void FlowStrand::pump() {
    while (!holder_ && !queue_.empty() && !finishing_) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.flow)
            continueFlow(*item.flow);
        else
            start(std::move(item.work));
    }
}

void FlowStrand::suspend(Flow& flow, bool holding) {
    flow.holding = holding;
    Fiber::suspend();
    flow.holding = true;
}

void FlowStrand::wake(std::uint64_t token) {
    Flow* flow = find(token);
    if (!flow) return;  // ended already (finishAll), or woken twice
    if (Fiber::current()) {
        if (flow == currentFlow()) {
            flow->woken = true;  // resumed before it suspended
            return;
        }
        // Never continue a fiber from inside another: from the loop, a moment later.
        schedule_(0, [this, token, alive = alive_] {
            if (*alive) wake(token);
        });
        return;
    }
    flow->token = 0;
    if (holder_ && holder_ != flow) {
        queue_.push_front({{}, flow});  // a question answered goes before what waited meanwhile
        return;
    }
    SliceTimer slice(longestSliceMs_);
    continueFlow(*flow);
    pump();
}

void FlowStrand::waitMs(double ms, bool hold) {
    await([this, ms](std::function<void()> resume) { schedule_(ms < 0 ? 0 : ms, std::move(resume)); }, hold);
}

bool FlowStrand::await(const std::function<void(std::function<void()> resume)>& start, bool hold) {
    Flow* flow = currentFlow();
    if (!flow) throw std::logic_error("a flow's wait outside a flow");
    if (finishing_) return false;
    const std::uint64_t token = nextToken_++;
    flow->token = token;
    flow->woken = false;
    start([this, token, alive = alive_] {
        if (*alive) wake(token);
    });
    if (flow->woken) {
        flow->token = 0;
        return true;
    }
    suspend(*flow, hold);
    return !finishing_;
}

void FlowStrand::finishAll() {
    finishing_ = true;
    queue_.clear();
    while (!flows_.empty()) {
        Flow& flow = flows_.front();
        if (Fiber::current() == flow.fiber.get()) break;  // cannot finish the caller's own flow
        if (!flow.fiber->started() || flow.fiber->finished()) {
            flows_.pop_front();
            continue;
        }
        continueFlow(flow);
    }
    holder_ = nullptr;
    finishing_ = false;
}

}  // namespace servoprog
