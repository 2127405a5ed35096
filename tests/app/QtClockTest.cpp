// The clock port on Qt's event loop keeps the timer rules the flows rely on.

#include <gtest/gtest.h>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/QtClock.h"

namespace servoprog::app {
namespace {

TEST(QtClock, TimerTicksUntilDisabledAndReadingIsMonotonic) {
    QtClock clock;
    auto timer = clock.createTimer();
    int ticks = 0;
    timer->setInterval(20);
    timer->setHandler([&] {
        if (++ticks == 3) timer->setEnabled(false);  // a handler may stop its own timer
    });
    const double start = clock.nowMs();
    timer->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, 3000));
    EXPECT_FALSE(timer->enabled());
    QTest::qWait(80);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(clock.nowMs() - start, 60.0);
}

// Which of two timers ticks first tells whether the first one's period was restarted: `probe`
// (600 ms) and `reference` (800 ms) start together; 200 ms later `change` acts on `probe`. A
// restart moves probe's tick to 800 ms after the change, behind the reference.
std::vector<std::string> tickOrder(const std::function<void(Timer&)>& change) {
    QtClock clock;
    auto probe = clock.createTimer();
    auto reference = clock.createTimer();
    std::vector<std::string> order;
    probe->setInterval(600);
    reference->setInterval(800);
    probe->setHandler([&] {
        order.push_back("probe");
        probe->setEnabled(false);
    });
    reference->setHandler([&] {
        order.push_back("reference");
        reference->setEnabled(false);
    });
    probe->setEnabled(true);
    reference->setEnabled(true);
    QTimer::singleShot(200, [&] { change(*probe); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    return order;
}

TEST(QtClock, NewIntervalRestartsARunningTimer) {
    const std::vector<std::string> restarted = {"reference", "probe"};
    EXPECT_EQ(tickOrder([](Timer& t) { t.setInterval(601); }), restarted);
}

TEST(QtClock, EnablingARunningTimerOrSettingItsIntervalAgainKeepsItsPeriod) {
    const std::vector<std::string> kept = {"probe", "reference"};
    EXPECT_EQ(tickOrder([](Timer& t) { t.setEnabled(true); }), kept);
    EXPECT_EQ(tickOrder([](Timer& t) { t.setInterval(600); }), kept);
}

TEST(QtClock, ABusySpellDeliversOneLateTickAndDisablingDropsIt) {
    QtClock clock;
    auto timer = clock.createTimer();
    int ticks = 0;
    timer->setInterval(10);
    timer->setHandler([&] { ++ticks; });
    timer->setEnabled(true);
    clock.sleepMs(100);  // ten periods pass while the loop is blocked
    clock.processEvents();
    EXPECT_EQ(ticks, 1);

    clock.sleepMs(50);
    timer->setEnabled(false);
    clock.processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(QtClock, PostedCallsRunAfterTheRunningHandler) {
    QtClock clock;
    std::vector<int> order;
    clock.post([&] {
        order.push_back(1);
        clock.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 1000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(QtClock, AFlowsWaitLetsTheLoopRunWhileTheProgramsTimersWaitForTheFlow) {
    QtClock clock;
    auto timer = clock.createTimer();
    int ticks = 0;
    timer->setInterval(10);
    timer->setHandler([&] { ++ticks; });
    bool flowEnded = false;
    int ticksDuringFlow = -1;
    bool loopRanDuringFlow = false;
    timer->setEnabled(true);
    const double start = clock.nowMs();
    clock.runFlow([&] {
        clock.sleepMs(100);  // ten periods of the timer
        ticksDuringFlow = ticks;
        flowEnded = true;
    });
    EXPECT_FALSE(flowEnded);  // the flow waits; the caller goes on
    EXPECT_TRUE(clock.flowBusy());
    QTimer::singleShot(20, [&] { loopRanDuringFlow = !flowEnded; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return flowEnded && ticks > 0; }, 3000));
    timer->setEnabled(false);
    EXPECT_TRUE(loopRanDuringFlow);
    EXPECT_EQ(ticksDuringFlow, 0);
    EXPECT_GE(clock.nowMs() - start, 100.0);
    EXPECT_FALSE(clock.flowBusy());
}

TEST(QtClock, AFlowOfShortWaitsLetsTheWindowsDueTimersTickBetweenItsSlices) {
    // Each slice of the flow outlasts the window's timer's period, so at every hand-back the
    // timer is due: it must tick before the flow goes on, not after every second slice.
    QtClock clock;
    std::string order;
    QTimer windowTimer;
    windowTimer.setTimerType(Qt::PreciseTimer);
    windowTimer.setInterval(1);
    QObject::connect(&windowTimer, &QTimer::timeout, [&] { order += 'T'; });
    bool flowEnded = false;
    windowTimer.start();
    QTest::qWait(5);
    order.clear();
    clock.runFlow([&] {
        for (int slice = 0; slice < 12; ++slice) {
            order += 'S';
            const double start = clock.nowMs();
            while (clock.nowMs() - start < 10) {  // longer than the flow may keep the loop
            }
            clock.yieldPoint();  // hands the loop back
        }
        flowEnded = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return flowEnded; }, 5000));
    windowTimer.stop();
    const std::size_t first = order.find('S');
    ASSERT_NE(first, std::string::npos);
    const std::string slices = order.substr(first);
    EXPECT_EQ(slices.find("SS"), std::string::npos) << order;
    EXPECT_EQ(std::count(slices.begin(), slices.end(), 'S'), 12) << order;
}

TEST(QtClock, SleepBlocksForTheTime) {
    QtClock clock;
    const double start = clock.nowMs();
    clock.sleepMs(25);
    EXPECT_GE(clock.nowMs() - start, 25.0);
}

}  // namespace
}  // namespace servoprog::app
