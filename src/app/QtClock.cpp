#include "app/QtClock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/PreciseSleep.h"

namespace servoprog::app {

namespace {

// A loop timer may fire this late: a wait hands the loop back for all but this much of its
// time and sleeps the rest precisely, so that it still ends on time.
constexpr double kTimerSlackMs = 2;
// A flow of short waits (exchanges of a few milliseconds) hands the loop back this often.
constexpr double kYieldEveryMs = 4;

std::vector<QtClock*>& liveClocks() {
    static std::vector<QtClock*> clocks;
    return clocks;
}

// A Timer on a QTimer. QTimer already delivers a tick that fell due while the loop was busy
// once, late; what it lacks is the port's rule that enabling a running timer keeps its period.
// A tick that falls due while the program's work holds the strand is held the same way: once,
// after that work, and dropped when the timer is disabled meanwhile.
class QtTimer final : public Timer {
  public:
    explicit QtTimer(FlowStrand& strand) : strand_(strand), timer_(new QTimer) {
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { due(); });
    }
    ~QtTimer() override {
        *alive_ = false;
        timer_->stop();
        // A handler may drop its own timer: the QTimer is then still emitting its timeout.
        if (inTick_)
            timer_->deleteLater();
        else
            delete timer_;
    }

    void setInterval(int ms) override {
        if (ms == interval_) return;
        interval_ = ms;
        if (timer_->isActive())
            timer_->start(ms);  // a new period from now
        else
            timer_->setInterval(ms);
    }
    int interval() const override { return interval_; }

    void setEnabled(bool on) override {
        if (on == timer_->isActive()) return;
        if (on) {
            timer_->start(interval_);
        } else {
            timer_->stop();
            ++generation_;  // a held tick is dropped
            held_ = false;
        }
    }
    bool enabled() const override { return timer_->isActive(); }

    void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }

  private:
    void due() {
        if (!onTick_ || held_) return;
        if (strand_.inFlow()) {  // a dialog's own loop inside a flow: like any nested loop
            tick();
            return;
        }
        held_ = strand_.busy();
        strand_.run([this, alive = alive_, generation = generation_] {
            if (!*alive || generation != generation_) return;
            held_ = false;
            tick();
        });
    }

    void tick() {
        if (!onTick_) return;
        inTick_ = true;
        auto alive = alive_;
        auto handler = onTick_;  // the handler may replace itself, or drop this timer
        handler();
        if (*alive) inTick_ = false;
    }

    FlowStrand& strand_;
    QTimer* timer_;
    int interval_ = 0;
    bool inTick_ = false;
    bool held_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> onTick_;
};

// Runs `fn` on the loop's thread after `ms`, as a timer of its own even for 0 ms. Qt delivers a
// zero single shot as a posted call, and posted calls go before due timers: a flow that hands the
// loop back every few milliseconds through them would keep the window's timers waiting (one tick
// for every two of its slices). A timer is taken in its turn, after the timers due before it.
void startContinuation(QObject& context, int ms, std::function<void()> fn) {
    auto* timer = new QTimer(&context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

}  // namespace

QtClock::QtClock()
    : strand_([this](double ms, std::function<void()> fn) {
          startContinuation(context_, static_cast<int>(ms), std::move(fn));
      }) {
    elapsed_.start();
    liveClocks().push_back(this);
    worker_ = std::thread([this] { workerLoop(); });
}

QtClock::~QtClock() {
    finishFlows();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    auto& clocks = liveClocks();
    clocks.erase(std::remove(clocks.begin(), clocks.end(), this), clocks.end());
}

double QtClock::nowMs() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
}

void QtClock::sleepMs(double ms) {
    if (!strand_.inFlow()) {
        preciseSleepMs(ms);
        return;
    }
    if (strand_.finishing()) return;
    const double deadline = nowMs() + ms;
    if (ms - kTimerSlackMs >= 1) {
        strand_.waitMs(std::floor(ms - kTimerSlackMs));
        lastYieldMs_ = nowMs();
    } else {
        yieldPoint();
    }
    if (strand_.finishing()) return;
    const double left = deadline - nowMs();
    if (left > 0) preciseSleepMs(left);
}

std::unique_ptr<Timer> QtClock::createTimer() {
    return std::make_unique<QtTimer>(strand_);
}

void QtClock::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(
        &context_, [this, fn = std::move(fn)]() mutable { strand_.run(std::move(fn)); },
        Qt::QueuedConnection);
}

void QtClock::processEvents() {
    QCoreApplication::processEvents();
}

void QtClock::sleepWithEvents(double ms) {
    if (!strand_.inFlow()) {
        Clock::sleepWithEvents(ms);
        return;
    }
    if (strand_.finishing()) return;
    strand_.waitMs(std::ceil(ms), /*hold=*/false);
    lastYieldMs_ = nowMs();
}

void QtClock::yieldPoint() {
    if (!strand_.inFlow() || strand_.finishing() || nowMs() - lastYieldMs_ < kYieldEveryMs) return;
    strand_.waitMs(0);
    lastYieldMs_ = nowMs();
}

void QtClock::runFlow(std::function<void()> flow) {
    strand_.run(std::move(flow));
}

bool QtClock::runBlocking(const std::function<void()>& work) {
    if (!strand_.inFlow()) {
        work();
        return true;
    }
    if (strand_.finishing()) return false;
    const bool ran = strand_.await(
        [this, &work](std::function<void()> resume) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job_ = [this, &work, resume = std::move(resume)] {
                    work();
                    // Continued on the loop's thread.
                    QMetaObject::invokeMethod(&context_, resume, Qt::QueuedConnection);
                };
            }
            wake_.notify_all();
        },
        true);
    lastYieldMs_ = nowMs();
    if (!ran) {
        // Finishing: the work may still be running on the worker; wait for it, it uses our frame.
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !job_ && !busy_; });
    }
    return ran;
}

void QtClock::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || job_; });
        if (!job_) return;
        auto job = std::move(job_);
        job_ = nullptr;
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

int QtClock::execDialog(QDialog& dialog) {
    if (strand_.finishing()) return QDialog::Rejected;  // the program is closing: no more questions
    if (!strand_.inFlow()) return dialog.exec();
    int result = QDialog::Rejected;
    QMetaObject::Connection done;
    const bool answered = strand_.await(
        [&](std::function<void()> resume) {
            done = QObject::connect(&dialog, &QDialog::finished, &context_, [&result, resume](int r) {
                result = r;
                resume();
            });
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
        },
        false);
    QObject::disconnect(done);
    if (!answered) {
        dialog.hide();
        return QDialog::Rejected;
    }
    return result;
}

int QtClock::execModal(QDialog& dialog) {
    for (QtClock* clock : liveClocks())
        if (clock->strand_.inFlow()) return clock->execDialog(dialog);
    return dialog.exec();
}

void QtClock::finishFlows() {
    strand_.finishAll();
}

}  // namespace servoprog::app
