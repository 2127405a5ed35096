// The line of program work the window runs on fibers, in virtual time: the loop's own events run
// while a flow waits, the program's other work waits for the flow and keeps its order.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Fiber.h"
#include "platform/FlowStrand.h"
#include "platform/LoopClock.h"

using namespace servoprog;

namespace {

// A strand on a virtual clock: its continuations are one-shot timers of the loop.
struct StrandOnLoop {
    VirtualClock clock;
    std::vector<std::unique_ptr<Timer>> shots;
    FlowStrand strand{[this](double ms, std::function<void()> fn) {
        auto timer = clock.createTimer();
        Timer* t = timer.get();
        timer->setInterval(static_cast<int>(ms));
        timer->setHandler([t, fn = std::move(fn)] {
            t->setEnabled(false);
            fn();
        });
        timer->setEnabled(true);
        shots.push_back(std::move(timer));
    }};
    std::vector<std::string> order;
    void note(const std::string& what) { order.push_back(what + "@" + std::to_string(int(clock.nowMs()))); }
};

}  // namespace

TEST(Fiber, SuspendsAndResumesWhereItStoppedAndPassesOnExceptions) {
    std::vector<int> steps;
    Fiber fiber([&] {
        steps.push_back(1);
        Fiber::suspend();
        steps.push_back(3);
    });
    EXPECT_EQ(Fiber::current(), nullptr);
    fiber.resume();
    steps.push_back(2);
    EXPECT_FALSE(fiber.finished());
    fiber.resume();
    EXPECT_TRUE(fiber.finished());
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));

    Fiber failing([] { throw std::runtime_error("device gone"); });
    EXPECT_THROW(failing.resume(), std::runtime_error);
    EXPECT_TRUE(failing.finished());
}

TEST(FlowStrand, TheLoopRunsDuringAFlowsWaitsWhileTheProgramsOtherWorkWaitsInOrder) {
    StrandOnLoop s;
    auto loopTimer = s.clock.createTimer();  // the window's own timer: not the program's work
    loopTimer->setInterval(5);
    loopTimer->setHandler([&] { s.note("paint"); });

    s.strand.run([&] {
        s.note("read starts");
        s.strand.waitMs(25);
        s.strand.run([&] { s.note("nested"); });  // from inside the flow: at once
        s.note("chunk");
        s.strand.waitMs(25);
        s.note("read ends");
    });
    EXPECT_TRUE(s.strand.busy());
    s.strand.run([&] { s.note("poll tick"); });  // comes due meanwhile: after the read
    s.strand.run([&] { s.note("posted"); });
    EXPECT_EQ(s.strand.waiting(), 2u);
    loopTimer->setEnabled(true);
    s.clock.runFor(12);
    loopTimer->setEnabled(false);
    s.clock.runFor(100);

    EXPECT_EQ(s.order, (std::vector<std::string>{"read starts@0", "paint@5", "paint@10", "nested@25",
                                                 "chunk@25", "read ends@50", "poll tick@50", "posted@50"}));
    EXPECT_FALSE(s.strand.busy());
}

TEST(FlowStrand, ADialogFreesTheStrandAndTheFlowGoesOnAfterWhatRanMeanwhile) {
    StrandOnLoop s;
    std::function<void()> answer;
    s.strand.run([&] {
        s.note("update asks");
        const bool answered =
            s.strand.await([&](std::function<void()> resume) { answer = std::move(resume); },
                           /*hold=*/false);
        s.note(answered ? "update goes on" : "update ended");
    });
    EXPECT_FALSE(s.strand.busy());  // the question is open: the poll may tick
    s.strand.run([&] {
        s.note("tick starts");
        s.strand.waitMs(10);
        s.note("tick ends");
    });
    ASSERT_TRUE(answer);
    answer();  // answered while the tick holds the strand: the update waits for it
    s.note("answered");
    s.clock.runFor(20);
    EXPECT_EQ(s.order, (std::vector<std::string>{"update asks@0", "tick starts@0", "answered@0",
                                                 "tick ends@10", "update goes on@10"}));
}

TEST(FlowStrand, AWaitThatFreesTheStrandLetsTheProgramsEventsInBeforeTheFlowGoesOn) {
    StrandOnLoop s;
    s.strand.run([&] {
        s.strand.waitMs(10);
        s.note("search");
        s.strand.waitMs(0, /*hold=*/false);  // a wait that lets the program's events in
        s.note("searched");
    });
    s.strand.run([&] { s.note("device arrived"); });
    s.clock.runFor(20);
    EXPECT_EQ(s.order, (std::vector<std::string>{"search@10", "device arrived@10", "searched@10"}));
}

TEST(FlowStrand, FinishAllEndsASuspendedFlowWithWaitsThatReturnAtOnceAndDropsWhatWaited) {
    StrandOnLoop s;
    std::vector<bool> waits;
    s.strand.run([&] {
        s.strand.waitMs(1000);
        s.note("woken");
        waits.push_back(s.strand.await([](std::function<void()>) {}, true));
        s.note("flow ends");
    });
    bool droppedRan = false;
    s.strand.run([&] { droppedRan = true; });
    s.strand.finishAll();
    EXPECT_EQ(s.order, (std::vector<std::string>{"woken@0", "flow ends@0"}));
    EXPECT_EQ(waits, (std::vector<bool>{false}));
    EXPECT_FALSE(s.strand.busy());
    s.clock.runFor(2000);  // the wait's continuation finds nothing to continue
    EXPECT_FALSE(droppedRan);
}

TEST(FlowStrand, AnExceptionLeavesTheFlowAndFreesTheStrand) {
    StrandOnLoop s;
    EXPECT_THROW(s.strand.run([] { throw std::runtime_error("bad"); }), std::runtime_error);
    EXPECT_FALSE(s.strand.busy());
    bool ran = false;
    s.strand.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}
