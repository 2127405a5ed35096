/*
 * Tests VirtualClock, whose time moves only when told. sleepMs advances time without running
 * anything. runFor, runUntil and processEvents deliver posted calls and due timer ticks. The tests
 * pin exact tick times: the first tick comes one interval after enabling, ticks missed while busy
 * collapse into one, and re-enabling or an unchanged interval keeps the schedule while a new
 * interval restarts it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/LoopClock.h"

using namespace servoprog;

TEST(VirtualClock, TimerTicksAtItsPeriodAndSleepRunsNothing) {
    VirtualClock clock;
    auto timer = clock.createTimer();
    std::vector<double> ticks;
    timer->setHandler([&] { ticks.push_back(clock.nowMs()); });
    timer->setInterval(150);
    timer->setEnabled(true);
    clock.sleepMs(100);  // a blocking wait: no tick may run inside it
    EXPECT_TRUE(ticks.empty());
    EXPECT_DOUBLE_EQ(clock.nowMs(), 100);
    clock.runFor(350);  // until 450
    EXPECT_EQ(ticks, (std::vector<double>{150, 300, 450}));
}

// The first handler sleeps from 150 to 650, so the ticks due at 300, 450 and 600 arrive as a
// single tick at 650. The period then counts from that tick: 800, then 950.
TEST(VirtualClock, TickThatFellDueWhileBusyIsDeliveredOnceAfterwards) {
    VirtualClock clock;
    auto timer = clock.createTimer();
    std::vector<double> ticks;
    timer->setInterval(150);
    timer->setHandler([&] {
        ticks.push_back(clock.nowMs());
        if (ticks.size() == 1) clock.sleepMs(500);  // a long handler: 150 -> 650
    });
    timer->setEnabled(true);
    clock.runFor(1000);
    // Due at 300, 450, 600 while busy: one tick right after, then one period later.
    EXPECT_EQ(ticks, (std::vector<double>{150, 650, 800, 950}));
}

// After re-enabling without a restart, the first tick stays at 100. The new 300 interval starts
// counting at 110, giving 410, and within 510 no second tick is due.
TEST(VirtualClock, EnablingRunningTimerKeepsPeriodButNewIntervalRestartsIt) {
    VirtualClock clock;
    auto timer = clock.createTimer();
    std::vector<double> ticks;
    timer->setHandler([&] { ticks.push_back(clock.nowMs()); });
    timer->setInterval(100);
    timer->setEnabled(true);
    clock.runFor(50);
    timer->setEnabled(true);  // no restart
    clock.runFor(60);         // tick at 100
    timer->setInterval(100);  // same value: no restart
    timer->setInterval(300);  // restart from 110
    clock.runFor(400);
    EXPECT_EQ(ticks, (std::vector<double>{100, 410}));
    timer->setEnabled(false);
    clock.runFor(1000);
    EXPECT_EQ(ticks.size(), 2u);
}

// Posted calls run ahead of timer ticks. After the tick delivered at 25 the next is due at 35, so
// runUntil stops there with three entries. A predicate that never holds returns false once its 5
// ms have passed, leaving the clock at 40.
TEST(VirtualClock, PostedCallsRunBeforeTimersAndProcessEventsRunsDueWork) {
    VirtualClock clock;
    std::vector<std::string> order;
    auto timer = clock.createTimer();
    timer->setInterval(10);
    timer->setHandler([&] { order.push_back("tick"); });
    timer->setEnabled(true);
    clock.post([&] { order.push_back("posted"); });
    clock.sleepMs(25);
    clock.processEvents();  // the due tick once, after the posted call
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "tick"}));
    EXPECT_TRUE(clock.runUntil([&] { return order.size() == 3; }, 100));
    EXPECT_DOUBLE_EQ(clock.nowMs(), 35);
    EXPECT_FALSE(clock.runUntil([] { return false; }, 5));
    EXPECT_DOUBLE_EQ(clock.nowMs(), 40);
}
