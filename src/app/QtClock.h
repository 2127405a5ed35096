#pragma once
// The clock and timer port on Qt's event loop: what the window program runs on. Timers are
// QTimers (precise), the reading comes from a monotonic QElapsedTimer, posted calls are queued
// calls on the event loop.
//
// The program's work runs on a FlowStrand: every timer tick, posted call and flow on a fiber of
// its own, one at a time. A wait inside it (sleepMs, a device read through runBlocking, a dialog
// through execDialog) suspends the fiber and hands the loop back; the program's other work waits
// for it, so that the program sees its events in the order a blocking wait would have given.

#include <QElapsedTimer>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/FlowStrand.h"
#include "ports/Clock.h"

class QDialog;

namespace servoprog::app {

class QtClock final : public Clock {
  public:
    QtClock();
    ~QtClock() override;
    QtClock(const QtClock&) = delete;
    QtClock& operator=(const QtClock&) = delete;

    double nowMs() const override;
    // Inside the program's work: lets the loop run meanwhile. Elsewhere: blocks.
    void sleepMs(double ms) override;
    std::unique_ptr<Timer> createTimer() override;
    // Queued on the event loop, then run on the strand; dropped when the clock is gone first.
    void post(std::function<void()> fn) override;
    // Qt's processEvents: for code outside the program's work (flows use sleepWithEvents).
    void processEvents() override;
    // Inside the program's work: the flow waits with the strand free, so that the program's
    // waiting work runs on the loop meanwhile; no nested event loop.
    void sleepWithEvents(double ms) override;
    void runFlow(std::function<void()> flow) override;
    // Inside the program's work: hands the loop back when the flow has kept it a few ms.
    void yieldPoint() override;
    // Inside the program's work: on a thread of the clock's, the flow suspended meanwhile.
    bool runBlocking(const std::function<void()>& work) override;

    // Shows a dialog modally and returns its result. Inside the program's work the dialog is
    // opened and the flow suspended until it is closed (no nested event loop); the program's
    // timers tick meanwhile, as they do under a modal dialog.
    int execDialog(QDialog& dialog);
    // The same for whichever clock's work is running (a plain exec() outside any).
    static int execModal(QDialog& dialog);

    // Some program work is running or suspended in a wait.
    bool flowBusy() const { return strand_.busy(); }
    // Ends every suspended piece of work at once (their waits return, their device reads fail):
    // for closing the program while a flow is suspended.
    void finishFlows();

    FlowStrand& strand() { return strand_; }

  private:
    void workerLoop();

    QElapsedTimer elapsed_;
    QObject context_;  // receiver of the posted calls and the strand's continuations
    FlowStrand strand_;
    double lastYieldMs_ = 0;

    // The thread that runs runBlocking's work.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::function<void()> job_;
    bool busy_ = false;
    bool stopping_ = false;
};

}  // namespace servoprog::app
