#include "app/QtClock.h"

#include "platform/PreciseSleep.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace servoprog::app {

namespace {

// A Timer on a QTimer. QTimer already delivers a tick that fell due while the loop was busy
// once, late; what it lacks is the port's rule that enabling a running timer keeps its period.
class QtTimer final : public Timer {
  public:
    QtTimer() : timer_(new QTimer) {
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick(); });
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
        if (on)
            timer_->start(interval_);
        else
            timer_->stop();
    }
    bool enabled() const override { return timer_->isActive(); }

    void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }

  private:
    void tick() {
        if (!onTick_) return;
        inTick_ = true;
        auto alive = alive_;
        auto handler = onTick_;  // the handler may replace itself, or drop this timer
        handler();
        if (*alive) inTick_ = false;
    }

    QTimer* timer_;
    int interval_ = 0;
    bool inTick_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> onTick_;
};

}  // namespace

QtClock::QtClock() {
    elapsed_.start();
}

QtClock::~QtClock() = default;

double QtClock::nowMs() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
}

void QtClock::sleepMs(double ms) {
    preciseSleepMs(ms);
}

std::unique_ptr<Timer> QtClock::createTimer() {
    return std::make_unique<QtTimer>();
}

void QtClock::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
}

void QtClock::processEvents() {
    QCoreApplication::processEvents();
}

}  // namespace servoprog::app
